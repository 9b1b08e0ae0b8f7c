// Faults of the deck readers found by probing them with extreme values,
// each kept as a test. The whole inputs are in fuzz/regressions/ and are
// replayed through the fuzz targets by ctest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/blocks.h"
#include "common/error.h"
#include "run/deck.h"
#include "run/design.h"
#include "run/seed.h"
#include "run_helpers.h"
#include "support/failure_of.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch {
namespace {

using ::rvtmatch::testing::ScratchDir;
using ::rvtmatch::testing::WriteFile;
using ::testing::HasSubstr;

using ::rvtmatch::testing::FailureOf;

// fuzz/regressions/deck/design_count_most_negative_integer: the count
// -2147483648 has no 32-bit magnitude; std::abs of it passed the 303-point
// check, and the pairs that followed were written past the end of the
// design-spectrum arrays (the run died freeing the corrupted blocks).
TEST(ReadDesignSpectrum, RefusesTheMostNegativeCountBeforeReadingAnyPair) {
  ScratchDir dir("design_count");
  auto ctx = std::make_unique<RunContext>();
  ctx->spdata.NFREQ = 1;
  LineReader deck = LineReader::FromText("deck.dat", "-2147483648 1.0 0.5 2.0 0.7\n");
  OutputFile report = OutputFile::CreateNew((dir.path() / "report.txt").string(), Existing::kRefuse,
                                            Unfinished::kKeep);
  EXPECT_EQ(FailureOf([&] { ReadDesignSpectrum(deck, report, ctx->main, ctx->list, ctx->spdata); }),
            "the design spectrum has 2147483648 points, more than 303 in line 1 of deck.dat (deck "
            "record 14)");
  EXPECT_EQ(ctx->main.TFREQ[0], 0.0f);
}

// fuzz/regressions/deck/filter_order_most_negative_integer: the order
// -2147483648 passed the check on its magnitude and the filter evaluation
// then ran without end.
TEST(ReadFilterParameters, RefusesTheMostNegativeOrder) {
  ScratchDir dir("filter_order");
  auto ctx = std::make_unique<RunContext>();
  LineReader deck = LineReader::FromText("deck.dat", "0.1 -4 5.0 -2147483648\n");
  OutputFile report = OutputFile::CreateNew((dir.path() / "report.txt").string(), Existing::kRefuse,
                                            Unfinished::kKeep);
  EXPECT_THAT(FailureOf([&] { ReadFilterParameters(deck, report, ctx->main); }),
              HasSubstr("the second output filter has order -2147483648; the largest order is 20"));
}

// fuzz/regressions/deck/seed_time_step_too_small: DT of 1E-41 in F10.3 (an
// implied 1E-44) is positive, but 1 / (NPT * DT) is not a number a float
// holds: F1 and DF went to the report as Infinity.
TEST(ReadSeed, RefusesATimeStepWhoseFrequencyStepOverflows) {
  ScratchDir dir("seed_dt");
  const std::string seed = (dir.path() / "s.dat").string();
  WriteFile(seed, " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n");
  auto ctx = std::make_unique<RunContext>();
  ctx->main.KEY5 = -1;
  LineReader deck = LineReader::FromText("deck.dat", seed + "\n    8    0     1E-41(8F9.6)\n");
  OutputFile report = OutputFile::CreateNew((dir.path() / "report.txt").string(), Existing::kRefuse,
                                            Unfinished::kKeep);
  SetSeedDefaults(ctx->main, ctx->tmdata, ctx->list, ctx->spdata);
  const std::string message = FailureOf(
      [&] { ReadSeed(deck, report, {}, ctx->main, ctx->list, ctx->tmdata, ctx->spdata); });
  EXPECT_THAT(message, HasSubstr("the seed time step DT = 0.9809E-44 s is too small"));
  EXPECT_THAT(message, HasSubstr("in line 2 of deck.dat (deck record 11)"));
}

// fuzz/regressions/seed/time_step_too_large (found by seed_fuzz): DT of
// 3.5E37 s made NPT * DT infinite and the frequency step zero, so every
// transform bin stood at 0 Hz.
TEST(ReadSeed, RefusesATimeStepWhoseFrequencyStepVanishes) {
  ScratchDir dir("seed_dt_large");
  const std::string seed = (dir.path() / "s.dat").string();
  WriteFile(seed, " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n");
  auto ctx = std::make_unique<RunContext>();
  ctx->main.KEY5 = -1;
  LineReader deck = LineReader::FromText("deck.dat", seed + "\n    8    0   3.51E37(8F9.6)\n");
  OutputFile report = OutputFile::CreateNew((dir.path() / "report.txt").string(), Existing::kRefuse,
                                            Unfinished::kKeep);
  SetSeedDefaults(ctx->main, ctx->tmdata, ctx->list, ctx->spdata);
  EXPECT_THAT(
      FailureOf(
          [&] { ReadSeed(deck, report, {}, ctx->main, ctx->list, ctx->tmdata, ctx->spdata); }),
      HasSubstr(
          "s is too large: the frequency step 1 / (NPT * DT) is zero, in line 2 of deck.dat"));
}

// fuzz/regressions/deck/fmax_order_in_the_millions (found by deck_fuzz as
// a timeout): NFMAX = 1000009 made the fmax filter multiply two million
// times at each of the 30000 grid frequencies.
TEST(ReadDeckHead, RefusesAnFmaxOrderBeyondAThousand) {
  const auto read = [](const char* nfmax) {
    auto ctx = std::make_unique<RunContext>();
    LineReader deck = LineReader::FromText(
        "deck.dat", std::string("T\nRUN\n100 2.7 20 10 3.5\n150 1 0.6 6\n5 15 ") + nfmax +
                        " 0.04\n0 0 0 0 0 0\n");
    return FailureOf([&] { ReadDeckHead(deck, ctx->main, ctx->fadata); });
  };
  EXPECT_EQ(read("1000"), "no failure");
  EXPECT_EQ(read("-1000"), "no failure");
  EXPECT_EQ(read("1000009"),
            "the fmax order number NFMAX = 1000009 lies outside -1000..1000 in line 5 of deck.dat "
            "(deck record 5)");
}

}  // namespace
}  // namespace rvtmatch
