#include "output/plot.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "output/plot_axes.h"
#include "output/plot_series.h"
#include "output/summary.h"
#include "output/svg.h"
#include "textio/finite_text.h"
#include "textio/outfile.h"

namespace rvtmatch {
namespace {

constexpr std::string_view kStyle =
    "text{font-family:DejaVu Sans,Arial,Helvetica,sans-serif;font-size:13px;fill:#222}"
    ".heading{font-size:18px;font-weight:bold}.subheading{font-size:13px;fill:#444}"
    ".paneltitle{font-size:15px;font-weight:bold}.axisname{font-size:13px}"
    ".ticklabel{font-size:12px;fill:#333}.legendtext{font-size:12px}"
    ".frame{fill:none;stroke:#444;stroke-width:1}"
    ".grid{stroke:#d8d8d8;stroke-width:0.7}.minor{stroke:#eeeeee;stroke-width:0.6}"
    ".tick{stroke:#444;stroke-width:1}"
    ".legendbox{fill:#ffffff;fill-opacity:0.88;stroke:#aaaaaa;stroke-width:0.8}"
    ".curve{fill:none;stroke-width:1.8;stroke-linejoin:round}"
    ".halo{stroke:#ffffff;stroke-width:5;stroke-opacity:0.9}"
    ".target{stroke:#000000;stroke-width:2.2;stroke-dasharray:9 4}"
    ".ratio{stroke:#d62728}.limit{stroke:#444444;stroke-width:1.2;stroke-dasharray:6 4}"
    ".unity{stroke:#888888;stroke-width:1}.limitlabel{font-size:12px;fill:#444}"
    ".band{fill:#9aa5b1;fill-opacity:0.35;stroke:none}"
    ".rvt{stroke:#1f77b4}.td{stroke:#d62728}"
    ".model{stroke:#555555;stroke-dasharray:7 4}.modulus{stroke:#1f77b4;stroke-width:1.1}"
    ".history{stroke:#1f3f7f;stroke-width:0.8}.peak{fill:#d62728;stroke:#ffffff}"
    ".peaklabel{font-size:12px;fill:#d62728}"
    ".pga{stroke:#1f77b4}.pgv{stroke:#2ca02c}"
    ".dot.pga{fill:#1f77b4;stroke:none}.dot.pgv{fill:#2ca02c;stroke:none}";

// Where the panels sit on the page: (a) and (b) side by side; below (a)
// the ratio (c), on the same frequency axis, beside it the passes (d) as two
// short strips; without the ratio, the two plots of (d) side by side; the
// records (e) across the page below.
struct Layout {
  double height = 0.0;
  PlotArea spectra, fourier;  // (a), (b)
  PlotArea ratio;             // (c)
  PlotArea pga, pgv;          // (d)
  PlotArea histories;         // (e): all strips together
};

// Both flags must be the ones that decide whether the panels are drawn, or a gap or an overlap
// results. With the ratio, the strips of (d) span 650 to 745 and 775 to 870, so the lower one ends
// level with the ratio panel, at 650 + 220 = 870.
Layout PageLayout(bool with_ratio, bool with_histories) {
  Layout l;
  l.spectra = {100.0, 110.0, 460.0, 420.0};
  l.fourier = {700.0, 110.0, 460.0, 420.0};
  l.ratio = {100.0, 650.0, 460.0, 220.0};
  if (with_ratio) {
    l.pga = {700.0, 650.0, 460.0, 95.0};
    l.pgv = {700.0, 775.0, 460.0, 95.0};
  } else {
    l.pga = {100.0, 650.0, 460.0, 220.0};
    l.pgv = {700.0, 650.0, 460.0, 220.0};
  }
  l.histories = {100.0, 990.0, static_cast<double>(kHistoryColumns), 555.0};
  l.height = with_histories ? 1605.0 : 945.0;
  return l;
}

std::string Format(const char* format, double a, double b = 0.0) {
  return FiniteText("the plot (a label)", format, a, b);
}

// The drawn points of a curve: on a log axis only positive values, and
// nothing that is not finite.
std::vector<SvgPoint> CurvePoints(const Axis& x, const Axis& y, std::span<const float> xs,
                                  std::span<const float> ys) {
  std::vector<SvgPoint> points;
  const std::size_t n = std::min(xs.size(), ys.size());
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A skipped point leaves no break: the polyline joins its neighbours directly.
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
    // The negated comparison is applied only to an axis that is logarithmic, since Map would take
    // the logarithm of the value.
    if ((x.log() && !(xs[i] > 0.0f)) || (y.log() && !(ys[i] > 0.0f))) continue;
    points.push_back({x.Map(static_cast<double>(xs[i])), y.Map(static_cast<double>(ys[i]))});
  }
  return points;
}

void Curve(SvgDocument& doc, const Axis& x, const Axis& y, std::span<const float> xs,
           std::span<const float> ys, std::string_view series) {
  // A series that was not computed leaves no element in the page, rather than a polyline without
  // points.
  if (ys.empty()) return;
  doc.Polyline(CurvePoints(x, y, xs, ys), "curve " + std::string(series),
               {{"data-series", std::string(series)}});
}

// The caller closes this group after everything belonging to the panel, including text outside the
// clip.
void OpenPanel(SvgDocument& doc, std::string_view id, const PlotArea& area,
               std::string_view title) {
  doc.OpenGroup({{"id", "panel-" + std::string(id)}, {"class", "panel"}});
  doc.Text(area.x, area.y - 14.0, title, SvgAnchor::kStart, "paneltitle");
}

// Clip ids are global to the SVG page, so each id passed in must be unique. The record strips use
// c0, c1 and c2, which stay distinct from the c of the ratio panel.
void OpenClipped(SvgDocument& doc, std::string_view id, const PlotArea& area) {
  const std::string clip = "clip-" + std::string(id);
  doc.ClipRect(clip, area.x, area.y, area.width, area.height);
  doc.OpenGroup({{"clip-path", "url(#" + clip + ")"}});
}

void DrawBand(SvgDocument& doc, const Axis& x, const Axis& y, const RunResults& r) {
  const MatchWindow band;
  const std::vector<float> upper = Scaled(r.target, band.band_hi);
  const std::vector<float> lower = Scaled(r.target, band.band_lo);
  std::vector<SvgPoint> outline = CurvePoints(x, y, r.freq, upper);
  const std::vector<SvgPoint> low = CurvePoints(x, y, r.freq, lower);
  // Appending the lower edge backwards makes the outline run round the band without crossing
  // itself: for three frequencies it goes u1, u2, u3, l3, l2, l1.
  outline.insert(outline.end(), low.rbegin(), low.rend());
  doc.Polygon(outline, "band", {{"data-series", "band"}});
}

// The frequency axis of (a), (b) and (c): the listed oscillators.
Axis FrequencyAxis(const RunResults& r, const PlotArea& area) {
  const std::span<const float> freq_only[] = {r.freq};
  return Axis::Log(DataRange(freq_only), area.x, area.x + area.width);
}

void PanelSpectra(SvgDocument& doc, const RunResults& r, const PlotArea& area) {
  const bool sa = r.kind == SpectrumKind::kSa;
  const std::vector<float> upper = Scaled(r.target, MatchWindow{}.band_hi);
  const std::span<const float> values[] = {r.target, upper, r.rvt, r.td, r.rotd100, r.rotd50};
  const Axis x = FrequencyAxis(r, area);
  const Axis y = Axis::Log(DecadeRange(values, 5), area.y + area.height, area.y);
  OpenPanel(doc, "a", area,
            Format("(a) Response spectra, %g %% damping", 100.0 * static_cast<double>(r.DAMP)));
  DrawFrame(doc, area, x, y, {}, {});
  OpenClipped(doc, "a", area);
  std::vector<LegendItem> legend;
  if (r.has_target) {
    DrawBand(doc, x, y, r);
    const MatchWindow band;
    legend.push_back({Format("%g to %g times the target", static_cast<double>(band.band_lo),
                             static_cast<double>(band.band_hi)),
                      "band", LegendMark::kArea});
    legend.push_back({"design target", "target", LegendMark::kLine});
  }
  Curve(doc, x, y, r.freq, r.rvt, "rvt");
  legend.push_back({"random vibration", "rvt", LegendMark::kLine});
  if (r.pair) {
    // A pair: its orientation-independent spectra instead of one record's.
    // (the time-domain colour for the matched RotD100, the green of the
    // peak-velocity curve for RotD50)
    Curve(doc, x, y, r.freq, r.rotd100, "td");
    legend.push_back({"RotD100 of the pair", "td", LegendMark::kLine});
    Curve(doc, x, y, r.freq, r.rotd50, "pgv");
    legend.push_back({"RotD50 of the pair", "pgv", LegendMark::kLine});
  } else if (!r.td.empty()) {
    Curve(doc, x, y, r.freq, r.td, "td");
    legend.push_back({"time domain, final record", "td", LegendMark::kLine});
  }
  // The target goes on top, over a white halo, so that the computed curves
  // that follow it closely do not hide it.
  if (r.has_target) {
    doc.Polyline(CurvePoints(x, y, r.freq, r.target), "curve halo");
    Curve(doc, x, y, r.freq, r.target, "target");
  }
  doc.CloseGroup();
  // SA falls to the peak acceleration at high frequencies and SV to nearly
  // nothing there, so one lower corner stays free in each case.
  DrawLegend(doc, area, legend, sa ? LegendCorner::kBottomRight : LegendCorner::kBottomLeft);
  DrawAxisNames(doc, area, "Frequency (Hz)",
                sa ? "Spectral acceleration SA (g)" : "Pseudo spectral velocity SV (cm/s)");
  doc.CloseGroup();
}

void PanelFourier(SvgDocument& doc, const RunResults& r, const PlotArea& area) {
  const std::span<const float> values[] = {r.model_fas, r.modulus};
  const Axis x = FrequencyAxis(r, area);
  const Axis y = Axis::Log(DecadeRange(values, 6), area.y + area.height, area.y);
  OpenPanel(doc, "b", area, "(b) Fourier amplitude");
  DrawFrame(doc, area, x, y, {}, {});
  OpenClipped(doc, "b", area);
  std::vector<LegendItem> legend = {{"model spectrum", "model", LegendMark::kLine}};
  Curve(doc, x, y, r.freq, r.model_fas, "model");
  if (!r.modulus.empty()) {
    // The modulus is sampled at the transform bins, not at the oscillators, so it needs its own
    // frequencies. The axis still follows the oscillators, and bins beyond their range are hidden
    // by the clip.
    Curve(doc, x, y, r.bin_freq, r.modulus, "modulus");
    legend.push_back({"final matched modulus", "modulus", LegendMark::kLine});
  }
  doc.CloseGroup();
  // An omega-square spectrum rises as f^2 from low frequencies and the
  // range spans six decades below its top, so the lower left stays free.
  DrawLegend(doc, area, legend, LegendCorner::kBottomLeft);
  DrawAxisNames(doc, area, "Frequency (Hz)", "Fourier amplitude (g.s)");
  doc.CloseGroup();
}

// Ratio axis: at least 0.6 to 1.5, widened in steps of 0.1 to hold every
// finite ratio.
AxisRange RatioRange(std::span<const float> ratio) {
  double lo = 0.6, hi = 1.5;
  for (const float q : ratio) {
    if (!std::isfinite(q)) continue;
    // Rounding goes outwards to the next tenth: a ratio of 0.47 lowers the bottom to 0.4, and 1.62
    // raises the top to 1.7.
    lo = std::min(lo, std::floor(10.0 * static_cast<double>(q)) / 10.0);
    hi = std::max(hi, std::ceil(10.0 * static_cast<double>(q)) / 10.0);
  }
  // The lower end never goes below zero, even if a ratio is negative.
  return {std::max(lo, 0.0), hi};
}

// Draws a level across the whole frequency range. The six digits of %g turn 0.9f, which is
// slightly below 0.9, into the series name limit-0.9.
void LimitLine(SvgDocument& doc, const Axis& x, const Axis& y, float level) {
  const AxisRange xr = x.range();
  const std::vector<float> xs = {static_cast<float>(xr.lo), static_cast<float>(xr.hi)};
  const std::vector<float> ys = {level, level};
  const std::string name = Format("limit-%g", static_cast<double>(level));
  doc.Polyline(CurvePoints(x, y, xs, ys), "curve limit", {{"data-series", name}});
}

void PanelRatio(SvgDocument& doc, const RunResults& r, const PlotArea& area) {
  const MatchWindow band;
  const Axis x = FrequencyAxis(r, area);
  const AxisRange yr = RatioRange(r.ratio);
  const Axis y = Axis::Linear(yr, area.y + area.height, area.y);
  OpenPanel(doc, "c", area,
            Format("(c) Time domain / target, %g to %g", static_cast<double>(band.band_lo),
                   static_cast<double>(band.band_hi)));
  DrawFrame(doc, area, x, y, {}, ChooseLinearTicks(yr, 5));
  OpenClipped(doc, "c", area);
  // The lines go in before the ratio curve so that the curve stays on top of them.
  doc.Line(area.x, y.Map(1.0), area.x + area.width, y.Map(1.0), "unity");
  LimitLine(doc, x, y, band.band_lo);
  LimitLine(doc, x, y, band.band_hi);
  Curve(doc, x, y, r.freq, r.ratio, "ratio");
  doc.CloseGroup();
  // These labels come after the clipped group is closed, so they lie over the curve and are not
  // cut at the frame.
  for (const float level : {band.band_lo, band.band_hi}) {
    doc.Text(area.x + area.width - 6.0, y.Map(static_cast<double>(level)) - 5.0,
             Format("%g", static_cast<double>(level)), SvgAnchor::kEnd, "limitlabel");
  }
  DrawAxisNames(doc, area, "Frequency (Hz)", r.kind == SpectrumKind::kSa ? "SA ratio" : "SV ratio");
  doc.CloseGroup();
}

// Describes one strip of panel (e). The text and sample members are views, so the results they
// point to must outlive the drawing. The peak is carried separately because the label shows this
// value, while the marker is placed from the samples.
struct Record {
  std::string_view series;
  std::string_view name;  // axis name with unit
  std::string_view unit;
  std::span<const float> values;
  float peak;  // as written in the file
};

void HistoryStrip(SvgDocument& doc, const Record& rec, float DT, const PlotArea& area, bool bottom,
                  int index) {
  // The axis runs one step past the last sample: 4000 samples at 0.005 s give 20 s, with the last
  // sample at 19.995 s.
  const double duration = static_cast<double>(rec.values.size()) * static_cast<double>(DT);
  float largest = 0.0f;
  for (const float v : rec.values) largest = std::max(largest, std::fabs(v));
  // RoundUp returns 1 for zero, so a record of zeros still gets an axis from -1 to 1 instead of an
  // empty range.
  const double top = RoundUp(static_cast<double>(largest));
  const Axis x = Axis::Linear({0.0, duration}, area.x, area.x + area.width);
  const Axis y = Axis::Linear({-top, top}, area.y + area.height, area.y);
  LinearTicks x_ticks = ChooseLinearTicks({0.0, duration}, 10);
  // The upper strips keep their ticks and grid lines but drop the numbers, as all strips share the
  // time axis labelled at the bottom.
  x_ticks.labelled = bottom;
  DrawFrame(doc, area, x, y, x_ticks, ChooseLinearTicks({-top, top}, 4));
  OpenClipped(doc, std::string("c").append(std::to_string(index)), area);
  std::vector<SvgPoint> points;
  // The selection yields sample indices, so the time of a point comes from its true position in
  // the record and thinning does not shift it. The column count equals the width of the strip in
  // pixels.
  for (const int32_t j : ColumnExtrema(rec.values, kHistoryColumns)) {
    const double t = j * static_cast<double>(DT);
    points.push_back(
        {x.Map(t), y.Map(static_cast<double>(rec.values[static_cast<std::size_t>(j)]))});
  }
  doc.Polyline(points, "curve history", {{"data-series", std::string(rec.series)}});
  doc.CloseGroup();
  const int32_t at = PeakIndex(rec.values);
  // A negative index means there is no peak to mark, and then the label is left out too.
  if (at >= 0) {
    const double t = at * static_cast<double>(DT);
    doc.Circle(x.Map(t), y.Map(static_cast<double>(rec.values[static_cast<std::size_t>(at)])), 4.0,
               "peak");
    std::string label = Format("peak %.4f ", static_cast<double>(rec.peak));
    label += rec.unit;
    label += Format(" at %.3f s", t);
    doc.Text(area.x + area.width - 8.0, area.y + 16.0, label, SvgAnchor::kEnd, "peaklabel");
  }
  doc.Text(area.x - 58.0, area.y + area.height / 2.0, rec.name, SvgAnchor::kMiddle, "axisname",
           -90.0);
}

void PanelHistories(SvgDocument& doc, const RunResults& r, const PlotArea& area) {
  // The acceleration strip is always present; velocity and displacement join only when they hold
  // samples, and the strip height adapts to the count.
  std::vector<Record> records = {{"acceleration", "Acceleration (g)", "g", r.acc, r.PKA}};
  if (!r.vel.empty()) records.push_back({"velocity", "Velocity (cm/s)", "cm/s", r.vel, r.PKV});
  if (!r.dis.empty()) {
    records.push_back({"displacement", "Displacement (cm)", "cm", r.dis, r.PKD});
  }
  OpenPanel(doc, "e", area, "(e) Records written");
  constexpr double kGap = 22.0;
  const double n = static_cast<double>(records.size());
  // The 30 px held back leave room for the time labels under the lowest strip. Three records give
  // (555 - 30 - 44) / 3, about 160 px each; a single one gets 525 px.
  const double strip = (area.height - 30.0 - kGap * (n - 1.0)) / n;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const PlotArea a{area.x, area.y + static_cast<double>(k) * (strip + kGap), area.width, strip};
    HistoryStrip(doc, records[k], r.DT, a, k + 1 == records.size(), static_cast<int>(k));
  }
  doc.Text(area.x + area.width / 2.0, area.y + area.height + 10.0, "Time (s)", SvgAnchor::kMiddle,
           "axisname");
  doc.CloseGroup();
}

void PassPlot(SvgDocument& doc, std::span<const float> values, std::string_view series,
              std::string_view y_name, const PlotArea& area, bool x_named) {
  const double n = static_cast<double>(values.size());
  float largest = 0.0f;
  for (const float v : values) largest = std::max(largest, v);
  // The 15 % headroom keeps the highest dot off the frame: a largest value of 0.4 becomes 0.46 and
  // the axis ends at 0.5.
  const AxisRange yr{0.0, RoundUp(1.15 * static_cast<double>(largest))};
  // Half a pass is added at either end so that the first and last dots lie inside the frame.
  const Axis x = Axis::Linear({-0.5, n - 0.5}, area.x, area.x + area.width);
  const Axis y = Axis::Linear(yr, area.y + area.height, area.y);
  // The lower limit of 1 keeps the range from collapsing with a single pass, for which no ticks
  // would be chosen.
  LinearTicks x_ticks = ChooseLinearTicks({0.0, std::max(1.0, n - 1.0)}, 10);
  x_ticks.decimals = 0;
  x_ticks.labelled = x_named;
  // Passes are whole numbers, but the chosen step may be a fraction. With four passes the step is
  // 0.5, and only 0, 1, 2 and 3 survive; with one pass only 0 does.
  std::erase_if(x_ticks.values, [&](double v) { return v > n - 1.0 || v != std::floor(v); });
  // A 95 px strip has room for about two intervals, the 220 px plot for four.
  DrawFrame(doc, area, x, y, x_ticks, ChooseLinearTicks(yr, area.height < 150.0 ? 2 : 4));
  std::vector<float> pass(values.size());
  for (std::size_t k = 0; k < pass.size(); ++k) pass[k] = static_cast<float>(k);
  Curve(doc, x, y, pass, values, series);
  for (std::size_t k = 0; k < pass.size(); ++k) {
    doc.Circle(x.Map(static_cast<double>(pass[k])), y.Map(static_cast<double>(values[k])), 3.5,
               "dot " + std::string(series));
  }
  DrawAxisNames(doc, area, x_named ? "Random-vibration pass" : "", y_name);
}

// Stacked strips (pgv below pga) share the pass axis named under the lower.
void PanelPasses(SvgDocument& doc, const RunResults& r, const PlotArea& pga, const PlotArea& pgv) {
  std::vector<float> a, v;
  for (const PEAKS& p : r.passes) {
    a.push_back(p.AMAX);
    v.push_back(p.VMAX);
  }
  OpenPanel(doc, "d", pga, "(d) Peak ground motion by random-vibration pass");
  // Side by side, both plots start at the same height and each names its pass axis; stacked, only
  // the lower one does.
  const bool stacked = pgv.y > pga.y;
  PassPlot(doc, a, "pga", "PGA (g)", pga, !stacked);
  PassPlot(doc, v, "pgv", "PGV (cm/s)", pgv, true);
  doc.CloseGroup();
}

std::string Subheading(const RunResults& r) {
  // Two calls are joined because Format accepts no more than two numbers.
  std::string text = Format("MW %.2f, hypocentral distance %.1f km", static_cast<double>(r.MW),
                            static_cast<double>(r.R)) +
                     Format(", stress drop %g bar", static_cast<double>(r.DSIGMA));
  if (r.synthesis) {
    // Keeps only the file name of the seed, so a/b.txt becomes b.txt. Without a slash,
    // find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole text.
    text += "; seed " + r.seed.substr(r.seed.find_last_of('/') + 1);
  } else {
    text += "; random-vibration estimates only";
  }
  return text;
}

}  // namespace

std::string PlotSvg(const RunResults& r) {
  // These two flags steer both the layout and the panel calls below, which keeps the two in
  // agreement.
  const bool histories = r.synthesis && !r.acc.empty();
  const bool ratio = r.has_target && !r.td.empty();
  const Layout layout = PageLayout(ratio, histories);
  SvgDocument doc(kPlotWidth, layout.height);
  doc.Title(r.base + ": " + r.title);
  doc.StyleSheet(kStyle);
  doc.Text(40.0, 34.0, r.base + ": " + r.title, SvgAnchor::kStart, "heading");
  doc.Text(40.0, 56.0, Subheading(r), SvgAnchor::kStart, "subheading");
  PanelSpectra(doc, r, layout.spectra);
  PanelFourier(doc, r, layout.fourier);
  if (ratio) PanelRatio(doc, r, layout.ratio);
  PanelPasses(doc, r, layout.pga, layout.pgv);
  if (histories) PanelHistories(doc, r, layout.histories);
  return doc.Finish();
}

// The page is built completely before the file is created, so an exception while drawing leaves no
// new file behind.
void WritePlot(const std::string& path, const RunResults& results, Existing existing) {
  const std::string text = PlotSvg(results);
  OutputFile file = OutputFile::CreateNew(path, existing);
  file.WriteText(text);
  file.Close();
}

}  // namespace rvtmatch
