/*
 * Applies the heap settings before ProgramMain, whose result becomes the exit status.
 */
#include "common/large_block.h"
#include "run/program.h"

int main(int argc, char** argv) {
  rvtmatch::EnsureStandardStreams();
  rvtmatch::KeepFreedMemory();
  rvtmatch::HeapOnHugePages();
  return rvtmatch::ProgramMain(argc, argv);
}
