#include "run/warnings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "textio/outfile.h"

namespace rvtmatch {
namespace {

// One warning line on standard error; a failed write is a failure.
void Warn(const std::string& text) {
  OutputFile console = OutputFile::Console(stderr);
  console.WriteText("rvtmatch: warning: " + text + "\n");
  console.Close();
}

std::string Hz(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(f));
  return buf;
}

}  // namespace

void WarnIfListDoesNotAscend(const FREQLIST& fl, const SPDATA& sp) {
  for (int32_t i = 1; i < sp.NFREQ; ++i) {
    if (fl.FREQ[i] < fl.FREQ[i - 1]) {
      Warn("the frequency list does not ascend at entry " + std::to_string(i + 1) + " (" +
           Hz(fl.FREQ[i]) + " Hz after " + Hz(fl.FREQ[i - 1]) +
           " Hz); the correction table uses the whole list, entries 1 and 2 included, so "
           "frequencies below its first entry are never corrected");
      return;
    }
  }
}

void WarnZeroResponses(std::string_view stage, const std::vector<int32_t>& entries,
                       const FREQLIST& fl) {
  if (entries.empty()) return;
  std::vector<int32_t> unique(entries);
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  std::string list;
  for (int32_t entry : unique) {
    if (!list.empty()) list += ", ";
    list += Hz(fl.FREQ[entry - 1]);
  }
  Warn("the " + std::string(stage) + " response is zero at " + list +
       " Hz; the spectral ratio there was kept at 1.0");
}

void WarnZeroPeak(std::string_view record) {
  Warn("the peak of the " + std::string(record) + " record is zero; it was not normalised");
}

void WarnZeroRatio(std::string_view record, std::string_view ratio) {
  Warn("the peak of the " + std::string(record) + " record is zero; " + std::string(ratio) +
       " is printed as 0");
}

}  // namespace rvtmatch
