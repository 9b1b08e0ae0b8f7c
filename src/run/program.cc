#include "run/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "output/csv.h"
#include "output/family.h"
#include "output/peer.h"
#include "output/plot.h"
#include "output/summary.h"
#include "output/summary_results.h"
#include "run/console.h"
#include "run/option_files.h"
#include "run/overwrite.h"
#include "run/sequence.h"
#include "run/spectrum_command.h"
#include "textio/outfile.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

constexpr const char* kVersion = "rvtmatch 1.0.0";

constexpr const char* kUsage =
    "Usage: rvtmatch [OPTIONS] [DECK REPORT FREQS]\n"
    "       rvtmatch spectrum RECORD [RECORD2] [--dt S] [--units g|m/s2|cm/s2]\n"
    "                         [--damping P[,P...]] [--freqs FILE | --periods FILE]\n"
    "\n"
    "Builds the Fourier spectrum of an earthquake scenario, estimates peak motions and the\n"
    "response spectrum by random-vibration theory, matches a design spectrum, and synthesises\n"
    "matched acceleration, velocity and displacement time histories.\n"
    "\n"
    "Without file names the program asks for the three names on the console:\n"
    "  INPUT  DATA FILE NAME           the input deck (must exist)\n"
    "  OUTPUT DATA FILE NAME           the report (created; must not exist yet, and is\n"
    "                                  none of the inputs or the run's data file names)\n"
    "  INPUT FREQUENCY DATA FILE NAME  the frequency list (must exist)\n"
    "With three names it takes them in that order and asks nothing.\n"
    "\n"
    "Output data files are named from the deck's second title line and created new; an\n"
    "existing file is never overwritten unless --overwrite is given. Built-in seed files are\n"
    "read from the working directory when present there, otherwise from the catalogue\n"
    "installed with the program. BASE is the base of the data file names (the deck's second\n"
    "title line up to its first blank); the files of the options are written after the run.\n"
    "\n"
    "Options (in any position, with the three names or with the dialogue):\n"
    "  --plot             after the run, write BASE.svg: response spectra, Fourier\n"
    "                     amplitudes, the ratio to the target, the records written and the\n"
    "                     peaks of each pass (1200 x 1605 px; 1200 x 945 without records)\n"
    "  --csv              after the run, write BASE.spectra.csv and, with time histories,\n"
    "                     BASE.histories.csv\n"
    "  --summary          after the run, print a short summary on standard output\n"
    "  --baseline         records at rest at both ends: the acceleration record is baseline\n"
    "                     corrected in every time-domain pass (the match holds for the\n"
    "                     corrected record) and the velocity and displacement records are its\n"
    "                     integrals from rest (their normalising factors then do not apply)\n"
    "  --preserve-seed    matched records that keep the seed's build-up and duration: the\n"
    "                     time-domain passes start from the seed's own Fourier amplitudes and\n"
    "                     restore the seed's energy envelope between passes\n"
    "  --at2              after the run, write BASE.AT2 (acceleration, g) and, as KEY6 asks,\n"
    "                     BASE.VT2 (cm/s) and BASE.DT2 (cm) in the PEER NGA-West2 layout\n"
    "  --match-range TMIN,TMAX\n"
    "                     with --summary: check the match only at oscillator periods from\n"
    "                     TMIN to TMAX seconds (default: every listed oscillator)\n"
    "  --overwrite        replace the report, the data files and the files of the options of\n"
    "                     this run when they exist as regular files or links (never an input,\n"
    "                     a folder, a device, a FIFO or a socket); a run that fails keeps the\n"
    "                     previous report whole\n"
    "  --straightforward  use the plain single-threaded kernels (same digits, slower)\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Commands:\n"
    "  spectrum RECORD [RECORD2]\n"
    "                     response spectrum of one acceleration record, or RotD50 and RotD100\n"
    "                     of a pair of horizontal components, as CSV on standard output\n"
    "                     ('rvtmatch spectrum --help' shows its options)\n"
    "\n"
    "The input deck and the frequency list are described in docs/deck.md, the report and\n"
    "every file in docs/outputs.md (installed under share/doc/rvtmatch).\n";

// Text on the console, checked: a stream that cannot take it (a full disk,
// /dev/full) throws Failure naming it.
void PrintTo(std::FILE* stream, std::string_view text) {
  OutputFile console = OutputFile::Console(stream);
  console.WriteText(text);
  console.Close();
}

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
  bool overwrite = false;
  MatchWindow match;
  bool match_range = false;
  std::string error;  // what was wrong with the command line, in one line
  bool preserve_seed = false;
};

// "TMIN,TMAX": two periods in seconds, 0 < TMIN < TMAX.
bool ParsePeriodRange(const std::string& text, MatchWindow& window) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string lo = text.substr(0, comma), hi = text.substr(comma + 1);
  char* end = nullptr;
  const double tmin = std::strtod(lo.c_str(), &end);
  if (lo.empty() || *end != '\0') return false;
  const double tmax = std::strtod(hi.c_str(), &end);
  if (hi.empty() || *end != '\0') return false;
  if (!(tmin > 0.0 && tmin < tmax && std::isfinite(tmax))) return false;
  window.tmin_s = tmin;
  window.tmax_s = tmax;
  return true;
}

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  const auto fail = [&cl](const std::string& what) {
    if (cl.error.empty()) cl.error = what;
  };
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
    } else if (a == "--overwrite") {
      cl.overwrite = true;
    } else if (a == "--match-range" || a.starts_with("--match-range=")) {
      const bool joined = a.size() > 13;
      const std::string value = joined ? a.substr(14) : (i + 1 < argc ? argv[++i] : "");
      cl.match_range = true;
      if (!ParsePeriodRange(value, cl.match)) {
        fail("--match-range wants two periods in seconds, TMIN,TMAX with 0 < TMIN < TMAX; got '" +
             value + "'");
      }
    } else if (a == "--preserve-seed") {
      cl.preserve_seed = true;
    } else if (a.size() > 1 && a[0] == '-') {
      fail("unknown option '" + a + "'");
    } else {
      cl.names.push_back(a);
    }
  }
  if (cl.match_range && !cl.summary)
    fail("--match-range limits the match check of --summary; give --summary too");
  if (cl.names.size() != 0 && cl.names.size() != 3) {
    std::string given;
    for (const std::string& n : cl.names) given += " '" + n + "'";
    fail("expected the three file names DECK REPORT FREQS (or none, to be asked for them), got " +
         std::to_string(cl.names.size()) + ":" + given);
  }
  return cl;
}

}  // namespace

// The files and the summary asked for by options, after the run: the CSV
// tables, the plot, then the summary (which lists them). Each file is
// created new (or replaces its name with --overwrite, never an input); a
// failure names the files the run created.
void WriteOptionOutputs(const OptionOutputs& cl, const RunFiles& files, RunResults& r) {
  const Existing existing = cl.overwrite ? Existing::kReplace : Existing::kRefuse;
  const RunInput inputs[] = {{files.deck, "the input deck"},
                             {files.freq, "the frequency data file"},
                             {r.seed, "the seed accelerogram"}};
  const auto create = [&](const std::string& name, auto write) {
    if (cl.overwrite) RefuseToReplaceInput(name, inputs);
    write(name);
    r.files.push_back(name);
  };
  // The names as the run checked them before it began, from the results'
  // base and the records made.
  const int32_t KEY5 = r.acc.empty() ? 0 : 1;
  const int32_t KEY6 = (r.vel.empty() ? 0 : 1) + (r.dis.empty() ? 0 : 2);
  const OptionFileNames names = NameOptionFiles({cl.csv, cl.at2, cl.plot}, r.base, KEY5, KEY6);
  try {
    if (!names.spectra_csv.empty()) {
      create(names.spectra_csv,
             [&](const std::string& name) { WriteSpectraCsv(name, r, existing); });
    }
    if (!names.histories_csv.empty()) {
      create(names.histories_csv,
             [&](const std::string& name) { WriteHistoriesCsv(name, r, existing); });
    }
    const struct {
      const std::string& name;
      PeerKind kind;
      const std::vector<float>& samples;
    } records[] = {{names.AT2, PeerKind::kAcceleration, r.acc},
                   {names.VT2, PeerKind::kVelocity, r.vel},
                   {names.DT2, PeerKind::kDisplacement, r.dis}};
    for (const auto& record : records) {
      if (record.name.empty()) continue;
      create(record.name, [&](const std::string& name) {
        WritePeerRecord(name, record.kind, r.title, r.DT, record.samples, existing);
      });
    }
    if (!names.svg.empty()) {
      create(names.svg, [&](const std::string& name) { WritePlot(name, r, existing); });
    }
  } catch (const Failure& e) {
    std::string list;
    for (const std::string& f : r.files) list += (list.empty() ? "" : " ") + f;
    throw Failure(std::string(e.what()) + "; files created before the failure: " + list +
                  (cl.overwrite          ? ""
                   : cl.offers_overwrite ? "; remove them or rerun with --overwrite"
                                         : "; remove them and run again"));
  }
  if (cl.summary) {
    PrintTo(stdout, SummaryText(r, MatchStatistics(r.freq, r.ratio, cl.match), cl.match));
  }
}

namespace {

// The message of a failure, after whatever the run had buffered for the
// console. Returns the exit status.
int Report(std::string_view message, int status) {
  std::fflush(stdout);
  std::fprintf(stderr, "rvtmatch: %.*s\n", static_cast<int>(message.size()), message.data());
  return status;
}

}  // namespace

void EnsureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself: the lower ones are open by now.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

int ProgramMain(int argc, char** argv) {
  // A file size limit or a reader that has gone away then makes a write
  // fail with a message, instead of killing the run with its files unnamed.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  if (argc > 1 && std::string(argv[1]) == "spectrum") return SpectrumCommand(argc - 1, argv + 1);
  const CommandLine cl = ParseCommandLine(argc, argv);
  const std::vector<std::string>& args = cl.names;
  RunFiles files;
  try {
    if (cl.help) {
      PrintTo(stdout, kUsage);
      return 0;
    }
    if (cl.version) {
      PrintTo(stdout, std::string(kVersion) + "\n");
      return 0;
    }
    if (!cl.error.empty()) {
      PrintTo(stderr, "rvtmatch: " + PrintableText(cl.error) +
                          "\nTry 'rvtmatch --help' for the options and the file names.\n");
      return 2;
    }
    if (args.size() == 3) {
      files = {args[0], args[1], args[2]};
    } else {
      files = AskFileNames(stdin, stdout);
    }
    RunOptions options;
    options.catalogue_dirs = CatalogueDirs();
    if (cl.straightforward) options.path = KernelPath::kStraightforward;
    options.baseline = cl.baseline;
    options.overwrite = cl.overwrite;
    options.preserve_seed = cl.preserve_seed;
    options.option_files = {cl.csv, cl.at2, cl.plot};
    const bool keep_results = cl.plot || cl.csv || cl.summary || cl.at2;
    RunResults results;
    RunSequence(files, options, keep_results ? &results : nullptr);
    if (keep_results) {
      OptionOutputs asked;
      asked.csv = cl.csv;
      asked.at2 = cl.at2;
      asked.plot = cl.plot;
      asked.summary = cl.summary;
      asked.overwrite = cl.overwrite;
      asked.match = cl.match;
      WriteOptionOutputs(asked, files, results);
    }
  } catch (const Failure& e) {
    return Report(e.what(), 1);
  } catch (const std::bad_alloc&) {
    const std::string deck = files.deck.empty() ? "" : " of the deck '" + files.deck + "'";
    return Report("not enough memory for the run" + deck, 1);
  } catch (const std::exception& e) {
    return Report(std::string("internal error: ") + e.what(), 3);
  }
  return 0;
}

}  // namespace rvtmatch
