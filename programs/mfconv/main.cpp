// mfconv [/config] source [output]: converts the first picture of a binary CGM file into a 1-bit TIFF.
#include "cgmconv/converter/converter.h"

int main(int argc, char** argv) { return mfconv::mfconvMain(argc, argv); }
