// IK.PRT JOBFILE: prints the documents of a print job file and writes the job's status back into it.
#include "print/manager/print_manager.h"

int main(int argc, char** argv) { return prtMain(argc, argv); }
