#include "run/design.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/mathfns.h"
#include "model/interp.h"
#include "output/pages.h"
#include "run/deck.h"
#include "run/stage_checks.h"
#include "textio/format.h"
#include "textio/liststmt.h"

namespace rvtmatch {
namespace {

// |n| without overflow: the most negative integer has no 32-bit magnitude,
// and std::abs of it is undefined.
int64_t Magnitude(int32_t n) { return n < 0 ? -int64_t{n} : int64_t{n}; }

[[noreturn]] void RefuseAt(const LineReader& deck, int line, int record, const std::string& what) {
  const std::string record_name = "deck record " + std::to_string(record);
  throw Failure(
      what + " in line " + std::to_string(line) + " of " + deck.name() + " (" + record_name + ")",
      {deck.name(), line, record_name});
}

[[noreturn]] void Refuse(const LineReader& deck, int record, const std::string& what) {
  deck.Fail(what, "deck record " + std::to_string(record));
}

// Whether value prints in F10.4, the field of the report's echo of the
// factors and the design spectrum and of the records' peaks.
bool FitsF10(float value) { return FormatF(value, 10, 4)[0] != '*'; }
constexpr const char* kF10Text =
    "the F10.4 field of the report and the records (-9999.9999 to "
    "99999.9999)";

void CheckIterationCounts(const LineReader& deck, const MAINVARS& mv) {
  const bool in_range = mv.NIT1 >= 0 && mv.NIT1 <= 99 && mv.NIT2 >= 0 && mv.NIT2 <= 99;
  // The sum is formed only when both counts are already known to lie in 0..99, so it cannot
  // overflow. 60 and 39 pass; 60 and 40 are each in range but are refused together.
  if (!in_range || mv.NIT1 + mv.NIT2 > 99) {
    Refuse(deck, 13,
           "the iteration counts NIT1 = " + std::to_string(mv.NIT1) + " and NIT2 = " +
               std::to_string(mv.NIT2) + " must each lie in 0..99 with a sum of at most 99");
  }
}

// A normalizing factor is 0 (the record as synthesised) or a target peak
// whose magnitude lies in the range of factors: beyond it the scaled record
// and its response spectrum would overflow single precision.
void CheckFactors(const LineReader& deck, const MAINVARS& mv) {
  const struct {
    const char* name;
    float value;
  } factors[] = {{"FACTA", mv.FACTA}, {"FACTV", mv.FACTV}, {"FACTD", mv.FACTD}};
  for (const auto& f : factors) {
    if (f.value != 0.0f && !WithinFactorRange(std::fabs(f.value))) {
      Refuse(deck, 12,
             std::string("the normalizing factor ") + f.name + " = " + DeckValue(f.value) +
                 " is neither 0 nor of a magnitude from " + kFactorRangeText);
    }
    // A positive factor is the peak its record's header shows.
    if (!FitsF10(f.value)) {
      Refuse(deck, 12,
             std::string("the normalizing factor ") + f.name + " = " + DeckValue(f.value) +
                 " does not fit " + kF10Text);
    }
  }
}

void WriteDesignHeading(OutputFile& report, int32_t NTARG) {
  static const Format kSa = Format::Parse(
      "(/, /, 29X, \"FREQ.\", 8X, \"SA\", /, 22X, \"NO.\", 3X, \"(HERTZ)\", 5X, \"(G'S)\", /, 22X, "
      "23(\"-\"), /)");
  static const Format kSv = Format::Parse(
      "(/, /, 29X, \"FREQ.\", 7X, \"SV\", /, 22X, \"NO.\", 3X, \"(HERTZ)\", 2X, \"(CM/SEC)\", /, "
      "22X, 23(\"-\"), /)");
  // A positive count announces accelerations in g, a negative one velocities in cm/s. A zero count
  // does not get this far.
  report.Write(NTARG > 0 ? kSa : kSv, {});
}

}  // namespace

void ReadControls(LineReader& deck, OutputFile& report, MAINVARS& mv) {
  static const Format kFactors = Format::Parse(
      "(/, /, 21X, \"*** NORMALIZING FACTORS FOR OUTPUT TIME HISTORY :\", /, /, 25X, \"FACTA = \", "
      "F10.4, \" G  ,  FACTV = \", F10.4, \" CM/SEC\", \"  ,  FACTD = \", F10.4, \" CM\")");
  static const Format kIter = Format::Parse(
      "(/, /, 21X, \"*** NO. OF ITERATIONS = \", I2, \" : WITH  NIT1 = \", I2, \"  &  NIT2 = \", "
      "I2)");
  ReadList(deck, std::array<ListTarget, 3>{&mv.FACTA, &mv.FACTV, &mv.FACTD},
           "deck record 12 (FACTA, FACTV, FACTD)");
  CheckFactors(deck, mv);
  report.Write(kFactors, {mv.FACTA, mv.FACTV, mv.FACTD});
  ReadList(deck, std::array<ListTarget, 2>{&mv.NIT1, &mv.NIT2}, "deck record 13 (NIT1, NIT2)");
  CheckIterationCounts(deck, mv);
  // At most 99 after the check, so the total and both parts fit the two-digit fields of the echo.
  mv.NITT = mv.NIT1 + mv.NIT2;
  report.Write(kIter, {mv.NITT, mv.NIT1, mv.NIT2});
}

namespace {

// The target's design points in place of the deck's, as SA.
void TakeTargetPoints(const DesignTarget& target, MAINVARS& mv, const FREQLIST& fl,
                      const SPDATA& sp) {
  std::vector<double> freqs;
  for (int32_t j = 2; j < sp.NFREQ; ++j) freqs.push_back(static_cast<double>(fl.FREQ[j]));
  const std::vector<DesignPoint> points = DesignPointsOf(target, freqs, kMaxTarget);
  if (points.empty() || static_cast<int32_t>(points.size()) > kMaxTarget) {
    throw Failure("the target spectrum gives " + std::to_string(points.size()) +
                  " design points; the deck's design spectrum takes 1 to 303");
  }
  mv.NTARG = static_cast<int32_t>(points.size());
  for (int32_t j = 0; j < mv.NTARG; ++j) {
    mv.TFREQ[j] = static_cast<float>(points[j].freq_hz);
    mv.TVAL[j] = static_cast<float>(points[j].sa_g);
  }
}

void ReadDeckDesignPoints(LineReader& deck, MAINVARS& mv, bool replaced) {
  ListStatement record(deck,
                       "deck record 14 (design spectrum: count, then frequency and value pairs)");
  record.Read(&mv.NTARG);
  if (mv.NTARG == 0 && !replaced) {
    Refuse(deck, 14, "the design spectrum has no points (count 0) and no --target replaces it");
  }
  if (Magnitude(mv.NTARG) > kMaxTarget) {
    Refuse(deck, 14,
           "the design spectrum has " + std::to_string(Magnitude(mv.NTARG)) +
               " points, more than 303");
  }
  const auto count = static_cast<int32_t>(Magnitude(mv.NTARG));
  // The line that holds each point's value, for the messages.
  std::array<int32_t, kMaxTarget> lines{};
  for (int32_t j = 0; j < count; ++j) {
    record.Read(&mv.TFREQ[j]);
    record.Read(&mv.TVAL[j]);
    lines[static_cast<size_t>(j)] = deck.line_number();
  }
  record.Finish();
  if (replaced) return;
  for (int32_t j = 0; j < count; ++j) {
    const int line = lines[static_cast<size_t>(j)];
    const std::string point = " of point " + std::to_string(j + 1);
    if (!WithinFactorRange(mv.TVAL[j])) {
      RefuseAt(deck, line, 14,
               "the design spectrum value " + DeckValue(mv.TVAL[j]) + point + " lies outside " +
                   kFactorRangeText);
    }
    if (!FitsF10(mv.TVAL[j]) || !FitsF10(mv.TFREQ[j])) {
      const bool value = !FitsF10(mv.TVAL[j]);
      RefuseAt(deck, line, 14,
               std::string("the design spectrum ") + (value ? "value " : "frequency ") +
                   DeckValue(value ? mv.TVAL[j] : mv.TFREQ[j]) + point + " does not fit " +
                   kF10Text);
    }
    if (j > 0 && mv.TFREQ[j] < mv.TFREQ[j - 1]) {
      RefuseAt(deck, line, 14,
               "the design spectrum frequencies do not ascend at point " + std::to_string(j + 1) +
                   " (" + DeckValue(mv.TFREQ[j]) + " Hz after " + DeckValue(mv.TFREQ[j - 1]) +
                   " Hz)");
    }
  }
}

}  // namespace

void ReadDesignSpectrum(LineReader& deck, OutputFile& report, MAINVARS& mv, FREQLIST& fl,
                        const SPDATA& sp, const DesignTarget* target) {
  static const Format kTitle =
      Format::Parse("(/, /, 21X, \"*** DESIGN (TARGET) RESPONSE SPECTRUM :\")");
  static const Format kRow = Format::Parse("(/, 20X, I5, 2F10.4)");
  WritePageHeader(report, mv.TITLE1);
  report.Write(kTitle, {});
  ReadDeckDesignPoints(deck, mv, target != nullptr);
  if (target != nullptr) TakeTargetPoints(*target, mv, fl, sp);

  const auto count = static_cast<int32_t>(Magnitude(mv.NTARG));
  WriteDesignHeading(report, mv.NTARG);
  mv.TSVMAX = 0.0f;
  for (int32_t j = 0; j < count; ++j) {
    report.Write(kRow, {j + 1, mv.TFREQ[j], mv.TVAL[j]});
    if (mv.TVAL[j] >= mv.TSVMAX) mv.TSVMAX = mv.TVAL[j];
  }
  ResampleDesignSpectrum(mv, fl, sp);
}

// Fills TSV for every list entry, including the first two, which stand for the peak motions. NFREQ
// must have been set by ReadFrequencyFile, and the design points must be in ascending order, which
// ReadDesignSpectrum has checked.
void ResampleDesignSpectrum(const MAINVARS& mv, FREQLIST& fl, const SPDATA& sp) {
  const auto count = static_cast<int32_t>(Magnitude(mv.NTARG));
  for (int32_t j = 0; j < sp.NFREQ; ++j) {
    INTERP(mv.TFREQ.data(), mv.TVAL.data(), count, fl.FREQ[j], fl.TSV[j]);
  }
}

void ReadFilterParameters(LineReader& deck, OutputFile& report, MAINVARS& mv) {
  static const Format k = Format::Parse(
      "(/, /, 20X, \"*** FILTERING PARAMETERS FOR OUTPUT TIME HISTORY :\", /, /, 25X, \"FC1 = \", "
      "F10.4, \" HZ  ,  NF1 = \", I5, /, /, 25X, \"FC2 = \", F10.4, \" HZ  ,  NF2 = \", I5)");
  ReadList(deck, std::array<ListTarget, 4>{&mv.FC1, &mv.NF1, &mv.FC2, &mv.NF2},
           "deck record 15 (FC1, NF1, FC2, NF2)");
  // Echoed before the checks, so the report shows the values even when the record is then refused.
  report.Write(k, {mv.FC1, mv.NF1, mv.FC2, mv.NF2});
  const struct {
    const char* name;
    float fc;
    int32_t order;
  } filters[] = {{"first", mv.FC1, mv.NF1}, {"second", mv.FC2, mv.NF2}};
  for (const auto& f : filters) {
    if (Magnitude(f.order) > kMaxFilterOrder) {
      Refuse(deck, 15,
             std::string("the ") + f.name + " output filter has order " + std::to_string(f.order) +
                 "; the largest order is 20");
    }
    // An order of 0 leaves the corner frequency unchecked, so a record of four zeros is accepted.
    if (f.order != 0 && f.fc == 0.0f) {
      Refuse(deck, 15,
             std::string("the ") + f.name +
                 " output filter has a zero corner frequency with a non-zero order");
    }
  }
}

}  // namespace rvtmatch
