// inicomp SOURCE OUTPUT   compiles the text form of IK.INI
// inicomp --dump FILE     prints a settings file as text
#include "tools/inicomp/settings_compiler.h"
#include "tools/textsource/compiler_main.h"

int main(int argc, char** argv) {
  return textsource::compilerMain(argc, argv, "inicomp", compileSettingsSource, dumpSettingsFile);
}
