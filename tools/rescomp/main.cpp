// rescomp SOURCE OUTPUT   compiles the text form of a resource file
// rescomp --dump FILE     prints a resource file as text
#include "tools/rescomp/resource_compiler.h"
#include "tools/textsource/compiler_main.h"

int main(int argc, char** argv) {
  return textsource::compilerMain(
      argc, argv, "rescomp", [](std::string_view source) { return buildResourceFile(compileResourceSource(source)); },
      dumpResourceFile);
}
