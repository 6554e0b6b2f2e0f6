// glyphset [-b]: adds soft fonts to a copy of a laser printer driver and writes their download batch file.
#include "printutils/glyphset/glyphset.h"

int main(int argc, char** argv) { return glyphsetMain(argc, argv); }
