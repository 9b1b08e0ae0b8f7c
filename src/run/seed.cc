#include "run/seed.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "common/error.h"
#include "common/mathfns.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

struct CatalogueRow {
  float below;  // upper bound of the magnitude band (exclusive)
  CatalogueEntry near;
  CatalogueEntry far;
};

// Marks the last row, which PickCatalogueEntry accepts whatever the magnitude.
constexpr float kNoBound = 1.0e30f;
// Rows must stay in ascending order of their bound, since the first match wins. Within a cell NPT
// = 2^NP2, NF = NPT / 2 + 1, and F1 is 1 / (NPT * DT) at the 0.005 s step set in ReadBuiltInSeed:
// 1 / (8192 * 0.005) = 0.0244141. A change to one of these values needs the others changed with
// it.
constexpr std::array<CatalogueRow, 6> kCatalogue = {{
    {4.5f,
     {"M4-NF.DAT", 3436, 13, 8192, 4097, 0.0244141f},
     {"M4-FF.DAT", 7000, 13, 8192, 4097, 0.0244141f}},
    {5.5f,
     {"M5-NF.DAT", 4119, 13, 8192, 4097, 0.0244141f},
     {"M5-FF.DAT", 3625, 13, 8192, 4097, 0.0244141f}},
    {6.5f,
     {"M6-NF.DAT", 4000, 13, 8192, 4097, 0.0244141f},
     {"M6-FF.DAT", 7997, 13, 8192, 4097, 0.0244141f}},
    {7.0f,
     {"M675-NF.DAT", 5000, 13, 8192, 4097, 0.0244141f},
     {"M675-FF.DAT", 5000, 13, 8192, 4097, 0.0244141f}},
    {7.5f,
     {"M725-NF.DAT", 6000, 13, 8192, 4097, 0.0244141f},
     {"M725-FF.DAT", 5000, 13, 8192, 4097, 0.0244141f}},
    {kNoBound,
     {"M75-NF.DAT", 10000, 14, 16384, 8193, 0.012207f},
     {"M75-FF.DAT", 10000, 14, 16384, 8193, 0.012207f}},
}};

// Widens with blanks up to width; longer text is kept whole, not cut.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// The name shown in the report: the file read, its tail when the path is
// longer than the 80 columns of the field.
std::string ShownName(const std::string& path) {
  return path.size() <= 80 ? path : path.substr(path.size() - 80);
}

// Returns the first match, so a file in the working directory hides one of the same name in dirs.
// The error_code overloads make a folder that cannot be examined count as a miss, and the search
// goes on.
std::string FindBuiltIn(const std::string& file, const std::vector<std::string>& dirs) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(file, ec)) return file;
  for (const std::string& dir : dirs) {
    const fs::path candidate = fs::path(dir) / file;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  std::string searched = "the working directory";
  const fs::path here = fs::current_path(ec);
  if (!ec) searched += " (" + here.string() + ")";
  for (const std::string& dir : dirs) searched += ", " + dir;
  throw Failure("built-in seed file '" + file + "' was not found; searched " + searched);
}

// Leaves the reader just past the header, where the samples start. A count of zero or less reads
// nothing.
void WriteHeaderLines(LineReader& seed, OutputFile& report, int32_t count) {
  static const Format kA = Format::Parse("(A80)");
  static const Format kEcho = Format::Parse("(/, 25X, \"*** \", A80)");
  for (int32_t i = 0; i < count; ++i) {
    std::string line;
    ReadFormatted(seed, kA, std::array<Target, 1>{TextTarget{&line, 80}},
                  "header line " + std::to_string(i + 1));
    const std::string shown = PrintableText(line);
    report.Write(kEcho, {std::string_view(shown)});
  }
}

// NPIA sets how many values are read and stored, so it must be final, and within the size of ACC,
// before this call.
void ReadSamples(LineReader& seed, const Format& format, TMDATA& tm) {
  ReadFormatted(seed, format, std::span<float>(tm.ACC.data(), static_cast<size_t>(tm.NPIA)),
                "the " + std::to_string(tm.NPIA) + " samples of the seed accelerogram");
}

void WriteSeedBlock(OutputFile& report, const MAINVARS& mv, const TMDATA& tm) {
  static const Format k = Format::Parse(
      "(/, /, 21X, \"*** INPUT ACCELERATION TIME HISTORY FILE : \", A80, /, /, 25X, "
      "\"FOR     MW = \", F5.3, \"  AND   R = \", F10.3, \" KM.\", /, /, 25X, "
      "\"WITH  NPIA = \", I5, \"  AND  DT = \", F10.3, \" SEC.\")");
  // The padded name needs a variable of its own because the report receives only a view of it.
  const std::string name = Padded(PrintableText(ShownName(mv.SEEDPATH)), 80);
  report.Write(k, {std::string_view(name), mv.MW, mv.R, tm.NPIA, tm.DT});
}

void WriteFrequencyRange(OutputFile& report, const MAINVARS& mv, const TMDATA& tm) {
  static const Format k = Format::Parse(
      "(/, 21X, \"*** FREQUENCY RANGE USED IN COMPUTING MODULUS :\", /, /, 25X, \"NF = \", I5, "
      "\"  ,  F1 = \", E15.7, \" HERTZ  AND  \", \"DF = \", E15.7, \" HERTZ\")");
  report.Write(k, {tm.NF, mv.F1, mv.DF});
}

void ReadBuiltInSeed(OutputFile& report, const std::vector<std::string>& dirs, MAINVARS& mv,
                     TMDATA& tm) {
  static const Format kLine = Format::Parse(
      "(/, /, 5X, \"*** KEY5 = \", I2, \" : SYNTHETIC ACCELERATION TIME\", \" HISTORY IS GENERATED "
      "BASED ON A BUILT-IN\", \" ACCELERATION TIME HISTORY\")");
  static const Format kSamples = Format::Parse("(5E15.7)");
  report.Write(kLine, {mv.KEY5});
  mv.SEEDFMT = Padded("(5E15.7)", 40);
  // The catalogue's F1 constants hold for this step only.
  tm.DT = 0.005f;
  const CatalogueEntry cell = PickCatalogueEntry(mv.MW, mv.R);
  mv.SEEDFILE = Padded(cell.file, 80);
  tm.NPIA = cell.NPIA;
  tm.NP2 = cell.NP2;
  tm.NPT = cell.NPT;
  tm.NPT2 = cell.NPT + 2;
  tm.NF = cell.NF;
  mv.F1 = cell.F1;
  mv.DF = cell.F1;
  // SEEDFILE keeps the bare catalogue name, while SEEDPATH holds the place where the file was
  // found; the report block and the opening use the latter.
  mv.SEEDPATH = FindBuiltIn(cell.file, dirs);
  LineReader seed = LineReader::Open(mv.SEEDPATH);
  WriteHeaderLines(seed, report, 10);
  ReadSamples(seed, kSamples, tm);
  WriteSeedBlock(report, mv, tm);
}

std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Both records are read before any check, so the reader stands on record 11 and the blank-name
// message subtracts 1 to point at record 10. The positive NPIA and DT enforced here are what the
// logarithm in TransformExponent and the divisions by DT in ReadNamedSeed rely on.
void ReadNamedSeedRecords(LineReader& deck, MAINVARS& mv, TMDATA& tm) {
  static const Format kName = Format::Parse("(A80)");
  static const Format kRecord = Format::Parse("(2I5, F10.3, A40)");
  ReadFormatted(deck, kName, std::array<Target, 1>{TextTarget{&mv.SEEDFILE, 80}},
                "deck record 10 (seed accelerogram file name)");
  ReadFormatted(deck, kRecord,
                std::array<Target, 4>{&tm.NPIA, &mv.NHEAD, &tm.DT, TextTarget{&mv.SEEDFMT, 40}},
                "deck record 11 (NPIA, header count, DT, format text)");
  const std::string where =
      " in line " + std::to_string(deck.line_number()) + " of " + deck.name() + " (deck record 11)";
  if (tm.NPIA <= 0) throw Failure("the number of seed points NPIA must be positive" + where);
  if (tm.DT <= 0.0f) throw Failure("the seed time step DT must be positive" + where);
  if (Trimmed(mv.SEEDFILE).empty()) {
    throw Failure("the seed accelerogram file name is blank in line " +
                  std::to_string(deck.line_number() - 1) + " of " + deck.name() +
                  " (deck record 10)");
  }
}

// Opens the seed file named in deck record 10; a failure to open it names
// the record as well as the file.
LineReader OpenNamedSeed(const LineReader& deck, const std::string& path) {
  try {
    return LineReader::Open(path);
  } catch (Failure& e) {
    e.AddContext("", " (the seed accelerogram file of deck record 10 in " + deck.name() + ")",
                 {path, 0, "deck record 10"});
    throw;
  }
}

Format ParseSeedFormat(const LineReader& deck, const std::string& text) {
  try {
    return Format::Parse(text);
  } catch (Failure& e) {
    e.AddContext("the seed format text '" + Trimmed(text) + "' in line " +
                     std::to_string(deck.line_number()) + " of " + deck.name() +
                     " (deck record 11) cannot be used: ",
                 "", {deck.name(), deck.line_number(), "deck record 11"});
    throw;
  }
}

void ReadNamedSeed(LineReader& deck, OutputFile& report, MAINVARS& mv, const FREQLIST& fl,
                   TMDATA& tm, SPDATA& sp) {
  static const Format kLine = Format::Parse(
      "(/, /, 5X, \"*** KEY5 = \", I2, \" : SYNTHETIC ACCELERATION TIME\", \" HISTORY IS GENERATED "
      "BASED ON THE INPUT\", \" ACCELERATION TIME HISTORY\")");
  static const Format kMaxt =
      Format::Parse("(/, 1X, \"*** WARNING \", I5, \"POINTS WERE INPUT.  MAXT = \", I5)");
  static const Format kCut =
      Format::Parse("(/, 1X, \"*** WARNING : ONLY THE FIRST \", I5, \" POINTS ARE USED\")");
  static const Format kNp2 = Format::Parse(
      "(/, 1X, \"*** WARNING : NP2 = \", I2, \" EXCEEDS 16; NPT IS LIMITED TO 65536 POINTS\")");
  report.Write(kLine, {mv.KEY5});
  ReadNamedSeedRecords(deck, mv, tm);
  mv.SEEDPATH = Trimmed(mv.SEEDFILE);
  // Written before the limit below is applied, so the report shows NPIA as the deck gave it.
  WriteSeedBlock(report, mv, tm);
  // A count equal to MAXT gets this warning alone; a larger one is also cut to MAXT, before
  // ReadSamples uses it.
  if (tm.NPIA >= MAXT) report.Write(kMaxt, {tm.NPIA, MAXT});
  if (tm.NPIA > MAXT) {
    tm.NPIA = MAXT;
    report.Write(kCut, {MAXT});
  }
  if (Trimmed(mv.SEEDFMT).empty()) mv.SEEDFMT = Padded("(8F9.6)", 40);
  const Format format = ParseSeedFormat(deck, mv.SEEDFMT);
  LineReader seed = OpenNamedSeed(deck, mv.SEEDPATH);
  WriteHeaderLines(seed, report, mv.NHEAD);
  ReadSamples(seed, format, tm);
  // Uses NPIA after the cut. For example, 4000 points at 0.005 s give NP2 = 13, NPT = 8192, NF =
  // 4097 and DF = 0.0244141 Hz.
  tm.NP2 = TransformExponent(tm.NPIA);
  if (tm.NP2 > 16) {
    report.Write(kNp2, {tm.NP2});
    tm.NP2 = 16;
  }
  tm.NPT = 1 << tm.NP2;
  tm.NPT2 = tm.NPT + 2;
  mv.DF = 1.0f / (static_cast<float>(tm.NPT) * tm.DT);
  // The message tells the cases apart by the sign test: an overflowed DF is infinite and still
  // above zero, so DT was too small; otherwise DT is called too large.
  if (!(mv.DF > 0.0f && std::isfinite(mv.DF))) {
    // A time step so small or so large that the frequency step overflows
    // or vanishes leaves no frequency grid.
    throw Failure("the seed time step DT = " + FormatE(tm.DT, 10, 4) + " s is too " +
                  (mv.DF > 0.0f ? "small" : "large") + ": the frequency step 1 / (NPT * DT) " +
                  (mv.DF > 0.0f ? "overflows" : "is zero") + ", in line " +
                  std::to_string(deck.line_number()) + " of " + deck.name() + " (deck record 11)");
  }
  mv.F1 = mv.DF;
  tm.NF = tm.NPT / 2 + 1;
  // This is 70 percent of the Nyquist frequency 0.5 / DT. A step of 0.01 s gives 35 Hz and keeps
  // the whole list; 0.02 s gives 17.5 Hz, and the list then ends before its first entry above
  // that.
  const float fcut = 0.5f / tm.DT * 0.7f;
  if (fcut < 34.0f) sp.NFREQ = FrequenciesBelowCut(fl.FREQ.data(), sp.NFREQ, tm.DT);
}

}  // namespace

// Bounds are exclusive, so MW = 6.5 falls in the band ending at 7.0, while R = 30 still counts as
// near.
CatalogueEntry PickCatalogueEntry(float MW, float R) {
  for (const CatalogueRow& row : kCatalogue) {
    if (MW < row.below || row.below == kNoBound) return R <= 30.0f ? row.near : row.far;
  }
  return kCatalogue.back().far;
}

// Rounding to nearest lowers the sum by at most 0.5, so the exponent stays at least 0.1 above
// log2(NPIA) and leaves some 7 percent of room or more. 3800 points give 12.49 and so 12 (4096
// points); 4096 points give 12.6 and so 13.
int32_t TransformExponent(int32_t NPIA) {
  const float x = std::log(static_cast<float>(NPIA)) / 0.6931472f + 0.6f;
  return static_cast<int32_t>(std::lround(x));
}

// The index of the first entry above the cut equals the number of entries before it. An entry
// equal to the cut is kept, and nothing after the first higher one is looked at, so the list is
// expected to ascend.
int32_t FrequenciesBelowCut(const float FREQ[], int32_t NFREQ, float DT) {
  const float fcut = 0.5f / DT * 0.7f;
  for (int32_t i = 0; i < NFREQ; ++i) {
    if (FREQ[i] > fcut) return i;
  }
  return NFREQ;
}

// The sizes agree with each other: 4096 = 2^12, 2049 = 4096 / 2 + 1, and 1 / (4096 * 0.01) =
// 0.0244141. They remain in force when KEY5 is 0. Call this before ReadSeed, which would otherwise
// have its values overwritten.
void SetSeedDefaults(MAINVARS& mv, TMDATA& tm, FREQLIST& fl, const SPDATA& sp) {
  mv.SEEDFMT = Padded("(8F9.6)", 40);
  tm.NP2 = 12;
  tm.NPT = 4096;
  tm.NPT2 = 4098;
  tm.DT = 0.01f;
  tm.NF = 2049;
  mv.F1 = 0.0244141f;
  mv.DF = 0.0244141f;
  for (int32_t i = 0; i < sp.NFREQ; ++i) fl.TSV[i] = 0.0f;
}

// Only a negative KEY5 takes records from the deck, which leaves the reader after record 11 for
// whatever is read next; the other cases do not move it.
void ReadSeed(LineReader& deck, OutputFile& report, const std::vector<std::string>& catalogue_dirs,
              MAINVARS& mv, const FREQLIST& fl, TMDATA& tm, SPDATA& sp) {
  static const Format kNone = Format::Parse(
      "(/, /, 5X, \"*** KEY5 AND KEY6 = 0 : NO SYNTHETIC ACCELERATION\", \" TIME HISTORY IS "
      "GENERATED\")");
  if (mv.KEY5 == 0) {
    report.Write(kNone, {});
    return;
  }
  if (mv.KEY5 > 0) {
    ReadBuiltInSeed(report, catalogue_dirs, mv, tm);
  } else {
    ReadNamedSeed(deck, report, mv, fl, tm, sp);
  }
  WriteFrequencyRange(report, mv, tm);
}

}  // namespace rvtmatch
