#include "run/program.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/large_block.h"
#include "output/csv.h"
#include "output/family.h"
#include "output/peer.h"
#include "output/plot.h"
#include "output/summary.h"
#include "output/summary_results.h"
#include "run/console.h"
#include "run/sequence.h"
#include "run/spectrum_command.h"

namespace rvtmatch {
namespace {

constexpr const char* kVersion = "rvtmatch 1.0.0";

constexpr const char* kUsage =
    "Usage: rvtmatch [DECK REPORT FREQS]\n"
    "\n"
    "Builds the Fourier spectrum of an earthquake scenario, estimates peak motions and the\n"
    "response spectrum by random-vibration theory, matches a design spectrum, and synthesises\n"
    "matched acceleration, velocity and displacement time histories.\n"
    "\n"
    "Without arguments the program asks for the three file names on the console:\n"
    "  INPUT  DATA FILE NAME           the input deck (must exist)\n"
    "  OUTPUT DATA FILE NAME           the report (created; must not exist yet)\n"
    "  INPUT FREQUENCY DATA FILE NAME  the frequency list (must exist)\n"
    "With three arguments it takes them in that order and asks nothing.\n"
    "\n"
    "Output data files are named from the deck's second title line and created new; an\n"
    "existing file is never overwritten. Built-in seed files are read from the working\n"
    "directory when present there, otherwise from the catalogue installed with the program.\n"
    "BASE is the base of the data file names (the deck's second title line up to its first\n"
    "blank); the files of the options are created new after the run, like the others.\n"
    "\n"
    "Options (in any position, with the three names or with the dialogue):\n"
    "  --plot             after the run, write BASE.svg: response spectra, Fourier\n"
    "                     amplitudes, the records written and the peaks of each pass\n"
    "  --csv              after the run, write BASE.spectra.csv and, with time histories,\n"
    "                     BASE.histories.csv\n"
    "  --summary          after the run, print a short summary on standard output\n"
    "  --baseline         records at rest at both ends: the acceleration record is baseline\n"
    "                     corrected in every time-domain pass (the match holds for the\n"
    "                     corrected record) and the velocity and displacement records are its\n"
    "                     integrals from rest (their normalising factors then do not apply)\n"
    "  --at2              after the run, write BASE.AT2 (acceleration, g) and, as KEY6 asks,\n"
    "                     BASE.VT2 (cm/s) and BASE.DT2 (cm) in the PEER NGA-West2 layout\n"
    "  --straightforward  use the plain single-threaded kernels (same digits, slower)\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n";

// Folders that may hold the built-in seed catalogue: beside the executable
// (build tree) and in the installed data folder.
std::vector<std::string> CatalogueDirs() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = exe.parent_path();
  return {(dir / "seeds").string(), (dir.parent_path() / "share" / "rvtmatch" / "seeds").string()};
}

struct CommandLine {
  std::vector<std::string> names;  // positional arguments
  bool help = false;
  bool version = false;
  bool straightforward = false;
  bool plot = false;
  bool csv = false;
  bool summary = false;
  bool baseline = false;
  bool at2 = false;
  std::string unknown;  // first unrecognised option
};

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--straightforward") {
      cl.straightforward = true;
    } else if (a == "--plot") {
      cl.plot = true;
    } else if (a == "--csv") {
      cl.csv = true;
    } else if (a == "--summary") {
      cl.summary = true;
    } else if (a == "--baseline") {
      cl.baseline = true;
    } else if (a == "--at2") {
      cl.at2 = true;
    } else if (a.size() > 1 && a[0] == '-') {
      if (cl.unknown.empty()) cl.unknown = a;
    } else {
      cl.names.push_back(a);
    }
  }
  return cl;
}

// Entries 3..NFREQ (the oscillators) of an array indexed like the list.
std::vector<float> Oscillators(const float* values, std::size_t size, int32_t NFREQ) {
  const std::size_t n = std::min(size, static_cast<std::size_t>(std::max(NFREQ, 0)));
  if (n <= 2) return {};
  return std::vector<float>(values + 2, values + n);
}

template <typename Array>
std::vector<float> Oscillators(const Array& values, int32_t NFREQ) {
  return Oscillators(values.data(), values.size(), NFREQ);
}

std::string TrimRight(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// What the outputs of the options show, from the blocks left by the run and
// the run's record (whose vectors are taken over).
RunResults ResultsOf(const RunContext& ctx, RunRecord& record) {
  const MAINVARS& mv = ctx.main;
  const int32_t n = ctx.spdata.NFREQ;
  RunResults r;
  r.title = TrimRight(mv.TITLE1);
  r.base = BaseName(mv.TITLE2);
  r.files = record.files;
  r.MW = mv.MW;
  r.R = mv.R;
  r.DSIGMA = mv.DSIGMA;
  r.DAMP = ctx.spdata.DAMP;
  r.synthesis = mv.KEY5 != 0;
  r.seed = r.synthesis ? mv.SEEDPATH : std::string();
  r.has_target = r.synthesis && mv.NITT != 0;
  r.kind = r.has_target && mv.NTARG <= 0 ? SpectrumKind::kSv : SpectrumKind::kSa;
  const bool sa = r.kind == SpectrumKind::kSa;
  r.freq = Oscillators(ctx.list.FREQ, n);
  r.period = Oscillators(ctx.spdata.PERIOD, n);
  if (r.has_target) r.target = Oscillators(ctx.list.TSV, n);
  r.rvt = Oscillators(sa ? record.rvt_rsa : record.rvt_rsv, n);
  if (r.synthesis) r.td = Oscillators(sa ? ctx.list.PAA : ctx.list.PRV, n);
  r.ratio = SpectralRatios(r.td, r.target);
  r.fas = Oscillators(ctx.list.FAS, n);
  r.model_fas = Oscillators(record.model_fas, n);
  r.passes = std::move(record.passes);
  r.bin_freq = std::move(record.bin_freq);
  r.modulus = std::move(record.final_modulus);
  r.DT = ctx.tmdata.DT;
  r.acc = std::move(record.acc);
  r.vel = std::move(record.vel);
  r.dis = std::move(record.dis);
  r.PKA = mv.PKA;
  r.PKV = mv.PKV;
  r.PKD = mv.PKD;
  r.baseline = record.baseline;
  r.baseline_change = record.correction.largest_change;
  r.rest_end_velocity = record.rest.end_velocity;
  r.rest_end_displacement = record.rest.end_displacement;
  return r;
}

// The files and the summary asked for by options, after the run: the CSV
// tables, the plot, then the summary (which lists them). Each file is
// created new; an existing one throws Failure and is left as it is.
void WriteOptionOutputs(const CommandLine& cl, RunResults& r) {
  if (cl.csv) {
    const std::string spectra = r.base + ".spectra.csv";
    WriteSpectraCsv(spectra, r);
    r.files.push_back(spectra);
    if (!r.acc.empty()) {
      const std::string histories = r.base + ".histories.csv";
      WriteHistoriesCsv(histories, r);
      r.files.push_back(histories);
    }
  }
  if (cl.at2 && !r.acc.empty()) {
    for (const PeerKind kind : {PeerKind::kAcceleration, PeerKind::kVelocity,
                                PeerKind::kDisplacement}) {
      const std::vector<float>& samples = kind == PeerKind::kAcceleration ? r.acc
                                          : kind == PeerKind::kVelocity   ? r.vel
                                                                          : r.dis;
      if (samples.empty()) continue;
      const std::string name = r.base + std::string(PeerExtension(kind));
      WritePeerRecord(name, kind, r.title, r.DT, samples);
      r.files.push_back(name);
    }
  }
  if (cl.plot) {
    const std::string plot = r.base + ".svg";
    WritePlot(plot, r);
    r.files.push_back(plot);
  }
  if (cl.summary) {
    std::fputs(SummaryText(r, MatchStatistics(r.freq, r.ratio)).c_str(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "spectrum") return SpectrumCommand(argc - 1, argv + 1);
  const CommandLine cl = ParseCommandLine(argc, argv);
  if (cl.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (cl.version) {
    std::puts(kVersion);
    return 0;
  }
  if (!cl.unknown.empty()) {
    std::fprintf(stderr, "rvtmatch: unknown option '%s'\n\n%s", cl.unknown.c_str(), kUsage);
    return 2;
  }
  const std::vector<std::string>& args = cl.names;
  try {
    RunFiles files;
    if (args.size() == 3) {
      files = {args[0], args[1], args[2]};
    } else if (args.empty()) {
      files = AskFileNames(stdin, stdout);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
    RunOptions options;
    options.catalogue_dirs = CatalogueDirs();
    if (cl.straightforward) options.path = KernelPath::kStraightforward;
    options.keep_record = cl.plot || cl.csv || cl.summary || cl.at2;
    options.baseline = cl.baseline;
    LargePtr<RunStorage> storage = MakeLarge<RunStorage>();
    options.work = &storage->work;
    RunRecord record;
    RunSequence(files, options, storage->ctx, &record);
    if (options.keep_record) {
      RunResults results = ResultsOf(storage->ctx, record);
      WriteOptionOutputs(cl, results);
    }
  } catch (const Failure& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch: internal error: %s\n", e.what());
    return 3;
  }
  return 0;
}

}  // namespace rvtmatch
