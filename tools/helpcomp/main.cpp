// helpcomp SOURCE OUTPUT   compiles the readable source of a help file
// helpcomp --dump FILE     prints a help file as source text
#include "tools/helpcomp/help_compiler.h"
#include "tools/textsource/compiler_main.h"

int main(int argc, char** argv) {
  return textsource::compilerMain(
      argc, argv, "helpcomp",
      [](std::string_view source) { return helpcomp::buildHelpFile(helpcomp::parseHelpSource(source)); },
      helpcomp::dumpHelpFile);
}
