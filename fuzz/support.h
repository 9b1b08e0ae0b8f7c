// Pieces shared by the fuzz targets: a private working folder, splitting an
// input into the files it stands for, and the one way a target reports a
// finding of its own (a broken property rather than a crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/blocks.h"
#include "common/error.h"
#include "textio/outfile.h"

namespace rvtmatch::fuzz {

// Makes a fresh folder under the temporary folder the working directory of
// the process (once; later calls only empty it) and removes it at exit.
// Targets that create files call this first, so nothing they write can meet
// a file of an earlier input or land outside the folder.
void EnterScratchFolder();

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Splits text at lines that hold exactly the marker (e.g. "@@FREQ"): the part
// before the first marker line, then the part after each. A part keeps its
// own line ends; the marker line and its line end belong to no part.
std::vector<std::string> SplitAtMarkerLines(std::string_view text, std::string_view marker);

// The first line (without its line end) and everything after it.
void SplitFirstLine(std::string_view text, std::string_view& first, std::string_view& rest);

// Writes text to a file of the working folder, replacing it.
void PutFile(const std::string& name, std::string_view text);
std::string GetFile(const std::string& name);

// One RunContext for the whole process, lent to one input at a time (the
// blocks are large: a fresh allocation per input would cost more than most
// inputs). It is set to its initial state when lent and again when given
// back, so that what an input allocates in it is freed within that input:
// the fuzzer runs an input again under the leak checker whenever it ends
// with more allocations than frees.
class ContextLease {
 public:
  ContextLease();
  ~ContextLease();
  ContextLease(const ContextLease&) = delete;
  ContextLease& operator=(const ContextLease&) = delete;
  RunContext& operator*() const { return *context_; }
  RunContext* operator->() const { return context_; }

 private:
  RunContext* context_;
};

// The folder of the built-in seed catalogue shipped with the program.
std::string SeedCatalogueDir();

// A property the program must keep does not hold: prints what and aborts,
// which the fuzzer records as a crash with this input.
[[noreturn]] void Finding(const std::string& what);

// Runs action; a Failure (the program's refusal of the input) ends it
// normally. Returns true when the action ran to its end. The last guard
// against a number that is not finite (NonFiniteOutput) is a finding: the
// check of the stage where the number appeared should have stopped first.
template <class Action>
bool AcceptRefusal(Action&& action) {
  try {
    action();
    return true;
  } catch (const NonFiniteOutput& e) {
    Finding(std::string("no stage check stopped a number that is not finite: ") + e.what());
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace rvtmatch::fuzz
