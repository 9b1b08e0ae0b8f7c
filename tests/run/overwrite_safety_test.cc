// What a run may replace and what it leaves: --overwrite replaces only
// regular files (or links, never followed) that are the run's own outputs;
// every output name is checked before the run; a refused or failed run keeps
// a previous complete report whole; concurrent runs of one base never claim
// each other's files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kHead =
    "M6.0 TEST SCENARIO\n"
    "T1\n"
    "100.0 2.7 18.0 10.0 3.5\n"
    "150.0 1.0 0.6 6.0\n"
    "5.0 15.0 4 0.03\n";

// Without synthesis: the family is T1.R00 alone.
std::string NoSynthesisDeck() { return std::string(kHead) + "0 0 0 0 0 0\n"; }

// Synthesis from the seed s.dat (128 samples at 0.01 s), KEY6 = 3: T1.R00,
// T1.S00, T1.A00, T1.V00, T1.D00. `filter` is deck record 15.
std::string SeedDeck(const std::string& filter = "0.0 0 0.0 0") {
  return std::string(kHead) + "0 0 0 0 -1 3\ns.dat\n  128    1     0.010(8F9.6)\n0.0 0.0 0.0\n" +
         "0 0\n" + filter + "\n";
}

std::string Seed() {
  std::string text = "SEED OF 128 SAMPLES\n";
  for (int i = 0; i < 16; ++i) {
    text += " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n";
  }
  return text;
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] != '.') names.insert(name);
  }
  return names;
}

void ExpectNoTemporaries(const fs::path& dir) {
  for (const std::string& name : Names(dir)) EXPECT_THAT(name, Not(HasSubstr(".partial-")));
}

// A folder with the inputs and a previous complete run (report.txt and its
// family), as a user has it before rerunning.
class UsedFolder {
 public:
  explicit UsedFolder(const std::string& label, bool synthesis) : dir_(label) {
    Put("deck.dat", synthesis ? SeedDeck() : NoSynthesisDeck());
    Put("freq.dat", kFourFrequencies);
    Put("s.dat", Seed());
    const RunResult r = RunProgram(dir_.path(), {"deck.dat", "report.txt", "freq.dat"});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // Takes note of every regular file (links are not followed).
  void Snapshot() {
    before_.clear();
    for (const std::string& name : Names(dir_.path())) {
      if (fs::is_regular_file(fs::symlink_status(Path(name)))) before_[name] = Get(name);
    }
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }
  const fs::path& dir() const { return dir_.path(); }
  void Put(const std::string& name, const std::string& text) const { WriteFile(Path(name), text); }
  std::string Get(const std::string& name) const { return ReadFile(Path(name)); }
  // Every regular file noted by Snapshot() is as it was.
  void ExpectUnchanged() const {
    for (const auto& [name, text] : before_) EXPECT_EQ(Get(name), text) << name << " changed";
    ExpectNoTemporaries(dir());
  }

 private:
  ScratchDir dir_;
  std::map<std::string, std::string> before_;
};

bool MakeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (fd < 0 || p.size() >= sizeof addr.sun_path) return false;
  p.copy(addr.sun_path, p.size());
  const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return made;
}

// One refused run: what is put in the folder first, the command line, the
// message. The refusal comes before the run: the previous report and every
// input stay as they were, and whatever bore an output name still does.
struct Refusal {
  const char* name;
  bool synthesis;
  std::function<bool(const UsedFolder&)> setup;  // false: not possible here (skip)
  std::vector<std::string> args;
  std::string message;
};

class RefusedRun : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedRun, KeepsThePreviousReportAndEveryInputAndLeavesNoTemporary) {
  const Refusal& c = GetParam();
  UsedFolder folder(c.name, c.synthesis);
  if (!c.setup(folder)) GTEST_SKIP() << "this system does not allow the setup";
  folder.Snapshot();
  const std::set<std::string> names = Names(folder.dir());
  const RunResult r = RunProgram(folder.dir(), c.args);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr(c.message));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  folder.ExpectUnchanged();
  EXPECT_EQ(Names(folder.dir()), names) << "no file is added or removed";
}

const auto kNothing = [](const UsedFolder&) { return true; };

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRun,
    ::testing::Values(
        Refusal{"report_is_a_fifo",
                false,
                [](const UsedFolder& f) { return ::mkfifo(f.Path("pipe").c_str(), 0644) == 0; },
                {"--overwrite", "deck.dat", "pipe", "freq.dat"},
                "--overwrite does not replace 'pipe': it is a FIFO, not a report"},
        Refusal{"report_is_a_device",
                false,
                [](const UsedFolder& f) {
                  return ::mknod(f.Path("null.dev").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                },
                {"--overwrite", "deck.dat", "null.dev", "freq.dat"},
                "--overwrite does not replace 'null.dev': it is a device, not a report"},
        Refusal{"report_is_a_socket",
                false,
                [](const UsedFolder& f) { return MakeSocket(f.Path("sock")); },
                {"--overwrite", "deck.dat", "sock", "freq.dat"},
                "--overwrite does not replace 'sock': it is a socket, not a report"},
        // A seed or a data file does not begin like a report: that is
        // found first, before the deck is read.
        Refusal{"report_is_the_seed",
                true,
                kNothing,
                {"--overwrite", "deck.dat", "s.dat", "freq.dat"},
                "--overwrite does not replace 's.dat': it does not begin like a report"},
        // A seed that does begin like one is recognised once the deck names it.
        Refusal{"report_is_a_seed_that_begins_like_a_report",
                true,
                [](const UsedFolder& f) {
                  f.Put("s.dat", "1\n" + Seed().substr(Seed().find('\n') + 1));
                  return true;
                },
                {"--overwrite", "deck.dat", "s.dat", "freq.dat"},
                "the report 's.dat' is the seed accelerogram 's.dat', which is never replaced"},
        Refusal{"report_is_a_data_file",
                true,
                kNothing,
                {"--overwrite", "deck.dat", "T1.A00", "freq.dat"},
                "--overwrite does not replace 'T1.A00': it does not begin like a report"},
        Refusal{"report_is_a_data_file_without_overwrite",
                false,
                [](const UsedFolder& f) {
                  fs::remove(f.Path("T1.R00"));
                  return true;
                },
                {"deck.dat", "T1.R00", "freq.dat"},
                "the report 'T1.R00' bears the name of the run's random-vibration data file"},
        Refusal{"report_is_a_file_of_an_option",
                true,
                kNothing,
                {"--overwrite", "--at2", "deck.dat", "T1.VT2", "freq.dat"},
                "the report 'T1.VT2' bears the name of the run's file of an option 'T1.VT2'"},
        Refusal{"data_file_is_a_link_to_the_deck",
                true,
                [](const UsedFolder& f) {
                  fs::remove(f.Path("T1.S00"));
                  fs::create_symlink("deck.dat", f.Path("T1.S00"));
                  return true;
                },
                {"--overwrite", "deck.dat", "report.txt", "freq.dat"},
                "--overwrite does not replace 'T1.S00': it is the input deck 'deck.dat'"},
        Refusal{"data_file_is_a_fifo",
                true,
                [](const UsedFolder& f) {
                  fs::remove(f.Path("T1.V00"));
                  return ::mkfifo(f.Path("T1.V00").c_str(), 0644) == 0;
                },
                {"--overwrite", "deck.dat", "report.txt", "freq.dat"},
                "--overwrite does not replace 'T1.V00': it is a FIFO, not a file of this run"},
        Refusal{"file_of_an_option_exists",
                true,
                [](const UsedFolder& f) {
                  f.Put("T1.svg", "my drawing\n");
                  fs::rename(f.Path("report.txt"), f.Path("old-report.txt"));
                  return true;
                },
                {"--plot", "deck.dat", "report.txt", "freq.dat"},
                "output file 'T1.R00' already exists (the run's random-vibration data file); "
                "remove it or rerun with --overwrite"},
        Refusal{"file_of_an_option_is_the_deck",
                true,
                [](const UsedFolder& f) {
                  fs::create_hard_link(f.Path("deck.dat"), f.Path("T1.spectra.csv"));
                  return true;
                },
                {"--overwrite", "--csv", "deck.dat", "report.txt", "freq.dat"},
                "--overwrite does not replace 'T1.spectra.csv': it is the input deck"},
        Refusal{"empty_report_name",
                false,
                kNothing,
                {"deck.dat", "", "freq.dat"},
                "rvtmatch: the report (output data file) name is empty"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(OverwriteSafety, ARunThatFailsKeepsThePreviousReportWhole) {
  UsedFolder folder("failed_rerun", true);
  // The filter order 40 is refused at the last record, after the family's
  // names were checked and the report written up to it.
  folder.Put("deck.dat", SeedDeck("0.0 40 0.0 0"));
  folder.Snapshot();
  const RunResult r =
      RunProgram(folder.dir(), {"--overwrite", "deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("the largest order is 20 in line 11 of deck.dat (deck record 15); "
                               "the report 'report.txt' on disk is kept as it was; no file was "
                               "created\n"));
  folder.ExpectUnchanged();
}

TEST(OverwriteSafety, ALinkAtAnOutputNameIsReplacedNotFollowed) {
  UsedFolder folder("link_replaced", false);
  folder.Put("elsewhere.txt", "not the run's\n");
  const std::string rvt = folder.Get("T1.R00");
  fs::remove(folder.Path("T1.R00"));
  fs::create_symlink("elsewhere.txt", folder.Path("T1.R00"));
  fs::create_symlink("missing.txt", folder.Path("report.txt.link"));
  const RunResult r =
      RunProgram(folder.dir(), {"--overwrite", "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::is_symlink(folder.Path("T1.R00")));
  EXPECT_EQ(folder.Get("T1.R00"), rvt);
  EXPECT_EQ(folder.Get("elsewhere.txt"), "not the run's\n");
  const RunResult dangling =
      RunProgram(folder.dir(), {"--overwrite", "deck.dat", "report.txt.link", "freq.dat"});
  ASSERT_EQ(dangling.status, 0) << dangling.err;
  EXPECT_FALSE(fs::is_symlink(folder.Path("report.txt.link")));
  EXPECT_FALSE(fs::exists(folder.Path("missing.txt"))) << "the link is not followed";
}

// Runs of one deck started together in one folder, each with its report:
// every data file is claimed by at most one of them, each claim in a
// failure message is a file that run wrote, and no temporary stays.
TEST(ConcurrentRuns, ALosingRunListsOnlyTheFilesItCreated) {
  ScratchDir dir("concurrent");
  WriteFile(dir.path() / "deck.dat", SeedDeck());
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  WriteFile(dir.path() / "s.dat", Seed());
  constexpr int kRuns = 6;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : Names(dir.path())) {
      if (name.starts_with("T1.") || name.starts_with("r")) fs::remove(dir.path() / name);
    }
    std::string command = "cd '" + dir.path().string() + "' && (";
    for (int i = 0; i < kRuns; ++i) {
      command += "'" + std::string(RVTMATCH_BINARY) + "' deck.dat r" + std::to_string(i) +
                 ".txt freq.dat 2> .err" + std::to_string(i) + " & ";
    }
    command += "wait)";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<std::string, int> claims;
    int winners = 0;
    for (int i = 0; i < kRuns; ++i) {
      const std::string err = ReadFile(dir.path() / (".err" + std::to_string(i)));
      if (err.empty()) {
        ++winners;
        continue;
      }
      const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(err, found, std::regex("files created before the failure: ([^;\n]*)"));
        return found;
      }();
      if (m.empty()) continue;
      std::istringstream list(m[1].str());
      for (std::string name; list >> name;) {
        if (name.starts_with("T1.")) ++claims[name];
      }
    }
    EXPECT_LE(winners, 1) << "one family, one complete run at most";
    for (const auto& [name, count] : claims) {
      EXPECT_EQ(count, 1) << name << " claimed by more than one run";
      EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    }
    ExpectNoTemporaries(dir.path());
  }
}

}  // namespace
}  // namespace rvtmatch::testing
