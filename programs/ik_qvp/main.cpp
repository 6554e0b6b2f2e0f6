// IK.QVP [/xres=N] [/yres=N] [/width=N] [/height=N] [/owidth=N] [/oheight=N] [IMAGE]: the text-art editor.
#include "textart/program/qvp_program.h"

int main(int argc, char** argv) { return qvpMain(argc, argv); }
