// mfshell [-b]: the text-mode front end that converts CGM drawings to TIFF pictures through mfconv.
#include "cgmconv/frontend/frontend.h"

int main(int argc, char** argv) { return frontEndMain(argc, argv); }
