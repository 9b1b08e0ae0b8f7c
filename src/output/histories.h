// The output time-history files (acceleration, velocity, displacement) and
// the report page that names them, with the ratios of the peaks.
//
// File layout, the same for the three kinds:
//   line 1  TITLE1 (A80)
//   line 2  "OUTPUT ... TIME HISTORY (unit) : NIT = ", NITT (I2)
//   line 3  NPT (I5), 5X, "DT = ", DT (F10.4), peak text, peak (F10.4), unit
//   then    THOUT(1..NPT), six values a line (6E12.5), the last line holding
//           the remainder; negative samples fill all twelve columns.
// The writers lay out the values they are given: peaks, normalisations and
// ratios are the caller's.
#pragma once

#include <cstdint>
#include <string>

#include "textio/outfile.h"

namespace rvtmatch {

// The three records a run writes, in its text files and in the PEER layout.
enum class HistoryKind { kAcceleration, kVelocity, kDisplacement };

// Significant digits of a sample in a time-history file (E12.5).
inline constexpr int32_t kHistoryDigits = 5;

// Report: page header, then the "*** OUTPUT TIME HISTORY INFORMATION ***"
// line.
void WriteHistoryHeading(OutputFile& report, const std::string& TITLE1);

// Report, after the heading: one line saying that the records were baseline
// corrected, the largest change of an acceleration sample (g) and how far
// from rest the record ended before it (cm/s, cm).
void WriteBaselineLine(OutputFile& report, double largest_change, double end_velocity,
                       double end_displacement);

// Report, after the heading (--preserve-seed only): one line saying that the
// match kept the seed's energy envelope.
void WriteSeedEnvelopeLine(OutputFile& report);

// Lines 1 and 2 of a time-history file.
void WriteHistoryFileHead(OutputFile& file, HistoryKind kind, const std::string& TITLE1,
                          int32_t NITT);

// Report: the file name (as listed in the family) and its NPT, DT (s) and
// peak (AMAX g, VMAX cm/s or DMAX cm).
void WriteHistoryReportBlock(OutputFile& report, HistoryKind kind, const std::string& name,
                             int32_t NPT, float DT, float peak);

// Line 3 and the NPT samples of THOUT; closes the file.
void WriteHistoryFileBody(OutputFile& file, HistoryKind kind, int32_t NPT, float DT, float peak,
                          const float THOUT[]);

// Report: "*** VMAX / AMAX = " with the ratio given (cm/s per g).
void WriteVelocityRatio(OutputFile& report, float ratio);

// Report: "*** AMAX * DMAX / (VMAX * VMAX) = " with the pure number given.
void WriteShapeRatio(OutputFile& report, float ratio);

}  // namespace rvtmatch
