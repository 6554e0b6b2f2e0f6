// psbureau INFILE OUTFILE: prepares a PostScript print file for a service bureau.
#include "printutils/psbureau/psbureau.h"

int main(int argc, char** argv) { return psbureauMain(argc, argv); }
