// Speed may not change a digit: every file a whole run writes is the same,
// byte for byte, whether the run takes the fast kernels (vector lanes, two
// threads, merged look-ups) or the straightforward single-threaded ones
// (--straightforward). Runs: the standard scenario of the benchmarks, with
// the built-in seed shipped with the program, and the five reference runs,
// with the placeholder seeds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compare.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;

struct Case {
  std::string name;
  fs::path inputs;
  bool placeholder_seeds;
};

std::string PrintCase(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

void CopyFolderFiles(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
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
  if (c.placeholder_seeds) CopyFolderFiles(TestDataDir() / "reference" / "seeds", dir.path());
  std::vector<std::string> args = options;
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

std::vector<Case> Cases() {
  std::vector<Case> cases = {{"standard", SourceDir() / "bench" / "standard", false}};
  for (const char* name : {"k5zero", "builtin_k6_3", "user_seed", "site_layer", "paging"}) {
    cases.push_back({name, TestDataDir() / "reference" / name, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(StandardAndReferenceRuns, BothKernelPaths, ::testing::ValuesIn(Cases()),
                         PrintCase);

}  // namespace
}  // namespace rvtmatch::testing
