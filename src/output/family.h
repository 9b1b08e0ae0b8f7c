// The output file family: the data files whose names derive from the common
// output file name (second deck title, TITLE2), their creation and their list
// in the report.
//
//   .R + tag(NIT1)  random-vibration spectral values      (channel 8)
//   .S + tag(NITT)  time-domain (SDF) spectral values      (channel 9)
//   .A + tag(NITT)  output acceleration time history       (channel 11)
//   .V + tag(NITT)  output velocity time history           (channel 12)
//   .D + tag(NITT)  output displacement time history       (channel 13)
#pragma once

#include <cstdint>
#include <string>

#include "textio/outfile.h"

namespace rvtmatch {

// Longest base name: base + suffix + two-digit tag must fit the 80
// characters of a file name without cutting the tag.
inline constexpr int32_t kMaxBaseName = 76;

// The iteration count n in I2, a leading blank replaced by '0': 0 -> "00",
// 7 -> "07", 12 -> "12". Counts that do not fit keep the asterisks of I2.
std::string IterationTag(int32_t n);

// The characters of TITLE2 before its first blank (only its first 80
// characters count). Throws Failure when that base is empty or longer than
// 76 characters, because the names would then be undefined or cut.
std::string BaseName(const std::string& TITLE2);

// The five names as they are on disk (no trailing blanks), built whether or
// not the run creates the file.
struct FileFamily {
  std::string R, S, A, V, D;
};

// Names base + suffix + tag: tag(NIT1) for R, tag(NITT) for the others.
// Throws Failure from BaseName.
FileFamily ComposeFamily(const std::string& TITLE2, int32_t NIT1, int32_t NITT);

// The open files of the family; a file the run does not make stays closed.
struct FamilyFiles {
  OutputFile R, S, A, V, D;
};

// Creates the family and lists it in the report, in this order: create R;
// KEY5 = 0: the single "*** OUTPUT FILE IS : " line and nothing more.
// Otherwise the "*** KEY6 = " line, then for R, S, A, V (KEY6 1 or 3) and D
// (KEY6 2 or 3, listed as 4 or 5) the list line followed by the creation of
// that file (R exists already). Every file is created new: a name already
// on disk throws Failure at its creation and nothing is overwritten (unless
// existing is Existing::kReplace); the report keeps the lines written before.
// KEY6 outside 0..3 is not checked here (the deck reader refuses it).
void CreateFamily(OutputFile& report, int32_t KEY5, int32_t KEY6, const FileFamily& names,
                  FamilyFiles& files, Existing existing = Existing::kRefuse);

}  // namespace rvtmatch
