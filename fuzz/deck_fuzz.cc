// A whole input deck with its frequency data file and, when the deck names
// one, its seed file.
//
// Input layout:
//   the deck, records 1 to 15
//   a line "@@FREQ", then the frequency data file (without it: 4 entries)
//   a line "@@SEED", then the seed file that deck record 10 names
//
// Every input goes through the run's reading and echo steps, from the
// frequency file to the computed output parameters: the deck records of
// every key branch, the seed, the controls, the design spectrum, the output
// file family and the filter record. Inputs that make a small run (a few
// frequencies, a short seed, at most one correcting pass in each stage)
// then run whole, numerical stages included: every valid-looking one, and
// one in kWholeRunShare of the others (a whole run costs more than all the
// reading steps together). A built-in seed (KEY5 > 0) is read for one input
// in kBuiltInShare: its thousands of samples cost more than the rest of the
// input, and the records after it are reached as well through KEY5 < 0.
//
// Properties checked: the working folder holds exactly the files the run
// named (the report, the seed, the family it created) and the seed file is
// unchanged. With RVTMATCH_FUZZ_NONFINITE=1 in the environment, a whole run
// of a valid-looking scenario (every value in the range an engineer would
// give, see LooksValid) must write no NaN or Infinity.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/blocks.h"
#include "output/family.h"
#include "run/deck.h"
#include "run/derived.h"
#include "run/design.h"
#include "run/seed.h"
#include "run/sequence.h"
#include "support.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch::fuzz {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kDefaultFreq = "     0.020\n     0.050\n     1.000\n    10.000\n";
constexpr const char* kReport = "report.txt";

// Limits of a run small enough to run whole on every such input.
constexpr int32_t kSmallNFREQ = 6;
constexpr int32_t kSmallPasses = 1;
constexpr int32_t kSmallNPT = 1024;
constexpr size_t kWholeRunShare = 16;
constexpr size_t kBuiltInShare = 8;

struct Input {
  std::string deck;
  std::string freq;
  std::string seed;
  bool has_seed = false;
};

Input SplitInput(std::string_view text) {
  Input in;
  const std::vector<std::string> at_freq = SplitAtMarkerLines(text, "@@FREQ");
  in.freq = std::string(kDefaultFreq);
  std::vector<std::string> at_seed = SplitAtMarkerLines(at_freq[0], "@@SEED");
  if (at_freq.size() > 1) {
    // "@@SEED" may stand in the frequency part, as the example inputs have it.
    at_seed = SplitAtMarkerLines(at_freq[1], "@@SEED");
    in.deck = at_freq[0];
    in.freq = at_seed[0];
  } else {
    in.deck = at_seed[0];
  }
  if (at_seed.size() > 1) {
    in.seed = at_seed[1];
    in.has_seed = true;
  }
  return in;
}

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Puts the seed file where deck record 10 (the next record of the deck)
// will look for it. A name with a folder in it is not followed: the fuzzer
// would write outside its working folder. Returns the name, empty when no
// file was put.
std::string PlaceSeedFile(const LineReader& deck, const Input& in, bool& follow) {
  follow = true;
  LineReader peek = LineReader::FromText(deck.name(), in.deck);
  std::string line;
  for (int64_t k = 0; k < deck.line_number(); ++k) peek.NextLine(line);
  std::string name;
  const Format a80 = Format::Parse("(A80)");
  if (!AcceptRefusal([&] { ReadFormatted(peek, a80, std::array<Target, 1>{TextTarget{&name, 80}}); })) {
    return {};
  }
  name = TrimmedRight(name);
  if (name.find('/') != std::string::npos) {
    follow = false;
    return {};
  }
  // A name holding a NUL is refused by the run; the file system would take
  // only its first part.
  if (!in.has_seed || name.empty() || name.find('\0') != std::string::npos || fs::exists(name)) {
    return {};
  }
  PutFile(name, in.seed);
  return name;
}

enum class Reached { kEnd, kOutsideFolder, kBuiltInSeed };

// The run's reading and echo steps, in the order of the run sequence, up to
// the end or to where the input is not followed further.
Reached ReadAndEcho(const Input& in, bool read_built_in, RunContext& ctx, std::set<std::string>& made,
                    std::string& seed) {
  MAINVARS& mv = ctx.main;
  LineReader freq = LineReader::FromText("freq.dat", in.freq);
  ReadFrequencyFile(freq, ctx.list, ctx.spdata);
  LineReader deck = LineReader::FromText("deck.dat", in.deck);
  OutputFile report = OutputFile::CreateNew(kReport);
  made.insert(kReport);
  ReadDeckHead(deck, mv, ctx.fadata);
  WriteFirstPage(report, mv, ctx.fadata);
  WriteKeyDescriptions(deck, report, mv, ctx.fadata, ctx.smdata, ctx.amdata);
  DeriveSourceAndPath(mv, ctx.fadata, ctx.spdata, ctx.pidata);
  WriteDerivedLines(report, mv);
  SetSeedDefaults(mv, ctx.tmdata, ctx.list, ctx.spdata);
  if (mv.KEY5 > 0 && !read_built_in) return Reached::kBuiltInSeed;
  if (mv.KEY5 < 0) {
    bool follow = true;
    seed = PlaceSeedFile(deck, in, follow);
    if (!follow) return Reached::kOutsideFolder;
    if (!seed.empty()) made.insert(seed);
  }
  ReadSeed(deck, report, {SeedCatalogueDir()}, mv, ctx.list, ctx.tmdata, ctx.spdata);
  if (mv.KEY5 == 0) {
    mv.NIT1 = 0;
    mv.NITT = 0;
  } else {
    ReadControls(deck, report, mv);
    if (mv.NITT != 0) ReadDesignSpectrum(deck, report, mv, ctx.list, ctx.spdata);
  }
  const FileFamily names = ComposeFamily(mv.TITLE2, mv.NIT1, mv.NITT);
  if (names.R.find('/') != std::string::npos) return Reached::kOutsideFolder;
  // The family is created name by name; each one made is expected on disk
  // even when a later one fails.
  for (const std::string* name : {&names.R, &names.S, &names.A, &names.V, &names.D}) {
    if (!fs::exists(*name)) made.insert(*name);
  }
  FamilyFiles family;
  CreateFamily(report, mv.KEY5, mv.KEY6, names, family);
  if (mv.KEY5 != 0) ReadFilterParameters(deck, report, mv);
  WriteComputedParameters(report, mv, ctx.fadata);
  FinishSourceAndPath(mv, ctx.fadata, ctx.pidata);
  return Reached::kEnd;
}

// Every file in the working folder was named by the run.
void CheckFolder(const std::set<std::string>& made) {
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (made.count(name) == 0) Finding("the run made a file it did not name: '" + name + "'");
  }
}

bool SmallRun(const RunContext& ctx) {
  const MAINVARS& mv = ctx.main;
  if (ctx.spdata.NFREQ > kSmallNFREQ || mv.NIT1 > kSmallPasses || mv.NIT2 > kSmallPasses) return false;
  return mv.KEY5 == 0 || (mv.KEY5 < 0 && ctx.tmdata.NPT <= kSmallNPT);
}

bool MentionsNonFinite(const Input& in) {
  std::string all = in.deck + in.freq + in.seed;
  for (char& c : all) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return all.find("nan") != std::string::npos || all.find("inf") != std::string::npos;
}

bool Within(float x, float low, float high) { return x >= low && x <= high; }

bool Ascending(const float* x, int32_t n, float low, float high) {
  for (int32_t i = 0; i < n; ++i) {
    if (!Within(x[i], low, high) || (i > 0 && x[i] <= x[i - 1])) return false;
  }
  return true;
}

// Known and reported, not yet fixed: the soil-layer transfer function
// squares |cos(kz)|, which overflows single precision once the layer's
// attenuation exponent 2 pi f SOILDAMP z / SOILSV passes about 44, and
// writes NaN where the motion is asked for deep in a thick soft layer
// (fuzz/regressions/deck/nonfinite_deep_soil_layer: 300 m of 300 m/s soil
// at 5 %, depth 300 m). The fine grid reaches 150 Hz.
bool SoilAmplificationOverflows(const SMDATA& sm) {
  return 6.2831855f * 150.0f * sm.SOILDAMP * sm.SOILDEPTH / sm.SOILSV > 40.0f;
}

// A scenario an engineer could give: every deck value in its physical
// range, oscillator frequencies and design points ascending and positive.
// Only such runs are held to writing finite numbers everywhere.
bool LooksValid(const RunContext& ctx) {
  const MAINVARS& mv = ctx.main;
  const FADATA& fa = ctx.fadata;
  const SMDATA& sm = ctx.smdata;
  bool ok = Within(mv.DSIGMA, 1.0f, 1000.0f) && Within(mv.RHO, 1.5f, 3.5f) &&
            Within(mv.REPI, 0.0f, 1000.0f) && Within(mv.DEPTH, 1.0f, 100.0f) &&
            Within(mv.BETA, 2.0f, 5.0f) && Within(fa.Q, 20.0f, 5000.0f) && Within(fa.FQ, 0.1f, 10.0f) &&
            Within(fa.ETA, 0.0f, 1.0f) && Within(mv.MW, 3.0f, 9.0f) && Within(mv.DAMPPCT, 0.5f, 20.0f) &&
            Within(fa.FMAX, 0.0f, 100.0f) && mv.NFMAX >= 0 && mv.NFMAX <= 16 &&
            Within(fa.KAPPA, 0.0f, 0.1f) && ctx.spdata.NFREQ >= 3 &&
            Ascending(ctx.list.FREQ.data() + 2, ctx.spdata.NFREQ - 2, 0.05f, 100.0f);
  if (fa.KEY1 != 0) {
    ok = ok && Within(mv.SOILRHO, 1.2f, 3.0f) && Within(sm.SOILSV, 50.0f, 3000.0f) &&
         Within(mv.SOILDAMPPCT, 0.5f, 20.0f) && Within(sm.SOILTHICK, 1.0f, 1000.0f) &&
         Within(sm.SOILDEPTH, 0.0f, sm.SOILTHICK) && Within(mv.ROCKRHO, 1.5f, 3.5f) &&
         Within(mv.ROCKSV, 300.0f, 5000.0f) && !SoilAmplificationOverflows(sm);
  }
  if (fa.KEY2 != 0) {
    const AMDATA& am = ctx.amdata;
    ok = ok && am.NAMP >= 1 && Ascending(am.AMPF.data(), am.NAMP, 0.01f, 200.0f);
    for (int32_t i = 0; i < am.NAMP; ++i) ok = ok && Within(am.AMPA[i], 0.1f, 20.0f);
  }
  if (mv.KEY5 != 0) {
    ok = ok && Within(ctx.tmdata.DT, 0.001f, 0.05f) && Within(mv.FACTA, -1.0f, 5.0f) &&
         Within(mv.FACTV, -1.0f, 500.0f) && Within(mv.FACTD, -1.0f, 500.0f);
    // A filter of order 0 is no filter: its corner frequency is not used.
    for (const auto& [fc, order] : {std::pair{mv.FC1, mv.NF1}, std::pair{mv.FC2, mv.NF2}}) {
      ok = ok && order >= -8 && order <= 8 && (order == 0 || Within(std::abs(fc), 0.01f, 50.0f));
    }
  }
  if (mv.NITT != 0) {
    const int32_t count = mv.NTARG > 0 ? mv.NTARG : -mv.NTARG;
    ok = ok && Ascending(mv.TFREQ.data(), count, 0.01f, 200.0f);
    for (int32_t j = 0; j < count; ++j) ok = ok && Within(mv.TVAL[j], 0.0001f, 500.0f);
  }
  return ok;
}

// The same input as files, run from the first step to the closing banner.
void RunWhole(const Input& in, const std::string& seed, bool valid) {
  EnterScratchFolder();
  PutFile("deck.dat", in.deck);
  PutFile("freq.dat", in.freq);
  if (!seed.empty()) PutFile(seed, in.seed);
  RunOptions options;
  options.catalogue_dirs = {SeedCatalogueDir()};
  ContextLease ctx;
  const bool ran = AcceptRefusal([&] { RunSequence({"deck.dat", kReport, "freq.dat"}, options, *ctx); });
  const char* check = std::getenv("RVTMATCH_FUZZ_NONFINITE");
  if (!ran || !valid || check == nullptr || std::string(check) != "1" || MentionsNonFinite(in)) return;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name == "deck.dat" || name == "freq.dat" || name == seed) continue;
    const std::string text = GetFile(name);
    if (text.find("NaN") != std::string::npos || text.find("Inf") != std::string::npos) {
      Finding("a run wrote a non-finite number to " + name);
    }
  }
}

void Run(std::string_view text) {
  const Input in = SplitInput(text);
  const size_t hash = std::hash<std::string_view>{}(text);
  EnterScratchFolder();
  bool small = false;
  bool valid = false;
  std::string seed;
  {
    ContextLease ctx;
    std::set<std::string> made;
    Reached reached = Reached::kEnd;
    const bool read =
        AcceptRefusal([&] { reached = ReadAndEcho(in, hash % kBuiltInShare == 0, *ctx, made, seed); });
    if (reached == Reached::kOutsideFolder) return;
    CheckFolder(made);
    if (!seed.empty() && GetFile(seed) != in.seed) Finding("the seed file '" + seed + "' was changed");
    small = read && reached == Reached::kEnd && SmallRun(*ctx);
    valid = small && LooksValid(*ctx);
  }
  if (valid || (small && hash % kWholeRunShare == 0)) RunWhole(in, seed, valid);
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
