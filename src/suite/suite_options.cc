#include "suite/suite_options.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "common/error.h"
#include "run/command_line.h"

namespace rvtmatch {

const char* const kSuiteUsage =
    "Usage: rvtmatch suite DECK FREQS SEED... [--pairs] [--code ec8|asce7-22]\n"
    "                      [--periods TLO,THI] [--scale-only] [--target TARGET] [--out FOLDER]\n"
    "                      [--jobs N] [--shard I/N] [OPTIONS]\n"
    "       rvtmatch suite --judge FOLDER [--code ec8|asce7-22] [--periods TLO,THI]\n"
    "                      [--target TARGET]\n"
    "\n"
    "Runs the deck once per seed (its own seed replaced), each run in FOLDER/NN-NAME/, several\n"
    "at a time, then compares the records written, by their double-precision response\n"
    "spectra at 100 periods per decade, with the target: FOLDER/suite.txt, suite.csv and\n"
    "suite.svg. With --code the suite is judged by the code's rule: exit status 0 when it\n"
    "holds, 3 when not (every file written), 1 when a run or the suite failed, 2 for a usage\n"
    "error.\n"
    "\n"
    "  SEED...            the seeds: PEER .AT2, time and acceleration, or, with a deck\n"
    "                     that names its seed, files in that seed's layout (record 11)\n"
    "  --pairs            the seeds two by two, the two horizontal components of one\n"
    "                     recording, each pair run with --pair in its own folder and\n"
    "                     judged by its RotD100\n"
    "  --code ec8         EN 1998-1 3.2.3.1.2 (4): at least 3 records, mean spectrum at least\n"
    "                     0.90 x target over the range, mean PGA at least the target's\n"
    "                     zero-period value; needs --periods (0.2 T1, 2 T1)\n"
    "  --code asce7-22    ASCE 7-22 16.2.3: pairs (--pairs), at least 11, mean RotD100 at\n"
    "                     least 1.10 x target over the range for matched records (each run\n"
    "                     aims at 1.12 x target), 0.90 with --scale-only\n"
    "  --periods TLO,THI  the period range of the rule, s (default: the listed oscillators)\n"
    "  --scale-only       no matching: each seed times one factor (least squares of ln ratio\n"
    "                     over the range, then the smallest common lift meeting the rule)\n"
    "  --target TARGET      the target instead of the deck's design points (see rvtmatch --help)\n"
    "  --out FOLDER       where the runs and the suite's files go, inside the working\n"
    "                     folder (default: suite)\n"
    "  --jobs N           runs at a time (default: the cores this process may use)\n"
    "  --shard I/N        only the I-th of N slices of the seeds, not judged (a job array);\n"
    "                     judge the folder after with --judge\n"
    "  --judge FOLDER     judge the finished runs of FOLDER\n"
    "  OPTIONS            run options, given to every run (rvtmatch --help)\n"
    "  -h, --help         show this help and exit\n";

namespace {

// The cores this process may run on (its affinity mask, which taskset and
// a batch system's cpuset narrow), else the machine's.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

[[noreturn]] void Usage(const std::string& message) { throw UsageError(message); }

bool Number(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool Integer(const std::string& text, int& value) {
  double v = 0.0;
  if (!Number(text, v) || v != std::floor(v) || v < 1 || v > 100000) return false;
  value = static_cast<int>(v);
  return true;
}

void ParsePeriods(const std::string& v, SuiteOptions& o) {
  const size_t comma = v.find(',');
  if (comma == std::string::npos || !Number(v.substr(0, comma), o.tlo) ||
      !Number(v.substr(comma + 1), o.thi) || !(o.tlo > 0.0 && o.tlo < o.thi)) {
    Usage("--periods wants TLO,THI in seconds with 0 < TLO < THI; got '" + v + "'");
  }
  o.periods = true;
}

void ParseShard(const std::string& v, SuiteOptions& o) {
  const size_t slash = v.find('/');
  if (slash == std::string::npos || !Integer(v.substr(0, slash), o.shard) ||
      !Integer(v.substr(slash + 1), o.shards) || o.shard > o.shards) {
    Usage("--shard wants I/N with 1 <= I <= N; got '" + v + "'");
  }
}

void ParseCode(const std::string& v, SuiteOptions& o) {
  if (v == "ec8") {
    o.code = SuiteCode::kEc8;
  } else if (v == "asce7-22") {
    o.code = SuiteCode::kAsce722;
  } else {
    Usage("--code is ec8 or asce7-22; got '" + v + "'");
  }
}

// A suite option at argv[i] (taking its value); false for any other word.
bool SuiteOption(int argc, char** argv, int& i, SuiteOptions& o) {
  const std::string a = argv[i];
  const size_t eq = a.find('=');
  const std::string name = a.substr(0, eq);
  const auto value = [&]() -> std::string {
    if (eq != std::string::npos) return a.substr(eq + 1);
    if (i + 1 >= argc) Usage(name + " wants a value");
    return argv[++i];
  };
  if (a == "--scale-only") return o.scale_only = true;
  if (a == "--pairs") return o.pairs = true;
  if (name == "--code") return ParseCode(value(), o), true;
  if (name == "--periods") return ParsePeriods(value(), o), true;
  if (name == "--out") return !(o.out = value()).empty() || (Usage("--out wants a folder"), true);
  if (name == "--jobs") {
    const std::string v = value();
    if (!Integer(v, o.jobs)) Usage("--jobs wants a positive count; got '" + v + "'");
    return true;
  }
  if (name == "--shard") return ParseShard(value(), o), true;
  if (name == "--judge")
    return !(o.judge = value()).empty() || (Usage("--judge wants a folder"), true);
  return false;
}

void CheckSuite(SuiteOptions& o, const std::vector<std::string>& names) {
  if (o.run.pair || o.run.rotd) {
    Usage("a suite gives each run its second component itself: give --pairs, not --pair or --rotd");
  }
  if (o.judge.empty() && o.code == SuiteCode::kAsce722 && !o.pairs) {
    Usage(
        "--code asce7-22 judges pairs of horizontal components by their RotD100: give --pairs "
        "and the seeds two by two");
  }
  if (o.code == SuiteCode::kEc8 && o.pairs) {
    Usage("--code ec8 judges single records; it takes no --pairs");
  }
  if (o.code != SuiteCode::kNone && !o.periods) {
    Usage("--code wants the period range of its rule, --periods TLO,THI (for ec8: 0.2 T1,2 T1)");
  }
  if (!o.judge.empty()) {
    if (!names.empty()) Usage("--judge FOLDER takes no deck, list or seeds");
    if (o.shards != 1) Usage("--judge judges a whole folder; it takes no --shard");
    return;
  }
  if (names.size() < 3) {
    Usage("a suite wants DECK FREQS and at least one SEED; got " + std::to_string(names.size()) +
          " names");
  }
  o.deck = names[0];
  o.freqs = names[1];
  o.seeds.assign(names.begin() + 2, names.end());
  if (o.pairs && o.seeds.size() % 2 != 0) {
    Usage("--pairs reads the seeds two by two; got " + std::to_string(o.seeds.size()) + " seeds");
  }
  if (o.jobs == 0) o.jobs = UsableCores();
}

}  // namespace

SuiteOptions ParseSuiteOptions(int argc, char** argv) {
  SuiteOptions o;
  std::vector<const char*> rest{"rvtmatch"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
      return o;
    }
    if (!SuiteOption(argc, argv, i, o)) rest.push_back(argv[i]);
  }
  const CommandLine cl = ParseOptionWords(static_cast<int>(rest.size()), rest.data());
  if (!cl.error.empty()) Usage(cl.error);
  if (cl.version) Usage("--version is the program's, not a suite's");
  o.run = cl.choices;
  CheckSuite(o, cl.names);
  return o;
}

}  // namespace rvtmatch
