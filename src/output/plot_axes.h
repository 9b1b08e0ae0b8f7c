// Axes of the plot: the mapping of a value to a pixel, the choice of an
// axis range that holds the data, the ticks and their labels, and the
// drawing of a frame with its grid, tick labels and axis names. All of it is
// layout: nothing here changes a value shown.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/svg.h"

namespace rvtmatch {

// A rectangle of the drawing, pixels, y growing downwards.
struct PlotArea {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

struct AxisRange {
  double lo = 0.0;
  double hi = 1.0;
};

// A value range on a line of pixels: Map(lo) = pixel_lo, Map(hi) = pixel_hi,
// linear in the value or in its decimal logarithm. A log axis maps only
// positive values; the caller leaves the others out.
class Axis {
 public:
  static Axis Linear(AxisRange range, double pixel_lo, double pixel_hi);
  static Axis Log(AxisRange range, double pixel_lo, double pixel_hi);
  double Map(double value) const;
  bool log() const { return log_; }
  AxisRange range() const { return range_; }

 private:
  AxisRange range_;
  double pixel_lo_ = 0.0;
  double pixel_hi_ = 1.0;
  bool log_ = false;
};

// Whole decades holding the positive values of all series: from the decade
// at or below the smallest to the decade at or above the largest, at least
// one decade, and at most max_decades (the lower end is raised so that a
// few vanishing values do not flatten the rest). A value within about 1 %
// beyond a power of ten counts as on it.
AxisRange DecadeRange(std::span<const std::span<const float>> series, int max_decades);

// The positive values of all series from the smallest to the largest, as
// they are (the frequency axes show the listed oscillators and no more); a
// single value is widened by a factor 1.5 each way, no value gives 0.1 to 1.
AxisRange DataRange(std::span<const std::span<const float>> series);

// A round number at or above value > 0: 1, 1.5, 2, 2.5, 3, 4, 5, 6, 8 or 10
// times a power of ten.
double RoundUp(double value);

// Ticks of a linear axis at a round step (1, 2 or 5 times a power of ten)
// giving about count intervals over the range, and the decimals that step
// needs in a label.
struct LinearTicks {
  std::vector<double> values;
  int decimals = 0;
  bool labelled = true;  // false: grid lines and ticks without labels
};
LinearTicks ChooseLinearTicks(AxisRange range, int count);

// Label of a decade 10^k: plain decimals from 0.001 to 1000, otherwise
// "10" with a superscript exponent.
std::string DecadeLabel(int k);

// Labels of a log axis, all in one style: the decades inside the range, as
// plain decimals when every one of them lies from 0.001 to 1000, otherwise
// all as powers of ten; with fewer than two decades inside, plain labels at
// 2 and 5 times each decade as well. Each label with its value.
struct LogLabel {
  double value;
  std::string text;
};
std::vector<LogLabel> LogAxisLabels(AxisRange range);

// Label of a linear tick with the given decimals ("-0" printed as "0").
std::string TickLabel(double value, int decimals);

// The frame of a plot area with grid lines and labelled ticks of both axes:
// on a log axis ticks at 1 to 9 times each decade inside the range,
// labelled by LogAxisLabels; the given ticks on a linear one (y_ticks and
// x_ticks are ignored for log axes).
void DrawFrame(SvgDocument& doc, const PlotArea& area, const Axis& x, const Axis& y,
               const LinearTicks& x_ticks, const LinearTicks& y_ticks);

// Axis names: below the area for x, turned upwards left of it for y; an
// empty name is left out.
void DrawAxisNames(SvgDocument& doc, const PlotArea& area, std::string_view x_name,
                   std::string_view y_name);

// One legend entry per item, in a box in a corner of the area (the caller
// picks the corner the curves usually leave free).
enum class LegendMark { kLine, kArea, kDot };
enum class LegendCorner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
struct LegendItem {
  std::string label;
  std::string css_class;
  LegendMark mark = LegendMark::kLine;
};
void DrawLegend(SvgDocument& doc, const PlotArea& area, std::span<const LegendItem> items,
                LegendCorner corner);

}  // namespace rvtmatch
