#include "run/warnings.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace rvtmatch {

void WarnIfListDoesNotAscend(const FREQLIST& fl, const SPDATA& sp) {
  for (int32_t i = 1; i < sp.NFREQ; ++i) {
    if (fl.FREQ[i] < fl.FREQ[i - 1]) {
      std::fprintf(stderr,
                   "rvtmatch: warning: the frequency list does not ascend at entry %d (%.3f Hz after "
                   "%.3f Hz); the correction table uses the whole list, entries 1 and 2 included, so "
                   "frequencies below its first entry are never corrected\n",
                   static_cast<int>(i + 1), static_cast<double>(fl.FREQ[i]),
                   static_cast<double>(fl.FREQ[i - 1]));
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
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%.3f", list.empty() ? "" : ", ",
                  static_cast<double>(fl.FREQ[entry - 1]));
    list += buf;
  }
  std::fprintf(stderr,
               "rvtmatch: warning: the %.*s response is zero at %s Hz; the spectral ratio there was "
               "kept at 1.0\n",
               static_cast<int>(stage.size()), stage.data(), list.c_str());
}

void WarnZeroPeak(std::string_view record) {
  std::fprintf(stderr,
               "rvtmatch: warning: the peak of the %.*s record is zero; it was not normalised\n",
               static_cast<int>(record.size()), record.data());
}

void WarnDrift(double end_velocity, double end_displacement) {
  std::fprintf(stderr,
               "rvtmatch: warning: the acceleration record, integrated from rest, ends with a "
               "velocity of %.4g cm/s and a displacement of %.4g cm; --baseline writes records "
               "that start and end at rest\n",
               end_velocity, end_displacement);
}

}  // namespace rvtmatch
