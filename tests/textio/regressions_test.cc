// Faults found by fuzzing the readers and by the table of bad inputs, each
// kept as a test. The inputs that found them are in fuzz/regressions/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/error.h"
#include "support/failure_of.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using ::rvtmatch::testing::FailureOf;

class FileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rvtmatch_regressions_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// fuzz/regressions/deck/nul_in_seed_file_name: deck record 10 named
// "SEED64.AC" followed by a NUL and more characters. The system took the
// name up to the NUL and the run read another file than the one named; a
// data file name with a NUL (from TITLE2) was created under its first part.
TEST_F(FileNames, AnInputNameHoldingANulIsRefusedRatherThanCutAtIt) {
  std::ofstream(Path("SEED64.AC")) << "a file the name must not reach\n";
  const std::string name = Path("SEED64.AC") + std::string(1, '\0') + "C";
  const std::string message = FailureOf([&] { LineReader::Open(name); });
  EXPECT_THAT(message, HasSubstr("holds a NUL character"));
  EXPECT_THAT(message, HasSubstr("SEED64.AC\\0C'"));  // shown, not cut
}

TEST_F(FileNames, AnOutputNameHoldingANulIsRefusedAndNothingIsCreated) {
  const std::string name = Path("RUN") + std::string(1, '\0') + "1.R00";
  EXPECT_THAT(FailureOf([&] { OutputFile::CreateNew(name); }), HasSubstr("holds a NUL character"));
  EXPECT_TRUE(fs::is_empty(dir_));
}

std::vector<float> ReadReals(const std::string& text, size_t n) {
  std::vector<float> x(n, -1.0f);
  std::vector<ListTarget> targets;
  for (float& v : x) targets.emplace_back(&v);
  LineReader in = LineReader::FromText("deck.dat", text);
  ReadList(in, targets, "deck record 3");
  return x;
}

// The bad-input table's "repeat count of 10^12": the count was held at 2^40
// and the record read as if it were any large count.
TEST(ReadListRepeatCount, BeyondTheLargestIntegerIsRefusedWithTheRecord) {
  EXPECT_EQ(ReadReals("2147483647*2.5\n", 3), (std::vector<float>{2.5f, 2.5f, 2.5f}));
  const std::string message = FailureOf([] { ReadReals("1000000000000*5.0\n", 5); });
  EXPECT_EQ(
      message,
      "repeat count out of range in '1000000000000*5.0' in line 1 of deck.dat (deck record 3)");
  EXPECT_THAT(FailureOf([] { ReadReals("2147483648*\n", 5); }),
              HasSubstr("repeat count out of range"));
}

}  // namespace
}  // namespace rvtmatch
