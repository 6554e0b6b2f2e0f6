// iconcomp: compiles an icon or pattern source into QV.ICO / QV.ICC / QV.PAT (chosen by the output's
// extension), or prints a mono icon file back as its source.
//
//   iconcomp SOURCE OUTPUT    compile; OUTPUT is written beside its final name and renamed into place
//   iconcomp --dump FILE      print FILE's icons as source on standard output
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/iconcomp/icon_source.h"

namespace {

bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: iconcomp SOURCE OUTPUT.ICO|.ICC|.PAT | iconcomp --dump FILE\n";
    return 2;
  }
  const std::string first = argv[1], second = argv[2];
  std::string bytes, error;
  if (!readWhole(first == "--dump" ? second : first, bytes)) {
    std::cerr << "iconcomp: cannot read " << (first == "--dump" ? second : first) << "\n";
    return 1;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (first == "--dump") {
    std::string source;
    if (!iconcomp::dumpIcons({data, bytes.size()}, source, error)) {
      std::cerr << "iconcomp: " << second << ": " << error << "\n";
      return 1;
    }
    std::cout << source;
    return 0;
  }
  const iconcomp::Output kind = endsWith(second, ".PAT") ? iconcomp::Output::Patterns
                                : endsWith(second, ".ICC") ? iconcomp::Output::ColourIcons
                                                           : iconcomp::Output::MonoIcons;
  std::vector<std::uint8_t> file;
  if (!iconcomp::compile(bytes, kind, file, error)) {
    std::cerr << first << ":" << error << "\n";
    return 1;
  }
  const std::string temporary = second + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
      std::cerr << "iconcomp: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), second.c_str()) != 0) {
    std::cerr << "iconcomp: cannot write " << second << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
