// --target on a single run: the design points it gives, a deck whose
// record 14 is a count of 0, a table file and what is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {

namespace fs = std::filesystem;

// The standard scenario's deck with its record 14 written as given.
std::string StandardDeckWithRecord14(const std::string& record14) {
  std::istringstream in(ReadFile(TestScenario("standard") / "deck.dat"));
  std::string line, deck;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (n == 9) deck += record14;
    if (n < 9 || n > 13) deck += line + "\n";
  }
  return deck;
}

struct EchoedPoint {
  double f, sa;
};

// The rows of the report's design-spectrum page: NO., FREQ., SA.
std::vector<EchoedPoint> EchoedDesignPoints(const std::string& report) {
  std::vector<EchoedPoint> points;
  std::istringstream in(report.substr(report.find("DESIGN (TARGET) RESPONSE SPECTRUM")));
  std::string line;
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  while (std::getline(in, line)) {
    int no = 0;
    double f = 0.0, sa = 0.0;
    if (line.empty()) continue;
    if (std::sscanf(line.c_str(), "%d %lf %lf", &no, &f, &sa) != 3) break;
    points.push_back({f, sa});
  }
  return points;
}

// ASCE 7-22 11.4.5.2 for SDS = 1.0, SD1 = 0.6, TL = 8 s, by the clause.
double Asce(double T) {
  const double T0 = 0.12, TS = 0.6;
  if (T < T0) return 0.4 + 0.6 * T / T0;
  if (T <= TS) return 1.0;
  if (T <= 8.0) return 0.6 / T;
  return 4.8 / (T * T);
}

TEST(TargetOption, ReplacesADesignSpectrumOfCountZeroAndTheReportListsTheCodesValues) {
  ScratchDir dir("target-asce");
  CopyScenario(TestScenario("standard"), dir.path());
  WriteFile(dir.path() / "deck.dat", StandardDeckWithRecord14("0\n"));
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat", "--target",
                                              "asce7-22:SDS=1.0,SD1=0.6,TL=8"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<EchoedPoint> points = EchoedDesignPoints(ReadFile(dir.path() / "report.txt"));
  ASSERT_GT(points.size(), 100u);
  ASSERT_LE(points.size(), 303u);
  for (const EchoedPoint& p : points) {
    if (p.f < 0.2) continue;  // F10.4 leaves too few digits of the frequency below
    // The echo's four decimals of frequency and SA.
    const double T = 1.0 / p.f, dT = T * 0.00005 / p.f;
    const double want = Asce(T);
    EXPECT_NEAR(p.sa, want, 0.00005 + std::fabs(Asce(T + dT) - want) + 1e-12) << "f = " << p.f;
  }
  // Without --target the count of 0 is refused, naming the option.
  fs::remove(dir.path() / "report.txt");
  const RunResult plain = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.err.find("no --target replaces it"), std::string::npos) << plain.err;
}

TEST(TargetOption, TakesATableFileAsItsDesignPointsInFrequencyOrder) {
  ScratchDir dir("target-table");
  CopyScenario(TestScenario("standard"), dir.path());
  WriteFile(dir.path() / "target.txt",
            "# period s, SA g\n0 0.3\n0.05 0.5\n\n0.2, 0.75\n1.0\t0.4\n4.0 0.05\n");
  const RunResult r =
      RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat", "--target=target.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<EchoedPoint> points = EchoedDesignPoints(ReadFile(dir.path() / "report.txt"));
  ASSERT_EQ(points.size(), 4u);  // the zero-period value is no design point
  const double want[4][2] = {{0.25, 0.05}, {1.0, 0.4}, {5.0, 0.75}, {20.0, 0.5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(points[i].f, want[i][0], 5e-5);
    EXPECT_NEAR(points[i].sa, want[i][1], 5e-5);
  }
}

TEST(TargetOption, RefusesATableOrASpecThatCannotBeATargetNamingWhatIsWrong) {
  ScratchDir dir("target-refused");
  CopyScenario(TestScenario("standard"), dir.path());
  const struct {
    const char* table;  // null: the choice alone
    const char* choice;
    int status;
    const char* named;
  } cases[] = {{"0.1 0.5 7\n", "t.txt", 1, "line 1 of t.txt"},
               {"0.1 -0.5\n", "t.txt", 1, "an SA outside"},
               {"-0.1 0.5\n", "t.txt", 1, "a negative period"},
               {"0.1 0.5\n0.1 0.6\n", "t.txt", 1, "a period given twice"},
               {"0 0.5\n", "t.txt", 1, "no point of positive period"},
               {nullptr, "missing.txt", 1, "missing.txt"},
               {nullptr, "ec8:ag=0.25", 2, "ground"},
               {nullptr, "asce7-22:SDS=1,SD1=0,TL=8", 2, "SD1"}};
  for (const auto& c : cases) {
    if (c.table) WriteFile(dir.path() / "t.txt", c.table);
    fs::remove(dir.path() / "report.txt");
    const RunResult r =
        RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat", "--target", c.choice});
    EXPECT_EQ(r.status, c.status) << c.choice << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    if (c.status == 1) {
      EXPECT_FALSE(fs::exists(dir.path() / "report.txt")) << c.choice;
    }
  }
}

}  // namespace
}  // namespace rvtmatch::testing
