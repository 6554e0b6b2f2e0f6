// IK.LYT [DOCUMENT | + | @RESUME] [memory switches]: the layout editor, run by the machine host.
#include "editor/shell/editor_shell.h"

int main(int argc, char** argv) { lytMain(argc, argv); }
