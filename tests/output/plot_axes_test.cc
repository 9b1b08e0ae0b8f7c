/*
 * Checks the arithmetic behind the plot axes: choosing a range from data, mapping values to
 * pixels, and placing and writing tick labels. The functions are tested separately with plain
 * numbers, without drawing anything. Ranges and positions that involve logarithms are compared
 * with a tolerance, labels as exact text.
 */
#include "output/plot_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rvtmatch {
namespace {

// Pixel positions are printed with two decimals; a mapping error that shows
// is far larger than double rounding.
constexpr double kPixelTol = 1e-9;

TEST(Axis, MapsTheEndsOfTheRangeAndEqualRatiosToEqualSteps) {
  // Three decades over 300 pixels make 100 pixels per decade, so 1.0 lies one decade in, at 200.
  const Axis log = Axis::Log({0.1, 100.0}, 100.0, 400.0);
  EXPECT_NEAR(log.Map(0.1), 100.0, kPixelTol);
  EXPECT_NEAR(log.Map(1.0), 200.0, kPixelTol);
  EXPECT_NEAR(log.Map(100.0), 400.0, kPixelTol);
  // The pixel ends are given in falling order to turn the axis over: 1.0 is three quarters up the
  // range, 300 - 0.75 * 200 = 150.
  const Axis up = Axis::Linear({-2.0, 2.0}, 300.0, 100.0);  // y grows downwards
  EXPECT_NEAR(up.Map(-2.0), 300.0, kPixelTol);
  EXPECT_NEAR(up.Map(0.0), 200.0, kPixelTol);
  EXPECT_NEAR(up.Map(1.0), 150.0, kPixelTol);
}

struct RangeCase {
  std::vector<float> values;
  int max_decades;
  double lo, hi;
};

TEST(DecadeRange, EnclosesThePositiveValuesInWholeDecades) {
  const RangeCase cases[] = {
      {{0.1f, 0.111f, 50.0f}, 6, 0.1, 100.0},
      {{0.0048f, 0.3f, 0.0f, -1.0f}, 6, 0.001, 1.0},  // zero and negative left out
      {{1.0f}, 6, 1.0, 10.0},                         // at least one decade
      {{0.0244f, 100.02f}, 6, 0.01, 100.0},           // 100.02 counts as 100
      {{1e-12f, 0.08f}, 6, 1e-7, 0.1},                // at most max_decades
      {{}, 6, 0.1, 1.0},                              // nothing to show
  };
  for (const RangeCase& c : cases) {
    const std::span<const float> series[] = {c.values};
    const AxisRange r = DecadeRange(series, c.max_decades);
    // Comparing logarithms gives small and large limits the same relative tolerance; a plain
    // difference of 1e-12 would mean little at 1e-7.
    EXPECT_NEAR(std::log10(r.lo), std::log10(c.lo), 1e-12) << c.values.size();
    EXPECT_NEAR(std::log10(r.hi), std::log10(c.hi), 1e-12) << c.values.size();
  }
}

TEST(RoundUp, PicksTheNextRoundNumber) {
  // A value that is already round stays as it is, zero gives 1 so that an axis still has some
  // length, and 81 goes straight to 100.
  const std::pair<double, double> cases[] = {{0.1419, 0.15}, {17.9876, 20.0}, {5.6749, 6.0},
                                             {0.15, 0.15},   {81.0, 100.0},   {0.0, 1.0}};
  for (const auto& [v, up] : cases) EXPECT_NEAR(RoundUp(v), up, 1e-12 * up) << v;
}

TEST(ChooseLinearTicks, StepsByOneTwoOrFiveTimesAPowerOfTen) {
  // A step of 2 would give 21 ticks, over the limit of 10, so the step becomes 5. The end of the
  // range, 40.96, gets no tick of its own.
  const LinearTicks a = ChooseLinearTicks({0.0, 40.96}, 10);
  EXPECT_EQ(a.values.size(), 9u);  // 0, 5, ..., 40
  EXPECT_NEAR(a.values.back(), 40.0, 1e-12);
  EXPECT_EQ(a.decimals, 0);
  // A step of 0.05 would give 7 ticks against a limit of 4; 0.1 gives 3 and needs one decimal.
  const LinearTicks b = ChooseLinearTicks({-0.15, 0.15}, 4);
  ASSERT_EQ(b.values.size(), 3u);  // -0.1, 0, 0.1
  EXPECT_NEAR(b.values[1], 0.0, 1e-12);
  EXPECT_EQ(b.decimals, 1);
  // A range without length yields no ticks at all.
  EXPECT_TRUE(ChooseLinearTicks({1.0, 1.0}, 4).values.empty());
}

TEST(DecadeLabel, WritesSmallDecadesPlainAndOthersAsPowers) {
  EXPECT_EQ(DecadeLabel(-3), "0.001");
  EXPECT_EQ(DecadeLabel(-1), "0.1");
  EXPECT_EQ(DecadeLabel(0), "1");
  EXPECT_EQ(DecadeLabel(3), "1000");
  EXPECT_EQ(DecadeLabel(-7), "10\u207b\u2077");
  // Superscript 1, 2 and 3 have code points outside the block that holds the other superscript
  // digits, hence the different escapes.
  EXPECT_EQ(DecadeLabel(12), "10\u00b9\u00b2");
}

std::vector<std::string> LabelTexts(AxisRange range) {
  std::vector<std::string> texts;
  for (const LogLabel& l : LogAxisLabels(range)) texts.push_back(l.text);
  return texts;
}

TEST(LogAxisLabels, LabelEveryDecadeOfAnAxisInOneStyle) {
  // Inside 0.001 to 1000: plain; one decade beyond: every label a power.
  EXPECT_EQ(LabelTexts({0.1f, 50.0}), (std::vector<std::string>{"0.1", "1", "10"}))
      << "a range from a float holds its end decade";
  EXPECT_EQ(LabelTexts({1e-7, 0.1}),
            (std::vector<std::string>{"10\u207b\u2077", "10\u207b\u2076", "10\u207b\u2075",
                                      "10\u207b\u2074", "10\u207b\u00b3", "10\u207b\u00b2",
                                      "10\u207b\u00b9"}));
  // Fewer than two decades inside: 2 and 5 times each decade as well.
  EXPECT_EQ(LabelTexts({0.15, 8.0}), (std::vector<std::string>{"0.2", "0.5", "1", "2", "5"}));
}

TEST(DataRange, SpansThePositiveValuesExactly) {
  const std::vector<float> a = {0.0f, 0.25f, 40.0f};
  const std::vector<float> b = {3.0f, -1.0f};
  const std::span<const float> both[] = {a, b};
  const AxisRange r = DataRange(both);
  // Exact comparison is right here: the limits are data values widened from float to double, not
  // rounded to decades as in DecadeRange.
  EXPECT_EQ(r.lo, 0.25);
  EXPECT_EQ(r.hi, 40.0);
  const std::vector<float> one = {2.0f};
  const std::span<const float> single[] = {one};
  EXPECT_EQ(DataRange(single).hi, 3.0) << "a single value is widened";
}

TEST(TickLabel, PrintsTheDecimalsAndNoNegativeZero) {
  EXPECT_EQ(TickLabel(-0.1, 1), "-0.1");
  // Plain formatting with one decimal would print this as -0.0.
  EXPECT_EQ(TickLabel(-1e-17, 1), "0.0");
  EXPECT_EQ(TickLabel(25.0, 0), "25");
}

}  // namespace
}  // namespace rvtmatch
