// Speed may not change a digit: every file a whole run writes is the same,
// byte for byte, whether the run takes the fast kernels (vector lanes, two
// threads, merged look-ups) or the straightforward single-threaded ones
// (--straightforward). Runs: the standard scenario of the benchmarks, with
// the tests' copy of the built-in seed catalogue, and the five reference
// runs, with the placeholder seeds; each without options and with every
// option that treats the records or writes a further file; and every golden
// run made with options, with its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "compare.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;

struct Case {
  std::string name;
  fs::path inputs;  // the regular files of this folder but `options`
  fs::path seeds;   // a seed catalogue copied beside them
  std::vector<std::string> options;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "inputs tests/data/" << fs::relative(c.inputs, TestDataDir()).string() << ", "
      << (c.options.empty() ? "no options" : "options");
  for (const std::string& o : c.options) *os << " " << o;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

void CopyFolderFiles(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file() && entry.path().filename() != "options") {
      fs::copy_file(entry.path(), to / entry.path().filename());
    }
  }
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = ReadFile(entry.path());
    }
  }
  return files;
}

struct Outcome {
  RunResult result;
  std::map<std::string, std::string> files;
};

Outcome RunCase(const Case& c, const std::vector<std::string>& options) {
  ScratchDir dir(c.name);
  CopyFolderFiles(c.inputs, dir.path());
  CopyFolderFiles(c.seeds, dir.path());
  std::vector<std::string> args = options;
  args.insert(args.end(), c.options.begin(), c.options.end());
  for (const char* name : {"deck.dat", "report.txt", "freq.dat"}) args.push_back(name);
  Outcome o;
  o.result = RunProgram(dir.path(), args);
  o.files = Contents(dir.path());
  return o;
}

class BothKernelPaths : public ::testing::TestWithParam<Case> {};

TEST_P(BothKernelPaths, WriteTheSameBytesToEveryFile) {
  const Outcome fast = RunCase(GetParam(), {});
  const Outcome plain = RunCase(GetParam(), {"--straightforward"});
  EXPECT_EQ(fast.result.status, plain.result.status);
  EXPECT_EQ(fast.result.out, plain.result.out);
  EXPECT_EQ(fast.result.err, plain.result.err);
  ASSERT_GT(fast.files.size(), 3u) << "the run wrote nothing: " << fast.result.err;
  for (const auto& [name, bytes] : plain.files) {
    const auto it = fast.files.find(name);
    ASSERT_NE(it, fast.files.end()) << name << " is written only by the straightforward run";
    EXPECT_TRUE(it->second == bytes)
        << name << " differs at " << FirstDifference(it->second, bytes);
  }
  EXPECT_EQ(fast.files.size(), plain.files.size());
}

// Every option that changes what the time-domain passes do to the records
// or adds a file or a console summary.
const std::vector<std::string> kEveryOption = {"--baseline", "--at2",     "--preserve-seed",
                                               "--csv",      "--summary", "--plot"};

std::vector<Case> Cases() {
  std::vector<Case> plain = {{"standard", TestScenario("standard"), TestSeedCatalogue(), {}}};
  for (const char* name : {"k5zero", "builtin_k6_3", "user_seed", "site_layer", "paging"}) {
    plain.push_back(
        {name, TestDataDir() / "reference" / name, TestDataDir() / "reference" / "seeds", {}});
  }
  std::vector<Case> cases = plain;
  for (Case c : plain) {
    c.name += "_with_every_option";
    c.options = kEveryOption;
    cases.push_back(c);
  }
  std::vector<fs::path> golden;
  for (const auto& entry : fs::directory_iterator(TestDataDir() / "golden-runs")) {
    if (fs::is_regular_file(entry.path() / "options")) golden.push_back(entry.path());
  }
  std::sort(golden.begin(), golden.end());
  for (const fs::path& run : golden) {
    cases.push_back({"golden_" + run.filename().string(), run, TestSeedCatalogue(),
                     OptionsInFile(run / "options")});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(StandardReferenceAndGoldenRuns, BothKernelPaths,
                         ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace rvtmatch::testing
