#include "suite/suite_files.h"

#include <algorithm>

#include "output/plot_axes.h"
#include "output/svg.h"
#include "textio/finite_text.h"

namespace rvtmatch {
namespace {

std::string Shown(const char* format, double a, double b = 0.0, double c = 0.0) {
  return FiniteText("the suite's files", format, a, b, c);
}

std::string RatioLine(const RatioFigures& f) {
  return Shown("lowest %.4f at %.4f s, ", f.lowest, f.lowest_period) +
         Shown("highest %.4f at %.4f s, mean %.4f", f.highest, f.highest_period, f.mean);
}

std::string Heading(const SuiteReport& r) {
  const double tlo = r.grid.periods[r.grid.first], thi = r.grid.periods[r.grid.last];
  std::string t =
      "Suite of " + std::to_string(r.runs.size()) + " runs of the deck " + r.deck + "\n";
  t += "target    " + r.target + "\n";
  if (!r.aim.empty()) t += "aim       " + r.aim + "\n";
  t += "range     " + Shown("%.4f to %.4f s, ", tlo, thi) +
       std::to_string(r.grid.last - r.grid.first + 1) + " periods (100 per decade), damping " +
       Shown("%g %%", r.damping_percent) + "\n";
  t += r.pairs ? "spectra   RotD100 of the pairs written (both components, 180 angles), double\n"
                 "          precision, exact for excitation linear between samples\n"
               : "spectra   of the records written, double precision, exact for excitation linear\n"
                 "          between samples\n";
  if (r.rule.code == SuiteCode::kNone) {
    t += "rule      none (no --code): matched and summarised, not judged\n";
  } else {
    t += "rule      " + std::string(r.rule.name) + ", " + std::string(r.rule.clause) +
         (r.scale_only ? ", amplitude-scaled records\n" : ", matched records\n");
  }
  return t;
}

std::string RunLines(const SuiteReport& r) {
  std::string t = r.pairs ? "\nRuns (pair's RotD100 / target over the range):\n"
                          : "\nRuns (record / target over the range):\n";
  size_t member = 0;
  for (const SuiteRunLine& run : r.runs) {
    t += "  " + run.label;
    if (run.factor) t += Shown("  factor %.6f", *run.factor);
    if (run.wall_s > 0.0) t += Shown("  %.2f s, CPU %.2f s", run.wall_s, run.cpu_s);
    if (run.ok) {
      t += "\n      " + RatioLine(r.judgement.member_ratio[member++]);
      if (!run.message.empty()) t += "\n      " + run.message;
    } else {
      t += "\n      FAILED: " + run.message;
    }
    t += "\n";
  }
  return t;
}

}  // namespace

std::string SuiteText(const SuiteReport& r) {
  std::string t = Heading(r) + RunLines(r);
  if (r.scale_only) {
    t += Shown(
        "\nScale factors: least squares of ln(factor x SA / target) over the range,\n"
        "then one common lift %.6f (the smallest at or above 1 that meets the rule)\n",
        r.lift);
  }
  if (!r.members.empty()) {
    t += (r.pairs ? "\nMean RotD100 of " : "\nMean of ") + std::to_string(r.members.size()) +
         (r.pairs ? " pairs / target: " : " records / target: ") +
         RatioLine(r.judgement.mean_ratio) + "\n";
    if (r.pairs) t += "Mean PGA of the larger component of each pair:\n";
    t += Shown("Mean PGA %.4f g, target's zero-period value %.4f g\n", r.judgement.mean_pga,
               r.target_pga);
  }
  if (r.rule.code != SuiteCode::kNone) {
    t += "\nCriteria of " + std::string(r.rule.clause) + ":\n";
    for (const Criterion& c : r.judgement.criteria) {
      t += std::string(c.pass ? "  pass  " : "  FAIL  ") + c.what + ": " + c.figure + "\n";
    }
    t += std::string("\nVerdict: the suite ") + (r.judgement.pass ? "meets " : "does not meet ") +
         std::string(r.rule.name) + "\n";
  }
  if (r.wall_s > 0.0) {
    t += Shown("\nTimes: runs %.2f s elapsed, %.2f s of CPU (elapsed / CPU %.3f)\n", r.wall_s,
               r.cpu_s, r.cpu_s > 0.0 ? r.wall_s / r.cpu_s : 0.0);
  }
  return t;
}

void WriteSuiteText(const std::string& path, const SuiteReport& r, Existing existing) {
  OutputFile file = OutputFile::CreateNew(path, existing);
  file.WriteText(SuiteText(r));
  file.Close();
}

void WriteSuiteCsv(const std::string& path, const SuiteReport& r, Existing existing) {
  const std::string unit = r.pairs ? "_rotd100_g" : "_g";
  std::string csv = "period_s,target_g,mean" + unit;
  for (const SuiteMember& m : r.members) csv += "," + m.name + unit;
  csv += "\r\n";
  for (size_t k = 0; k < r.grid.periods.size(); ++k) {
    csv += Shown("%.9g,%.9g", r.grid.periods[k], r.target_sa[k]);
    csv += Shown(",%.9g", r.members.empty() ? 0.0 : r.judgement.mean[k]);
    for (const SuiteMember& m : r.members) csv += Shown(",%.9g", m.sa[k]);
    csv += "\r\n";
  }
  OutputFile file = OutputFile::CreateNew(path, existing);
  file.WriteText(csv);
  file.Close();
}

namespace {

constexpr const char* kSuiteStyle =
    "text{font-family:sans-serif;font-size:13px;fill:#222}"
    ".grid{stroke:#ddd;stroke-width:1}.frame{fill:none;stroke:#444;stroke-width:1}"
    ".tick{stroke:#444}.axisname{font-size:14px}.title{font-size:16px;font-weight:bold}"
    ".curve{fill:none;stroke-linejoin:round}"
    ".record{stroke:#9bb7d4;stroke-width:1}.mean{stroke:#08519c;stroke-width:2.5}"
    ".target{stroke:#d62728;stroke-width:2}.limit{stroke:#d62728;stroke-width:1.5;"
    "stroke-dasharray:6 4}.range{fill:#fdd49e;fill-opacity:0.35;stroke:none}"
    ".legendbox{fill:#fff;fill-opacity:0.9;stroke:#999}.legendtext{font-size:12px}"
    ".ticklabel{font-size:12px;fill:#333}";

std::vector<SvgPoint> Points(const Axis& x, const Axis& y, const std::vector<double>& T,
                             const std::vector<double>& sa, double factor = 1.0) {
  std::vector<SvgPoint> p;
  for (size_t k = 0; k < T.size(); ++k) {
    if (sa[k] > 0.0) p.push_back({x.Map(T[k]), y.Map(factor * sa[k])});
  }
  return p;
}

}  // namespace

void WriteSuiteSvg(const std::string& path, const SuiteReport& r, Existing existing) {
  const PlotArea area{90.0, 60.0, 760.0, 470.0};
  SvgDocument doc(900.0, 600.0);
  doc.Title("Suite: record spectra, their mean and the target");
  doc.StyleSheet(kSuiteStyle);
  const std::vector<double>& T = r.grid.periods;
  const Axis x = Axis::Log({T.front(), T.back()}, area.x, area.x + area.width);
  std::vector<std::vector<float>> values{
      std::vector<float>(r.target_sa.begin(), r.target_sa.end())};
  for (const SuiteMember& m : r.members) values.emplace_back(m.sa.begin(), m.sa.end());
  std::vector<std::span<const float>> spans(values.begin(), values.end());
  const Axis y = Axis::Log(DecadeRange(spans, 4), area.y + area.height, area.y);
  doc.Text(area.x, 36.0,
           (r.pairs ? "RotD100 of " + std::to_string(r.members.size()) + " pairs, "
                    : "Response spectra of " + std::to_string(r.members.size()) + " records, ") +
               Shown("%g %% damping", r.damping_percent),
           SvgAnchor::kStart, "title");
  const double x0 = x.Map(T[r.grid.first]), x1 = x.Map(T[r.grid.last]);
  doc.Rect(x0, area.y, x1 - x0, area.height, "range");
  DrawFrame(doc, area, x, y, {}, {});
  doc.ClipRect("clip-suite", area.x, area.y, area.width, area.height);
  doc.OpenGroup({{"clip-path", "url(#clip-suite)"}});
  for (const SuiteMember& m : r.members) {
    doc.Polyline(Points(x, y, T, m.sa), "curve record", {{"data-series", m.name}});
  }
  std::vector<LegendItem> legend{{r.pairs ? "pairs (RotD100)" : "records", "curve record"}};
  if (!r.members.empty()) {
    doc.Polyline(Points(x, y, T, r.judgement.mean), "curve mean", {{"data-series", "mean"}});
    legend.push_back({"mean", "curve mean"});
  }
  doc.Polyline(Points(x, y, T, r.target_sa), "curve target", {{"data-series", "target"}});
  legend.push_back({"target", "curve target"});
  if (r.rule.code != SuiteCode::kNone) {
    doc.Polyline(Points(x, y, T, r.target_sa, r.rule.level), "curve limit",
                 {{"data-series", "limit"}});
    legend.push_back({Shown("%.0f %% of target", 100.0 * r.rule.level), "curve limit"});
  }
  doc.CloseGroup();
  legend.push_back({"range of the rule", "range", LegendMark::kArea});
  DrawAxisNames(doc, area, "Period (s)", "Spectral acceleration (g)");
  DrawLegend(doc, area, legend, LegendCorner::kBottomLeft);
  OutputFile file = OutputFile::CreateNew(path, existing);
  file.WriteText(doc.Finish());
  file.Close();
}

}  // namespace rvtmatch
