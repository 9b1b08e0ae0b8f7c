/*
 * Maps data values to page pixels, chooses axis ranges and ticks, and draws the frames, axis names
 * and legends of the plots. A caller first derives a range from its data, builds an Axis from it
 * and the pixel ends, and passes the same Axis to DrawFrame and to its curves, so that ticks and
 * points agree. Logarithmic axes find their ticks from the range alone, while linear ones take a
 * LinearTicks list from the caller. The numeric helpers use small tolerances because powers of ten
 * and multiples of a step are not exact in binary.
 */
#include "output/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rvtmatch {
namespace {

constexpr double kTickLength = 5.0;  // px
constexpr double kLabelGap = 8.0;    // px between a tick and its label

double Log10(double v) { return std::log10(v); }

// Decade k of 10^k holding v > 0 from below (floor) or above (ceil); a value
// a hair off a power of ten stays in that decade.
// A value up to about 1 % beyond a power of ten stays in the decade before
// it (the last transform bin of a built-in seed lies at 100.02 Hz): its
// point is drawn 0.2 % of a decade outside the frame, where the clip hides
// it, instead of adding an empty decade.
constexpr double kDecadeSlack = 0.005;
// The slack works in both directions: 100.02 is still bounded above by decade 2 but 102 by decade
// 3, and 99 counts as starting at decade 2 but 98 at decade 1.
int DecadeBelow(double v) { return static_cast<int>(std::floor(Log10(v) + kDecadeSlack)); }
int DecadeAbove(double v) { return static_cast<int>(std::ceil(Log10(v) - kDecadeSlack)); }

// "10" with a superscript exponent.
std::string PowerLabel(int k) {
  static const char* const kSuperscript[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                             "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string label = "10";
  if (k < 0) label += "\u207b";
  // The sign is written separately above, so only the digits of the absolute value index the
  // table.
  for (const char digit : std::to_string(std::abs(k))) label += kSuperscript[digit - '0'];
  return label;
}

// Values within a hair of the range count as inside: a decade at the end of
// a range is drawn on the frame even when the range came from a float
// (0.1f lies 1.5e-8 above 0.1).
constexpr double kInside = 1e-6;
// The tolerance is relative, which suits the positive ends of a logarithmic range.
bool Inside(double v, AxisRange r) {
  return v >= r.lo * (1.0 - kInside) && v <= r.hi * (1.0 + kInside);
}

void DrawXTick(SvgDocument& doc, const PlotArea& a, double px, const std::string& label,
               bool major) {
  // The grid line crosses the plot and the tick points outwards from it; minor ticks are fainter
  // and shorter.
  doc.Line(px, a.y, px, a.y + a.height, major ? "grid" : "grid minor");
  doc.Line(px, a.y + a.height, px, a.y + a.height + (major ? kTickLength : 3.0), "tick");
  if (!label.empty()) {
    doc.Text(px, a.y + a.height + kTickLength + kLabelGap + 8.0, label, SvgAnchor::kMiddle,
             "ticklabel");
  }
}

void DrawYTick(SvgDocument& doc, const PlotArea& a, double py, const std::string& label,
               bool major) {
  doc.Line(a.x, py, a.x + a.width, py, major ? "grid" : "grid minor");
  doc.Line(a.x - (major ? kTickLength : 3.0), py, a.x, py, "tick");
  if (!label.empty()) {
    doc.Text(a.x - kTickLength - 4.0, py + 4.0, label, SvgAnchor::kEnd, "ticklabel");
  }
}

template <typename DrawTick>
void DrawLogTicks(const Axis& axis, DrawTick draw) {
  const AxisRange r = axis.range();
  const std::vector<LogLabel> labels = LogAxisLabels(r);
  // The loop starts and ends on the decades enclosing the range, and Inside drops what lies
  // beyond. For 0.3 to 40 it visits 0.1 to 900 but draws only 0.3 up to 40.
  const int k0 = static_cast<int>(std::floor(Log10(r.lo)));
  const int k1 = static_cast<int>(std::ceil(Log10(r.hi)));
  for (int k = k0; k <= k1; ++k) {
    const double decade = std::pow(10.0, k);
    for (int m = 1; m <= 9; ++m) {
      const double v = m * decade;
      if (!Inside(v, r)) continue;
      std::string label;
      for (const LogLabel& l : labels) {
        // Compared with a relative tolerance rather than for equality, as both values are computed
        // floating-point products.
        if (std::fabs(l.value - v) <= 1e-9 * v) label = l.text;
      }
      draw(axis.Map(v), label, m == 1);
    }
  }
}

template <typename DrawTick>
void DrawLinearTicks(const Axis& axis, const LinearTicks& ticks, DrawTick draw) {
  for (const double v : ticks.values) {
    draw(axis.Map(v), ticks.labelled ? TickLabel(v, ticks.decimals) : std::string(), true);
  }
}

}  // namespace

// pixel_lo is where the low end of the range lands, not the smaller pixel: vertical axes pass the
// bottom edge first and so run upwards.
Axis Axis::Linear(AxisRange range, double pixel_lo, double pixel_hi) {
  Axis a;
  a.range_ = range;
  a.pixel_lo_ = pixel_lo;
  a.pixel_hi_ = pixel_hi;
  return a;
}

Axis Axis::Log(AxisRange range, double pixel_lo, double pixel_hi) {
  Axis a = Linear(range, pixel_lo, pixel_hi);
  a.log_ = true;
  return a;
}

// The result is not clamped, so a value outside the range maps outside the frame and is left to
// the clip. The range ends must differ, and a logarithmic axis needs positive values. On a log
// axis from 0.1 to 100 over pixels 100 to 560, the value 1 lies a third of the way, at about 253.
double Axis::Map(double value) const {
  double t;
  if (log_) {
    t = (Log10(value) - Log10(range_.lo)) / (Log10(range_.hi) - Log10(range_.lo));
  } else {
    t = (value - range_.lo) / (range_.hi - range_.lo);
  }
  return pixel_lo_ + t * (pixel_hi_ - pixel_lo_);
}

AxisRange DecadeRange(std::span<const std::span<const float>> series, int max_decades) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = 0.0;
  for (const auto& values : series) {
    for (const float v : values) {
      // Written as a negation so that NaN is skipped along with zero and negative values.
      if (!(v > 0.0f) || std::isinf(v)) continue;
      lo = std::min(lo, static_cast<double>(v));
      hi = std::max(hi, static_cast<double>(v));
    }
  }
  if (hi == 0.0) return {0.1, 1.0};
  // Forces at least one full decade: if all values are 1, both bounds are decade 0 and the range
  // becomes 1 to 10.
  const int k1 = std::max(DecadeAbove(hi), DecadeBelow(lo) + 1);
  // The top is kept and the bottom gives way: values from 2e-9 to 0.3 with a limit of five decades
  // give 1e-5 to 1.
  const int k0 = std::max(DecadeBelow(lo), k1 - max_decades);
  return {std::pow(10.0, k0), std::pow(10.0, k1)};
}

// Unlike DecadeRange this keeps the exact ends of the data, so the curves fill the width.
AxisRange DataRange(std::span<const std::span<const float>> series) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = 0.0;
  for (const auto& values : series) {
    for (const float v : values) {
      if (!(v > 0.0f) || std::isinf(v)) continue;
      lo = std::min(lo, static_cast<double>(v));
      hi = std::max(hi, static_cast<double>(v));
    }
  }
  if (hi == 0.0) return {0.1, 1.0};
  // A single value would make Map divide by zero, so it is widened on both sides: 2 becomes 1.33
  // to 3.
  if (lo == hi) return {lo / 1.5, hi * 1.5};
  return {lo, hi};
}

// Goes to the next step of the table in the value's own decade: 0.37 gives 0.4. Zero, negative
// values and NaN give 1, so an axis always has some height.
double RoundUp(double value) {
  static constexpr double kSteps[] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
  if (!(value > 0.0)) return 1.0;
  const double decade = std::pow(10.0, std::floor(Log10(value)));
  for (const double s : kSteps) {
    // The tiny allowance keeps a value that already equals a step from being pushed to the next by
    // rounding.
    if (s * decade >= value * (1.0 - 1e-12)) return s * decade;
  }
  return 10.0 * decade;
}

// Picks a step of 1, 2 or 5 times a power of ten no smaller than span / count, so at most count +
// 1 ticks result. For -0.4 to 0.4 and a count of 4 the step is 0.2, with one decimal and ticks at
// -0.4, -0.2, 0, 0.2 and 0.4. An empty range gives no ticks.
LinearTicks ChooseLinearTicks(AxisRange range, int count) {
  LinearTicks ticks;
  const double span = range.hi - range.lo;
  if (!(span > 0.0) || count < 1) return ticks;
  const double raw = span / count;
  const double decade = std::pow(10.0, std::floor(Log10(raw)));
  double step = 10.0 * decade;
  for (const double s : {1.0, 2.0, 5.0}) {
    if (s * decade >= raw * (1.0 - 1e-12)) {
      step = s * decade;
      break;
    }
  }
  // Just enough decimals to show the step: 0.05 needs two and 10 none.
  ticks.decimals = std::max(0, -static_cast<int>(std::floor(Log10(step) + 1e-9)));
  const double first = std::ceil(range.lo / step - 1e-9);
  for (double n = first; n * step <= range.hi + 1e-9 * span; n += 1.0) {
    // Multiplying a counter by the step avoids the error that repeated adding would build up.
    ticks.values.push_back(n * step);
  }
  return ticks;
}

// Exponents from -3 to 3 are written out, so -3 gives 0.001 and 3 gives 1000; others become a
// power of ten.
std::string DecadeLabel(int k) {
  if (k >= 0 && k <= 3) return std::string("1").append(static_cast<std::size_t>(k), '0');
  if (k < 0 && k >= -3)
    return std::string("0.").append(static_cast<std::size_t>(-k - 1), '0') + '1';
  return PowerLabel(k);
}

std::vector<LogLabel> LogAxisLabels(AxisRange range) {
  const int k0 = static_cast<int>(std::floor(Log10(range.lo)));
  const int k1 = static_cast<int>(std::ceil(Log10(range.hi)));
  std::vector<int> decades;
  for (int k = k0; k <= k1; ++k) {
    if (Inside(std::pow(10.0, k), range)) decades.push_back(k);
  }
  // One decade outside -3 to 3 switches all the labels to powers, so that an axis does not mix two
  // styles.
  const bool plain =
      std::all_of(decades.begin(), decades.end(), [](int k) { return k >= -3 && k <= 3; });
  // With fewer than two decades in range, the multiples 2 and 5 are labelled as well: a range of 2
  // to 8 shows 2 and 5 instead of nothing.
  const bool fill = plain && decades.size() < 2;
  std::vector<LogLabel> labels;
  for (int k = k0; k <= k1; ++k) {
    const double decade = std::pow(10.0, k);
    for (const int m : {1, 2, 5}) {
      const double v = m * decade;
      if (!Inside(v, range) || (m > 1 && !fill)) continue;
      if (m == 1 && !plain) {
        labels.push_back({v, PowerLabel(k)});
      } else {
        labels.push_back({v, TickLabel(v, std::max(0, -k))});
      }
    }
  }
  return labels;
}

std::string TickLabel(double value, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string label = buffer;
  // A text of only zeros loses its minus sign: -0.04 at one decimal prints as -0.0 and is returned
  // as 0.0.
  if (label.find_first_not_of("-0.") == std::string::npos) {
    label.erase(0, label.find_first_not_of('-'));
  }
  return label;
}

void DrawFrame(SvgDocument& doc, const PlotArea& area, const Axis& x, const Axis& y,
               const LinearTicks& x_ticks, const LinearTicks& y_ticks) {
  const auto x_tick = [&](double px, const std::string& label, bool major) {
    DrawXTick(doc, area, px, label, major);
  };
  const auto y_tick = [&](double py, const std::string& label, bool major) {
    DrawYTick(doc, area, py, label, major);
  };
  if (x.log()) {
    DrawLogTicks(x, x_tick);
  } else {
    DrawLinearTicks(x, x_ticks, x_tick);
  }
  if (y.log()) {
    DrawLogTicks(y, y_tick);
  } else {
    DrawLinearTicks(y, y_ticks, y_tick);
  }
  // The frame is drawn last so that it covers the ends of the grid lines.
  doc.Rect(area.x, area.y, area.width, area.height, "frame");
}

void DrawAxisNames(SvgDocument& doc, const PlotArea& area, std::string_view x_name,
                   std::string_view y_name) {
  if (!x_name.empty()) {
    doc.Text(area.x + area.width / 2.0, area.y + area.height + 42.0, x_name, SvgAnchor::kMiddle,
             "axisname");
  }
  const double ly = area.y + area.height / 2.0;
  if (!y_name.empty()) doc.Text(area.x - 58.0, ly, y_name, SvgAnchor::kMiddle, "axisname", -90.0);
}

void DrawLegend(SvgDocument& doc, const PlotArea& area, std::span<const LegendItem> items,
                LegendCorner corner) {
  if (items.empty()) return;
  constexpr double kRow = 18.0;
  constexpr double kSample = 26.0;
  std::size_t longest = 0;
  for (const auto& item : items) longest = std::max(longest, item.label.size());
  // The width is an estimate, 6.6 px per byte of the longest label; 16 letters give about 150 px.
  // A wider font or a label with multi-byte characters changes the fit.
  const double width = kSample + 18.0 + 6.6 * static_cast<double>(longest);
  const double height = kRow * static_cast<double>(items.size()) + 8.0;
  const bool right = corner == LegendCorner::kTopRight || corner == LegendCorner::kBottomRight;
  const bool bottom = corner == LegendCorner::kBottomLeft || corner == LegendCorner::kBottomRight;
  const double x0 = right ? area.x + area.width - 8.0 - width : area.x + 8.0;
  const double y0 = bottom ? area.y + area.height - 8.0 - height : area.y + 8.0;
  doc.OpenGroup({{"class", "legend"}});
  doc.Rect(x0, y0, width, height, "legendbox");
  for (std::size_t k = 0; k < items.size(); ++k) {
    // This is the middle of the row, 13 px below the top of the box for the first and 18 px more
    // for each further one.
    const double cy = y0 + 4.0 + kRow * (static_cast<double>(k) + 0.5);
    const LegendItem& item = items[k];
    switch (item.mark) {
      case LegendMark::kArea:
        doc.Rect(x0 + 6.0, cy - 5.0, kSample, 10.0, item.css_class);
        break;
      case LegendMark::kDot:
        doc.Line(x0 + 6.0, cy, x0 + 6.0 + kSample, cy, "curve " + item.css_class);
        doc.Circle(x0 + 6.0 + kSample / 2.0, cy, 3.5, "dot " + item.css_class);
        break;
      case LegendMark::kLine:
        doc.Line(x0 + 6.0, cy, x0 + 6.0 + kSample, cy, "curve " + item.css_class);
        break;
    }
    doc.Text(x0 + 12.0 + kSample, cy + 4.5, item.label, SvgAnchor::kStart, "legendtext");
  }
  doc.CloseGroup();
}

}  // namespace rvtmatch
