#include "run/deck.h"

#include <array>
#include <cmath>
#include <string>

#include "common/error.h"
#include "common/limits.h"
#include "output/family.h"
#include "output/pages.h"
#include "run/derived.h"
#include "run/stage_checks.h"
#include "textio/liststmt.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

// Parsed once, at the first call, and shared by both title records. Its width of 80 matches the
// width given to each TextTarget.
const Format& TitleFormat() {
  static const Format k = Format::Parse("(A80)");
  return k;
}

// Names the record and its fields for messages raised while a record is being read; Refuse words
// the messages for values that were read but are not acceptable.
std::string RecordContext(int record, const char* fields) {
  return "deck record " + std::to_string(record) + " (" + fields + ")";
}

// The record was just read, so the reader's line is the record's last line.
[[noreturn]] void Refuse(const LineReader& deck, int record, const std::string& what) {
  deck.Fail(what, "deck record " + std::to_string(record));
}

// Values that would divide by zero, take the logarithm of nothing, or are
// physically meaningless (a negative density, velocity, quality factor,
// distance or kappa) are refused as each record is read. The merely unusual
// (a magnitude of 9.5, 60 % damping) is accepted; a value that leads to a
// number that is not finite later stops the run at that stage.
void CheckSourceRecord(const LineReader& deck, const MAINVARS& mv) {
  if (mv.DSIGMA <= 0.0f) Refuse(deck, 3, "stress drop DSIGMA must be positive");
  if (!(mv.RHO > 0.0f)) Refuse(deck, 3, "medium density RHO must be positive");
  if (!(mv.BETA > 0.0f)) Refuse(deck, 3, "shear wave velocity BETA must be positive");
  // Both distances follow the same two rules, so they go through one loop. The name held beside
  // each value lets the message say which of the two was wrong.
  const struct {
    const char* name;
    float km;
  } distances[] = {{"epicentral distance REPI", mv.REPI}, {"source depth DEPTH", mv.DEPTH}};
  for (const auto& d : distances) {
    if (d.km < 0.0f) Refuse(deck, 3, std::string(d.name) + " must not be negative");
    if (d.km > kEarthCircumference) {
      Refuse(deck, 3,
             std::string(d.name) + " = " + DeckValue(d.km) +
                 " km is longer than the Earth's circumference (40075 km)");
    }
  }
  // Either distance may be zero, but not both: R is the root of the sum of their squares, and
  // DeriveSourceAndPath divides by R to get the attenuation. REPI = 0 with DEPTH = 10 is a site
  // right above the source and gives R = 10 km.
  if (mv.REPI == 0.0f && mv.DEPTH == 0.0f) {
    Refuse(deck, 3, "source-to-site distance is zero: REPI and DEPTH are both 0");
  }
}

// Q is a divisor in the medium damping (100 / 2Q), so zero is refused along with negative values.
// A negative FQ passes when ETA is 0, because the power is then 1 whatever the ratio.
void CheckQRecord(const LineReader& deck, const FADATA& fa) {
  if (!(fa.Q > 0.0f)) Refuse(deck, 4, "quality factor Q must be positive");
  // Q(f) = Q (f / FQ)^ETA: a negative control frequency has no power.
  if (fa.FQ < 0.0f && fa.ETA != 0.0f) {
    Refuse(deck, 4, "control frequency FQ must not be negative when ETA is not 0");
  }
}

// The base of the data file names is refused before anything is written
// when it could not name files of the working folder.
void CheckBaseName(const LineReader& deck, const std::string& TITLE2) {
  try {
    BaseName(TITLE2);
  } catch (Failure& e) {
    e.AddContext("", ", in line " + std::to_string(deck.line_number()) + " of " + deck.name(),
                 {deck.name(), deck.line_number(), ""});
    throw;
  }
}

// The fmax filter raises f / FMAX to the power 2 * NFMAX by repeated
// multiplication at every frequency of the fine grid: an order in the
// millions would run for hours, and beyond 2^30 the doubled order
// overflows. No filter needs an order anywhere near the bound.
constexpr int32_t kMaxFmaxOrder = 1000;

// Works on record 5 right after it is read. DAMPPCT is still a percentage here;
// DeriveSourceAndPath makes the fraction from it later.
void CheckDampingRecord(const LineReader& deck, const MAINVARS& mv, const FADATA& fa) {
  // Both ends are excluded: 0 and 100 are refused, 5 passes. The negated form also refuses a value
  // that is not a number, since every comparison with one is false.
  if (!(mv.DAMPPCT > 0.0f && mv.DAMPPCT < 100.0f)) {
    Refuse(deck, 5, "spectral damping DAMP must lie between 0 and 100 %");
  }
  // The order may carry either sign, so the bound is applied on both sides. DeriveSourceAndPath
  // doubles it into NFMAX2, which therefore stays within -2000..2000.
  if (mv.NFMAX < -kMaxFmaxOrder || mv.NFMAX > kMaxFmaxOrder) {
    Refuse(
        deck, 5,
        "the fmax order number NFMAX = " + std::to_string(mv.NFMAX) + " lies outside -1000..1000");
  }
  if (fa.FMAX < 0.0f) Refuse(deck, 5, "fmax corner frequency FMAX must not be negative");
  // A negative kappa would amplify exp(-pi KAPPA f) without bound.
  if (fa.KAPPA < 0.0f) Refuse(deck, 5, "exponential filtering constant KAPPA must not be negative");
}

}  // namespace

// Takes the list one line per entry and counts as it goes; sp.NFREQ is set only once the whole
// list has been accepted. The order of the lines matters, because the first two entries have a
// fixed role and are exempt from the tests on oscillators.
void ReadFrequencyFile(LineReader& in, FREQLIST& fl, SPDATA& sp) {
  static const Format kF = Format::Parse("(F10.3)");
  std::string line;
  int32_t n = 0;
  while (in.NextLine(line)) {
    // Tested before the line is converted and stored, so n is always a valid index at the store
    // below. The 350th line is accepted, and one more line of whatever content is refused.
    if (n == kMaxFreq) in.Fail("more than 350 frequencies");
    // Each line gets a reader of its own, so the conversion cannot run on into the next line of
    // the list.
    LineReader one = LineReader::FromText(in.name(), line + "\n");
    float value = 0.0f;
    const Target t[] = {&value};
    try {
      ReadFormatted(one, kF, t);
    } catch (const Failure&) {
      // The failure of the one-line reader is replaced by one raised through the reader of the
      // whole list, which quotes the ten columns that were read.
      in.Fail("unreadable frequency '" + line.substr(0, 10) + "'");
    }
    // Entries 1 and 2 stand for the peak ground motions; from entry 3 on
    // each is an oscillator, whose period 1 / f must exist.
    if (n >= 2 && !(value > 0.0f)) {
      in.Fail("the oscillator frequency '" + line.substr(0, 10) + "' (entry " +
              std::to_string(n + 1) + " of the list) is not positive");
    }
    // A positive frequency can still be too small: 1E-39 is representable in single precision, but
    // its inverse 1E+39 exceeds the largest float, about 3.4E+38, and becomes infinite.
    if (n >= 2 && !std::isfinite(1.0f / value)) {
      in.Fail("the oscillator frequency '" + line.substr(0, 10) + "' (entry " +
              std::to_string(n + 1) + " of the list) is so small that its period overflows");
    }
    fl.FREQ[n++] = value;
  }
  // An empty file arrives here with n = 0 and a single line with n = 1. Two entries are enough:
  // the list then holds the peak rows and no oscillator.
  if (n < 2) {
    in.Fail("the frequency list holds " + std::to_string(n) + (n == 1 ? " entry" : " entries") +
            "; it needs the peak acceleration and velocity rows (entries 1 and 2)");
  }
  sp.NFREQ = n;
}

// Each record is checked before the next one is read. Refuse takes its line number from the
// reader's current position, so a check made later would point at the wrong line.
void ReadDeckHead(LineReader& deck, MAINVARS& mv, FADATA& fa) {
  ReadFormatted(deck, TitleFormat(), std::array<Target, 1>{TextTarget{&mv.TITLE1, 80}},
                RecordContext(1, "TITLE1"));
  // The titles head every page and file: control characters and bytes that
  // are not UTF-8 are replaced there, column for column.
  mv.TITLE1 = PrintableText(mv.TITLE1);
  ReadFormatted(deck, TitleFormat(), std::array<Target, 1>{TextTarget{&mv.TITLE2, 80}},
                RecordContext(2, "TITLE2"));
  // Checks the title as it stands in the deck, before PrintableText changes it. After the
  // replacement a character that makes the name unusable could no longer be seen.
  CheckBaseName(deck, mv.TITLE2);
  mv.TITLE2 = PrintableText(mv.TITLE2);
  ReadList(deck, std::array<ListTarget, 5>{&mv.DSIGMA, &mv.RHO, &mv.REPI, &mv.DEPTH, &mv.BETA},
           RecordContext(3, "DSIGMA, RHO, REPI, DEPTH, BETA"));
  CheckSourceRecord(deck, mv);
  // The magnitude ends this record but is stored in MAINVARS, while the three Q values go to
  // FADATA. The order of the targets is the order of the values in the deck.
  ReadList(deck, std::array<ListTarget, 4>{&fa.Q, &fa.FQ, &fa.ETA, &mv.MW},
           RecordContext(4, "Q, FQ, ETA, MW"));
  CheckQRecord(deck, fa);
  ReadList(deck, std::array<ListTarget, 4>{&mv.DAMPPCT, &fa.FMAX, &mv.NFMAX, &fa.KAPPA},
           RecordContext(5, "DAMP, FMAX, NFMAX, KAPPA"));
  CheckDampingRecord(deck, mv, fa);
  ReadList(deck,
           std::array<ListTarget, 6>{&fa.KEY1, &fa.KEY2, &mv.KEY3, &mv.KEY4, &mv.KEY5, &mv.KEY6},
           RecordContext(6, "KEY1 to KEY6"));
  // KEY6 is the only key with a range check. Elsewhere in this unit and in the derived parameters
  // KEY1, KEY2, KEY4 and KEY5 act as switches, zero or not zero, and KEY3 acts only when it is
  // exactly 1.
  if (mv.KEY6 < 0 || mv.KEY6 > 3) Refuse(deck, 6, "KEY6 must be 0, 1, 2 or 3");
}

// The tests run from the highest record down, so the first key that is set decides. With KEY5 = 0,
// KEY2 = 1 and KEY1 = 0 the answer is 9, although records 7 and 8 are then not read; with KEY1
// alone it is 8.
int LastDeckRecord(const MAINVARS& mv, const FADATA& fa) {
  if (mv.KEY5 != 0) return 15;
  if (fa.KEY2 != 0) return 9;
  return fa.KEY1 != 0 ? 8 : 6;
}

// Prints values exactly as the deck gave them, damping still in percent, so it needs ReadDeckHead
// but none of the derived quantities.
void WriteFirstPage(OutputFile& report, const MAINVARS& mv, const FADATA& fa) {
  static const Format kName = Format::Parse("(/, /, 5X, \"*** COMMON OUTPUT FILE NAME : \", A80)");
  static const Format kHead = Format::Parse(
      "(/, /, 5X, \"*** INPUT PARAMETERS ***\", /, /, 9X, \"*** SOURCE INFORMATION ***\")");
  // The rows continue the heading's statement: each starts with one line end.
  static const Format kReal = Format::Parse("(/, 5X, A, F10.3, A)");
  static const Format kInt = Format::Parse("(/, 5X, A, I10, A)");
  static const Format kKeyHead = Format::Parse("(/, 9X, \"*** FUNCTION KEY INFORMATION ***\")");
  static const Format kKey = Format::Parse("(/, 5X, A, I10)");

  WritePageHeader(report, mv.TITLE1);
  report.Write(kName, {std::string_view(mv.TITLE2)});
  report.Write(kHead, {});
  struct Row {
    const char* label;
    float value;
    const char* unit;
  };
  const Row before[] = {
      {"STRESS DROP ...................... ", mv.DSIGMA, " BARS"},
      {"MEDIUM DENSITY ................... ", mv.RHO, " GM/CC"},
      {"EPICENTRAL DISTANCE .............. ", mv.REPI, " KM"},
      {"SOURCE DEPTH ..................... ", mv.DEPTH, " KM"},
      {"SHEAR WAVE VELOCITY .............. ", mv.BETA, " KM/SEC"},
      {"QUALITY FACTOR, Q ................ ", fa.Q, ""},
      {"CONTROL FREQUENCY FOR Q FACTOR.... ", fa.FQ, " HZ"},
      {"EXPONENTIAL CONSTANT FOR Q ....... ", fa.ETA, ""},
      {"MOMENT MAGNITUDE ................. ", mv.MW, ""},
      {"SPECTRAL DAMPING ................. ", mv.DAMPPCT, " %"},
      {"FMAX CORNER FREQUENCY ............ ", fa.FMAX, " HZ"},
  };
  // NFMAX stands between FMAX and KAPPA on the page but is an integer and needs its own format.
  // That is why the table stops at FMAX and the last two rows are written singly.
  for (const Row& row : before) report.Write(kReal, {row.label, row.value, row.unit});
  report.Write(kInt, {"FMAX ORDER NUMBER ................ ", mv.NFMAX, ""});
  report.Write(kReal, {"EXPONENTIAL FILTERING CONSTANT.... ", fa.KAPPA, ""});

  report.Write(kKeyHead, {});
  const int32_t keys[] = {fa.KEY1, fa.KEY2, mv.KEY3, mv.KEY4, mv.KEY5, mv.KEY6};
  for (int k = 0; k < 6; ++k) {
    // "KEY1 " and 30 dots make 35 characters, the width of the labels above, so the key values end
    // in the same column as the input parameters.
    const std::string label = "KEY" + std::to_string(k + 1) + " " + std::string(30, '.');
    report.Write(kKey, {std::string_view(label), keys[k]});
  }
}

namespace {

// Density and velocity form the soil impedance and must be positive. Damping, thickness and depth
// may be zero, and only negative values of these are refused.
void CheckSoilRecord(const LineReader& deck, const MAINVARS& mv, const SMDATA& sm) {
  if (!(mv.SOILRHO > 0.0f) || !(sm.SOILSV > 0.0f)) {
    Refuse(deck, 7, "soil density SOILRHO and shear wave velocity SOILSV must be positive");
  }
  if (mv.SOILDAMPPCT < 0.0f || sm.SOILTHICK < 0.0f || sm.SOILDEPTH < 0.0f) {
    Refuse(deck, 7,
           "soil damping SOILDAMP, thickness SOILTHICK and depth SOILDEPTH must not be negative");
  }
}

// Takes records 7 and 8 from the deck and prints both as one table, which is why nothing is
// written until the rock values have been read and checked as well.
void ReadSiteRecords(LineReader& deck, OutputFile& report, MAINVARS& mv, SMDATA& sm) {
  static const Format kLine =
      Format::Parse("(/, /, 5X, \"*** KEY1 = 1 : SITE RESPONSE IS COMPUTED\")");
  static const Format kSite = Format::Parse(
      "(/, /, 20X, \"*** SITE INFORMATION ***\", /, /, 24X, \"DENSITY\", 6X, \"SV\", 5X, "
      "\"DAMPING\", 5X, \"THICK\", 5X, \"DEPTH\", /, 24X, \"(GM/CC)\", 3X, \"(M/SEC)\", 5X, "
      "\"(%)\", 8X, \"(M)\", 7X, \"(M)\", /, 16X, 55(\"-\"), /, /, 16X, \"SOIL \", 5F10.3, /, /, "
      "16X, \"ROCK \", 2F10.3)");
  ReadList(deck,
           std::array<ListTarget, 5>{&mv.SOILRHO, &sm.SOILSV, &mv.SOILDAMPPCT, &sm.SOILTHICK,
                                     &sm.SOILDEPTH},
           RecordContext(7, "SOILRHO, SOILSV, SOILDAMP, SOILTHICK, SOILDEPTH"));
  CheckSoilRecord(deck, mv, sm);
  ReadList(deck, std::array<ListTarget, 2>{&mv.ROCKRHO, &mv.ROCKSV},
           RecordContext(8, "ROCKRHO, ROCKSV"));
  if (!(mv.ROCKRHO > 0.0f) || !(mv.ROCKSV > 0.0f)) {
    Refuse(deck, 8, "rock density ROCKRHO and shear wave velocity ROCKSV must be positive");
  }
  // Soil impedance over rock impedance, each a density times a velocity. Soil of 1.8 and 300 on
  // rock of 2.4 and 1200 gives 540 / 2880 = 0.1875. The divisor cannot be zero after the checks
  // above, and the units cancel as long as both layers use the same ones.
  sm.IMPRATIO = (mv.SOILRHO * sm.SOILSV) / (mv.ROCKRHO * mv.ROCKSV);
  report.Write(kLine, {});
  report.Write(kSite, {mv.SOILRHO, sm.SOILSV, mv.SOILDAMPPCT, sm.SOILTHICK, sm.SOILDEPTH,
                       mv.ROCKRHO, mv.ROCKSV});
  // The table above shows the percentage; the computation gets the fraction, so 5 becomes 0.05.
  sm.SOILDAMP = mv.SOILDAMPPCT / 100.0f;
}

// The record states its own length, so it is read item by item through one ListStatement instead
// of through ReadList with a fixed set of targets. All checks precede the first line of output, so
// a refused table leaves no partial echo in the report.
void ReadAmplificationTable(LineReader& deck, OutputFile& report, AMDATA& am) {
  static const Format kHead = Format::Parse(
      "(/, /, 5X, \"*** KEY2 = 1 : FREQUENCY DEPENDENT AMPLIFICATION\", \" FACTORS ARE APPLIED "
      ":\", "
      "/, /, 29X, \"FREQ.\", 6X, \"AMP.\", /, 22X, \"NO.\", 3X, \"(HERTZ)\", 4X, \"FACTOR\", /, "
      "22X, 23(\"-\"), /)");
  static const Format kRow = Format::Parse("(/, 20X, I5, 2F10.4)");
  const std::string context = RecordContext(9, "NAMP and the amplification pairs");
  ListStatement record(deck, context);
  int32_t namp = 0;
  record.Read(&namp);
  // Must come before the loop that fills AMPF and AMPA, since namp is the only limit on the index
  // there.
  if (namp > kMaxAmp) {
    Refuse(deck, 9, "more than 32769 amplification pairs (NAMP = " + std::to_string(namp) + ")");
  }
  // A negative count is stored as 0. The loops over namp do not run for it, and the report shows
  // the table heading without rows.
  am.NAMP = namp > 0 ? namp : 0;
  for (int32_t i = 0; i < namp; ++i) {
    record.Read(&am.AMPF[i]);
    record.Read(&am.AMPA[i]);
  }
  record.Finish();
  for (int32_t i = 0; i < namp; ++i) {
    if (!WithinFactorRange(am.AMPA[i])) {
      Refuse(deck, 9,
             "the amplification factor " + DeckValue(am.AMPA[i]) + " of pair " +
                 std::to_string(i + 1) + " lies outside " + kFactorRangeText);
    }
  }
  // Only a step down is refused, and equal neighbours are accepted: 1, 2, 2, 5 passes, while 1, 3,
  // 2 fails at pair 3. The loop starts at the second pair, so a table of one pair has nothing to
  // compare.
  for (int32_t i = 1; i < namp; ++i) {
    if (am.AMPF[i] < am.AMPF[i - 1]) {
      Refuse(deck, 9,
             "the amplification frequencies do not ascend at pair " + std::to_string(i + 1));
    }
  }
  report.Write(kHead, {});
  for (int32_t i = 0; i < am.NAMP; ++i) report.Write(kRow, {i + 1, am.AMPF[i], am.AMPA[i]});
}

}  // namespace

// The site records are dealt with before the amplification table because they come first in the
// deck. Swapping the two branches would read record 7 as the amplification count. A key that is 0
// consumes no record and only prints its line.
void WriteKeyDescriptions(LineReader& deck, OutputFile& report, MAINVARS& mv, FADATA& fa,
                          SMDATA& sm, AMDATA& am) {
  static const Format kTitle = Format::Parse("(/, /, 5X, \"*** FUNCTIONAL KEY DESCRIPTION ***\")");
  static const Format kHalf =
      Format::Parse("(/, /, 5X, \"*** KEY1 = 0 : HALF-SPACE RESPONSE IS COMPUTED\")");
  static const Format kNoAmp = Format::Parse(
      "(/, /, 5X, \"*** KEY2 = 0 : NO FREQUENCY DEPENDENT AMPLIFICATION\", \" FACTORS ARE "
      "APPLIED\")");
  WritePageHeader(report, mv.TITLE1);
  report.Write(kTitle, {});
  if (fa.KEY1 == 0) {
    report.Write(kHalf, {});
  } else {
    ReadSiteRecords(deck, report, mv, sm);
  }
  if (fa.KEY2 == 0) {
    report.Write(kNoAmp, {});
  } else {
    ReadAmplificationTable(deck, report, am);
  }
}

// Repeats the tests DeriveSourceAndPath used, so that each printed formula is the one that
// produced the number beside it.
void WriteDerivedLines(OutputFile& report, const MAINVARS& mv) {
  static const Format kSqrt = Format::Parse(
      "(/, /, 5X, \"*** KEY3 = 1 : ATTEN = 0.1 / SQRT(R) = \", F10.6, \"   FOR R > 100 KM.\")");
  static const Format kInv =
      Format::Parse("(/, /, 5X, \"*** KEY3 = 0 : ATTEN = 1.0 / R = \", F10.6)");
  static const Format kNoHerr =
      Format::Parse("(/, /, 5X, \"*** KEY4 = 0 : HERRMANN'S TERM, HERR = 0.0\")");
  static const Format kHerr =
      Format::Parse("(/, /, 5X, \"*** KEY4 = 1 : HERRMANN'S TERM, HERR = 0.05 * R = \", F10.4)");
  static const Format kDur = Format::Parse(
      "(/, /, 20X, \"*** SOURCE EXCITATION DURATION, DRVT = 1.0 / FC\", \" + HERR = \", F10.4, "
      "\"  SECONDS\")");
  // The line follows the form that was used, not KEY3 alone: with KEY3 = 1 and R = 80 km the 1 / R
  // line is printed. Both formats take exactly one value, so either can be chosen here.
  report.Write(UsesSqrtAttenuation(mv) ? kSqrt : kInv, {mv.ATTEN});
  if (mv.KEY4 == 0) {
    report.Write(kNoHerr, {});
  } else {
    report.Write(kHerr, {mv.HERR});
  }
  report.Write(kDur, {mv.DRVT});
}

// Opens a new page with values that all come from DeriveSourceAndPath; HALFQ is already a
// percentage, so it is printed without scaling.
void WriteComputedParameters(OutputFile& report, const MAINVARS& mv, const FADATA& fa) {
  static const Format k = Format::Parse(
      "(/, /, 5X, \"*** COMPUTED OUTPUT PARAMETERS ***\", /, /, 5X, "
      "\"MEDIUM DAMPING, 1/2Q ............. \", F10.3, \" %\", /, /, 5X, "
      "\"SOURCE CORNER FREQUENCY .......... \", F10.3, \" HZ\", /, /, 5X, "
      "\"SOURCE RADIUS .................... \", F10.3, \" KM\", /, /, 5X, "
      "\"SOURCE-TO-SITE DISTANCE .......... \", F10.3, \" KM\")");
  WritePageHeader(report, mv.TITLE1);
  report.Write(k, {mv.HALFQ, fa.FC, mv.RADIUS, mv.R});
}

}  // namespace rvtmatch
