#include "run/program.h"

int main(int argc, char** argv) { return rvtmatch::ProgramMain(argc, argv); }
