#include "common/large_block.h"
#include "run/program.h"

int main(int argc, char** argv) {
  rvtmatch::KeepFreedMemory();
  return rvtmatch::ProgramMain(argc, argv);
}
