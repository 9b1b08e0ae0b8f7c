#include <string_view>

#include "common/large_block.h"
#include "run/program.h"
#include "spectrum/spectrum_command.h"
#include "suite/suite_command.h"

int main(int argc, char** argv) {
  rvtmatch::EnsureStandardStreams();
  rvtmatch::KeepFreedMemory();
  rvtmatch::HeapOnHugePages();
  // The suite (which starts runs) and the response spectrum of records are
  // commands of their own, beside the run.
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "suite") return rvtmatch::SuiteCommand(argc - 1, argv + 1);
  if (command == "spectrum") return rvtmatch::SpectrumCommand(argc - 1, argv + 1);
  return rvtmatch::ProgramMain(argc, argv);
}
