// msgcomp SOURCE OUTPUT compiles the front end's message file; msgcomp --dump FILE prints it as source.
#include "data/mfshell/msg_compiler.h"
#include "tools/textsource/compiler_main.h"

int main(int argc, char** argv) {
  return textsource::compilerMain(argc, argv, "msgcomp", msgcomp::compileMessages, msgcomp::dumpMessages);
}
