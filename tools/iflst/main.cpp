// iflstcomp SOURCE OUTPUT   compiles the text form of IF.LST
// iflstcomp --dump FILE     prints a typeface list as text
#include "tools/iflst/iflst_compiler.h"
#include "tools/textsource/compiler_main.h"

int main(int argc, char** argv) {
  return textsource::compilerMain(argc, argv, "iflstcomp", compileTypefaceList, dumpTypefaceList);
}
