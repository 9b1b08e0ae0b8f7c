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
// file family and the filter record. Every input that reads through and
// makes a small run (a few frequencies, a short seed, at most one
// correcting pass in each stage) then runs whole, as the program runs it,
// with every output option: the report, the data files, the CSV tables,
// the plot and the summary. A built-in seed (KEY5 > 0) is read for one
// input in kBuiltInShare: its thousands of samples cost more than the rest
// of the input, and the records after it are reached as well through
// KEY5 < 0.
//
// Properties checked: the working folder holds exactly the files the run
// named (the report, the seed, the family it created), no data file name
// leads out of it, and the seed file is unchanged. A whole run writes no
// number that is not finite to any file or to the console, leaves no
// temporary file, and is never stopped by the last guard against such a
// number (NonFiniteOutput): a check of the stage where it first appears
// must stop the run first, with a message naming the stage.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "output/family.h"
#include "run/deck.h"
#include "run/derived.h"
#include "run/design.h"
#include "run/program.h"
#include "run/seed.h"
#include "run/sequence.h"
#include "run/stage_checks.h"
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
  if (!AcceptRefusal([&] {
        ReadFormatted(peek, a80, std::array<Target, 1>{TextTarget{&name, 80}});
      })) {
    return {};
  }
  name = TrimmedRight(name);
  if (name.find('/') != std::string::npos) {
    follow = false;
    return {};
  }
  // A name holding a NUL is refused by the run; the file system would take
  // only its first part. The report is being written under a temporary
  // name: a seed of its name could not have been there before the run.
  if (!in.has_seed || name.empty() || name.find('\0') != std::string::npos || fs::exists(name) ||
      name == kReport) {
    return {};
  }
  PutFile(name, in.seed);
  return name;
}

enum class Reached { kEnd, kOutsideFolder, kBuiltInSeed };

// The run's reading and echo steps, in the order of the run sequence, up to
// the end or to where the input is not followed further.
Reached ReadAndEcho(const Input& in, bool read_built_in, RunContext& ctx,
                    std::set<std::string>& made, std::string& seed) {
  MAINVARS& mv = ctx.main;
  LineReader freq = LineReader::FromText("freq.dat", in.freq);
  ReadFrequencyFile(freq, ctx.list, ctx.spdata);
  LineReader deck = LineReader::FromText("deck.dat", in.deck);
  OutputFile report = OutputFile::CreateNew(kReport, ExistingFile::kRefuse, Unfinished::kKeep);
  made.insert(kReport);
  ReadDeckHead(deck, mv, ctx.fadata);
  WriteFirstPage(report, mv, ctx.fadata);
  WriteKeyDescriptions(deck, report, mv, ctx.fadata, ctx.smdata, ctx.amdata);
  DeriveSourceAndPath(mv, ctx.fadata, ctx.spdata, ctx.pidata);
  CheckSourceAndPath(deck.name(), mv, ctx.fadata);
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
  if (mv.KEY5 != 0) CheckOscillatorsForSynthesis("freq.dat", mv, ctx.list, ctx.spdata, ctx.tmdata);
  if (mv.KEY5 == 0) {
    mv.NIT1 = 0;
    mv.NITT = 0;
  } else {
    ReadControls(deck, report, mv);
    if (mv.NITT != 0) ReadDesignSpectrum(deck, report, mv, ctx.list, ctx.spdata);
  }
  const FileFamily names = ComposeFamily(mv.TITLE2, mv.NIT1, mv.NITT);
  if (names.R.find_first_of("/\\") != std::string::npos) {
    Finding("a data file name leads out of the working folder: '" + names.R + "'");
  }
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
  if (ctx.spdata.NFREQ > kSmallNFREQ || mv.NIT1 > kSmallPasses || mv.NIT2 > kSmallPasses)
    return false;
  return mv.KEY5 == 0 || (mv.KEY5 < 0 && ctx.tmdata.NPT <= kSmallNPT);
}

// A number that is not finite as any writer would spell it (NaN, nan,
// -nan, Infinity, inf), as a word of its own.
bool HoldsNonFinite(const std::string& text) {
  static const std::regex kToken("(^|[^A-Za-z])[-+]?(nan|inf(inity)?)([^A-Za-z]|$)",
                                 std::regex::icase);
  return std::regex_search(text, kToken);
}

// Titles and seed header lines are echoed: an input that holds such a word
// itself is not held to the check of the files.
bool MentionsNonFinite(const Input& in) {
  return HoldsNonFinite(in.deck) || HoldsNonFinite(in.freq) || HoldsNonFinite(in.seed);
}

// A name of the program's temporaries: a final name, then ".partial-",
// this process's number and a count (a base name may hold ".partial-").
bool IsTemporary(const std::string& name) {
  static const std::regex kTemporary("\\.partial-" + std::to_string(::getpid()) + "-[0-9]+$");
  return std::regex_search(name, kTemporary);
}

// Runs the program with args, its console (standard output and error)
// captured in a file of the working folder; returns that text.
std::string RunProgramCapturingConsole(std::vector<std::string> args) {
  constexpr const char* kConsole = ".console";
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = ::dup(1);
  const int saved_err = ::dup(2);
  const int fd = ::open(kConsole, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || saved_out < 0 || saved_err < 0) Finding("cannot capture the console");
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  ::close(fd);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProgramMain(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  std::string text = GetFile(kConsole);
  fs::remove(kConsole);
  return text;
}

// The same input as files, run as the program runs it with every output
// option.
void RunWhole(const Input& in, const std::string& seed) {
  EnterScratchFolder();
  PutFile("deck.dat", in.deck);
  PutFile("freq.dat", in.freq);
  if (!seed.empty()) PutFile(seed, in.seed);
  const std::string console = RunProgramCapturingConsole(
      {"rvtmatch", "--plot", "--csv", "--summary", "deck.dat", kReport, "freq.dat"});
  // The program's own message starts a line; the titles it echoes never do.
  const std::string guard = "rvtmatch: a number that is not finite was to be written";
  if (console.rfind(guard, 0) == 0 || console.find("\n" + guard) != std::string::npos) {
    Finding("no stage check stopped a number that is not finite: " + console);
  }
  const bool check_numbers = !MentionsNonFinite(in);
  if (check_numbers && HoldsNonFinite(console)) {
    Finding("the console shows a number that is not finite: " + console);
  }
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name == "deck.dat" || name == "freq.dat" || name == seed) continue;
    if (IsTemporary(name)) Finding("a temporary was left: " + name);
    if (check_numbers && HoldsNonFinite(GetFile(name))) {
      Finding("a run wrote a non-finite number to " + name);
    }
  }
}

void Run(std::string_view text) {
  const Input in = SplitInput(text);
  const size_t hash = std::hash<std::string_view>{}(text);
  EnterScratchFolder();
  bool small = false;
  std::string seed;
  {
    ContextLease ctx;
    std::set<std::string> made;
    Reached reached = Reached::kEnd;
    const bool read = AcceptRefusal(
        [&] { reached = ReadAndEcho(in, hash % kBuiltInShare == 0, *ctx, made, seed); });
    if (reached == Reached::kOutsideFolder) return;
    CheckFolder(made);
    if (!seed.empty() && GetFile(seed) != in.seed)
      Finding("the seed file '" + seed + "' was changed");
    small = read && reached == Reached::kEnd && SmallRun(*ctx);
  }
  if (small) RunWhole(in, seed);
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
