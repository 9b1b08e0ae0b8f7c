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
#include "output/check_text.h"
#include "output/csv.h"
#include "output/family.h"
#include "output/peer.h"
#include "output/plot.h"
#include "output/summary.h"
#include "output/summary_results.h"
#include "run/command_line.h"
#include "run/console.h"
#include "run/option_files.h"
#include "run/overwrite.h"
#include "run/sequence.h"
#include "textio/outfile.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

// The version is the project's (CMakeLists.txt), the one the package metadata reads.
constexpr const char* kVersion = "rvtmatch " RVTMATCH_VERSION;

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
  // Without a readable link the list is empty and the run goes on; no message is given here.
  if (ec) return {};
  const fs::path dir = exe.parent_path();
  // For an executable /usr/bin/rvtmatch these are /usr/bin/seeds and /usr/share/rvtmatch/seeds.
  // Whether the folders exist is not checked here.
  return {(dir / "seeds").string(), (dir.parent_path() / "share" / "rvtmatch" / "seeds").string()};
}

}  // namespace

void WriteOptionOutputs(const RunRequest& request, RunResults& r) {
  const RunChoices& cl = request.choices;
  const RunFiles& files = request.files;
  const Existing existing = cl.overwrite ? Existing::kReplace : Existing::kRefuse;
  const RunInput inputs[] = {{files.deck, "the input deck"},
                             {files.freq, "the frequency data file"},
                             {r.seed, "the seed accelerogram"},
                             {r.seed2, "the second component of the pair"}};
  const auto create = [&](const std::string& name, auto write) {
    if (name.empty()) return;
    if (cl.overwrite) RefuseToReplaceInput(name, inputs);
    write(name);
    r.files.push_back(name);
  };
  // The names as the run checked them before it began, from the results'
  // base and the records made.
  const int32_t KEY5 = r.acc.empty() ? 0 : 1;
  const int32_t KEY6 = (r.vel.empty() ? 0 : 1) + (r.dis.empty() ? 0 : 2);
  const OptionFileNames names = NameOptionFiles(OptionFilesOf(cl), r.base, KEY5, KEY6);
  try {
    create(names.spectra_csv, [&](const std::string& name) { WriteSpectraCsv(name, r, existing); });
    create(names.histories_csv,
           [&](const std::string& name) { WriteHistoriesCsv(name, r, existing); });
    create(names.check_csv,
           [&](const std::string& name) { WriteCheckCsv(name, r.check, existing); });
    const struct {
      const std::string& name;
      HistoryKind kind;
      const std::vector<float>& samples;
    } records[] = {{names.AT2, HistoryKind::kAcceleration, r.acc},
                   {names.VT2, HistoryKind::kVelocity, r.vel},
                   {names.DT2, HistoryKind::kDisplacement, r.dis}};
    for (const auto& record : records) {
      create(record.name, [&](const std::string& name) {
        WritePeerRecord(name, record.kind, r.title, r.DT, record.samples, existing);
      });
      // A pair's second component under the base followed by "_2".
      const std::vector<float>& second = record.kind == HistoryKind::kAcceleration ? r.acc2
                                         : record.kind == HistoryKind::kVelocity   ? r.vel2
                                                                                   : r.dis2;
      if (r.pair && !record.name.empty() && !second.empty()) {
        create(r.base + "_2" + std::string(PeerExtension(record.kind)),
               [&](const std::string& name) {
                 WritePeerRecord(name, record.kind, r.title, r.DT, second, existing);
               });
      }
    }
    create(names.svg, [&](const std::string& name) { WritePlot(name, r, existing); });
  } catch (Failure& e) {
    std::string list;
    for (const std::string& f : r.files) list += (list.empty() ? "" : " ") + f;
    e.AddContext("", "; files created before the failure: " + list +
                         (cl.overwrite ? ""
                                       : "; remove them or rerun with " +
                                             std::string(request.overwrite_spelling)));
    throw;
  }
}

void RunRequested(const RunRequest& request, RunOutcome& outcome) {
  const RunChoices& asked = request.choices;
  const bool keep = request.for_caller || asked.plot || asked.csv || asked.summary || asked.at2;
  RunResults& r = outcome.results;
  outcome.verdict = RunSequence(request, keep ? &r : nullptr);
  if (keep) {
    WriteOptionOutputs(request, r);
    if (request.for_caller || asked.summary) {
      outcome.summary = SummaryText(r, MatchStatistics(r.freq, r.ratio, asked.match), asked.match);
    }
  }
  if (request.for_caller) return;
  if (asked.summary) PrintTo(stdout, outcome.summary);
  if (outcome.verdict.asked) PrintTo(stderr, "rvtmatch: " + CheckConsoleText(outcome.verdict));
}

namespace {

// The message of a failure, after whatever the run had buffered for the
// console. Returns the exit status.
int Report(std::string_view message, int status) {
  std::fflush(stdout);
  const std::string shown = ConsoleText(message);
  std::fprintf(stderr, "rvtmatch: %s\n", shown.c_str());
  return status;
}

}  // namespace

// Opens /dev/null in place of each standard stream that is closed at the start. Otherwise the next
// file opened would get number 0, 1 or 2, and console text could end up inside it. Going upwards
// from 0 matters, since open hands out the lowest free number.
void EnsureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means that the number is closed; on success or another error the stream is left
    // as it is.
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
  const CommandLine cl = ParseCommandLine(argc, argv);
  const std::vector<std::string>& args = cl.names;
  RunRequest request;
  request.choices = cl.choices;
  const RunFiles& files = request.files;
  RunOutcome outcome;
  try {
    if (cl.help) {
      PrintTo(stdout, UsageText());
      return 0;
    }
    if (cl.version) {
      PrintTo(stdout, std::string(kVersion) + "\n");
      return 0;
    }
    if (!cl.error.empty()) {
      PrintTo(stderr, "rvtmatch: " + ConsoleText(cl.error) +
                          "\nTry 'rvtmatch --help' for the options and the file names.\n");
      return 2;
    }
    if (args.size() == 3) {
      request.files = {args[0], args[1], args[2]};
    } else {
      request.files = AskFileNames(stdin, stdout);
    }
    request.catalogue_dirs = CatalogueDirs();
    RunRequested(request, outcome);
  } catch (const ArgumentError& e) {
    return Report(e.what(), 2);
  } catch (const Failure& e) {
    return Report(e.what(), 1);
  } catch (const std::bad_alloc&) {
    const std::string deck = files.deck.empty() ? "" : " of the deck '" + files.deck + "'";
    return Report(OutOfMemory("for the run" + deck).what(), 1);
  } catch (const std::exception& e) {
    return Report(std::string("internal error: ") + e.what(), 1);
  }
  return outcome.verdict.asked && !outcome.verdict.passed ? 3 : 0;
}

}  // namespace rvtmatch
