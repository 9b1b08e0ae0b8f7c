#include <string_view>

#include "common/large_block.h"
#include "run/program.h"
#include "suite/suite_command.h"

int main(int argc, char** argv) {
  rvtmatch::EnsureStandardStreams();
  rvtmatch::KeepFreedMemory();
  rvtmatch::HeapOnHugePages();
  // The suite is a command of its own, beside the run (which it starts).
  if (argc > 1 && std::string_view(argv[1]) == "suite") {
    return rvtmatch::SuiteCommand(argc - 1, argv + 1);
  }
  return rvtmatch::ProgramMain(argc, argv);
}
