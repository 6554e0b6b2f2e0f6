// iconcomp: compiles an icon source into a mono or colour icon file, or a pattern source into a pattern
// file, or prints such a file back as its source.
//
//   iconcomp ico|icc|pat SOURCE OUTPUT
//   iconcomp ico|icc|pat --dump FILE
#include <iostream>
#include <string_view>

#include "tools/iconcomp/icon_source.h"
#include "tools/textsource/compiler_main.h"

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "";
  using iconcomp::IconKind;
  if (kind == "ico" || kind == "icc") {
    const IconKind k = kind == "ico" ? IconKind::Mono : IconKind::Colour;
    return textsource::compilerMain(
        argc - 1, argv + 1, "iconcomp", [k](std::string_view s) { return iconcomp::compileIcons(s, k); },
        [k](std::span<const std::uint8_t> f) { return iconcomp::dumpIcons(f, k); });
  }
  if (kind == "pat") {
    return textsource::compilerMain(argc - 1, argv + 1, "iconcomp", iconcomp::compilePatterns, iconcomp::dumpPatterns);
  }
  std::cerr << "usage: iconcomp ico|icc|pat SOURCE OUTPUT\n       iconcomp ico|icc|pat --dump FILE\n";
  return 2;
}
