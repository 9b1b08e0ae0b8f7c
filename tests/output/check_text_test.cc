#include "output/check_text.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch.h"

namespace rvtmatch {
namespace {

// A failed srp371 verdict: two stretches below the band, one long stretch
// below the target, a time step too long.
CheckVerdict FailedVerdict() {
  CheckVerdict v;
  v.asked = true;
  v.name = "srp371";
  v.quantity = "SA";
  v.damping = 0.05;
  v.rule.name = CheckName::kSrp371;
  v.rule.max_points_below_target = 9;
  v.rule.max_dt = 0.01;
  v.rule.min_length = 20.0;
  v.points = 271;
  v.lo_hz = 0.1;
  v.hi_hz = 50.0;
  v.min_ratio = 0.85;
  v.min_hz = 4.2;
  v.max_ratio = 1.2;
  v.max_hz = 0.25;
  v.below_band = {{0.5, 0.52, 3, 0.88, 0.51}, {4.1, 4.3, 2, 0.85, 4.2}};
  v.longest_below_target = {4.0, 4.5, 12, 0.85, 4.2};
  v.long_below_target = {v.longest_below_target};
  v.dt = 0.02;
  v.length = 81.9;
  v.dt_passed = false;
  return v;
}

TEST(CheckText, ConsoleSaysFailedWhereAndWhichCriteriaInAFewLines) {
  EXPECT_EQ(CheckConsoleText(FailedVerdict()),
            "check srp371 FAILED: SA of the record written / target at 271 points (100 per "
            "decade, 0.1 to 50 Hz, 5 % damping): smallest 0.8500 at 4.2 Hz, largest 1.2000 at "
            "0.25 Hz\n"
            "  below 0.9: 5 points in 2 stretches from 0.5 to 4.3 Hz, worst 0.8500 at 4.2 Hz\n"
            "  below the target: 12 adjacent points from 4 to 4.5 Hz, more than 9\n"
            "  time step 0.02 s, more than 0.01 s\n"
            "  longest stretch below the target 12 points (at most 9); time step 0.02 s; length "
            "81.90 s\n");
}

TEST(CheckText, ReportSectionListsEveryFailingStretchAndTheSummarySaysTheStatus) {
  testing::ScratchDir scratch;
  const CheckVerdict v = FailedVerdict();
  {
    OutputFile report = OutputFile::CreateNew("report.txt");
    WriteCheckSection(report, v);
    report.Close();
  }
  const std::string text = testing::ReadText("report.txt");
  EXPECT_EQ(text.substr(0, text.find("\n         check")),
            "\n\n     *** ACCEPTANCE CHECK srp371 OF THE ACCELERATION RECORD : FAILED\n");
  EXPECT_NE(text.find("           BELOW THE BAND            0.5000     0.5200       3     0.8800"
                      "    0.5100\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("           BELOW THE TARGET          4.0000     4.5000      12     0.8500"
                      "    4.2000\n"),
            std::string::npos)
      << text;
  const std::string summary = CheckSummaryText(v);
  EXPECT_EQ(summary.substr(0, summary.find('\n')),
            "srp371 FAILED (exit status 3); SA / target at 271 points, 0.1 to 50 Hz:");
}

TEST(CheckText, WarningNamesThePeriodsAndTheWorstRatioOnALogScale) {
  CheckVerdict v = FailedVerdict();
  v.rule.band_lo = 0.8;
  v.rule.band_hi = 1.5;
  v.below_band = {{0.1, 0.12, 3, 0.75, 0.1}};
  v.above_band = {{20.0, 25.0, 4, 1.6, 22.0}};
  v.min_ratio = 0.75;
  v.min_hz = 0.1;
  v.max_ratio = 1.6;
  v.max_hz = 22.0;
  EXPECT_EQ(DenseMatchWarning(v),
            "the SA of the acceleration record written leaves 0.8 to 1.5 times the design "
            "spectrum at periods 0.04 to 10 s in 2 stretches (worst ratio 1.6000 at 0.04545 s, "
            "22 Hz); judged at 100 points per decade; --check band judges every point");
  v.below_band.clear();
  v.above_band.clear();
  EXPECT_EQ(DenseMatchWarning(v), "");
}

}  // namespace
}  // namespace rvtmatch
