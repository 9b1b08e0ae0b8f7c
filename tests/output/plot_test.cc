#include "output/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/error.h"
#include "output/plot_series.h"
#include "output/scratch.h"
#include "output/summary.h"
#include "output/xml_check.h"

namespace rvtmatch {
namespace {

using testing::CollectElements;
using testing::PointCount;
using testing::XmlElement;
using testing::XmlReader;

// A small run with values a log axis cannot show: a zero design value, a
// zero random-vibration response and the bin at 0 Hz.
RunResults SmallRun() {
  RunResults r;
  r.title = "R&D <TEST> RUN";
  r.base = "SMALL";
  r.synthesis = true;
  r.has_target = true;
  r.DAMP = 0.05f;
  r.freq = {0.1f, 0.5f, 1.0f, 5.0f, 20.0f};
  r.target = {0.01f, 0.0f, 0.2f, 0.3f, 0.15f};
  r.rvt = {0.011f, 0.09f, 0.0f, 0.31f, 0.14f};
  r.td = {0.012f, 0.08f, 0.19f, 0.29f, 0.16f};
  r.model_fas = {0.004f, 0.01f, 0.02f, 0.01f, 0.001f};
  for (int k = 0; k < 50; ++k) {
    r.bin_freq.push_back(0.5f * static_cast<float>(k));
    r.modulus.push_back(0.02f / (1.0f + 0.1f * static_cast<float>(k)));
  }
  r.passes.resize(3);
  r.passes[0].AMAX = 0.07f;
  r.passes[1].AMAX = 0.13f;
  r.passes[2].AMAX = 0.129f;
  r.DT = 0.01f;
  for (int j = 0; j < 3000; ++j) r.acc.push_back(0.1f * std::sin(0.05f * static_cast<float>(j)));
  r.acc[1234] = -0.1419f;
  r.PKA = 0.1419f;
  r.vel.assign(100, 1.0f);
  r.PKV = 1.0f;
  return r;
}

XmlElement Parsed(const std::string& svg) {
  XmlReader reader;
  auto root = reader.Parse(svg);
  EXPECT_TRUE(root.has_value()) << reader.error();
  return root ? *root : XmlElement{};
}

std::map<std::string, size_t> PointsBySeries(const XmlElement& root) {
  std::vector<const XmlElement*> curves;
  CollectElements(
      root, [](const XmlElement& e) { return e.Attribute("data-series") != nullptr; }, curves);
  std::map<std::string, size_t> points;
  for (const XmlElement* e : curves) {
    EXPECT_EQ(points.count(*e->Attribute("data-series")), 0u) << "one curve per series";
    points[*e->Attribute("data-series")] = PointCount(*e);
  }
  return points;
}

std::vector<std::string> PanelIds(const XmlElement& root) {
  std::vector<const XmlElement*> panels;
  CollectElements(
      root,
      [](const XmlElement& e) { return e.Attribute("class") && *e.Attribute("class") == "panel"; },
      panels);
  std::vector<std::string> ids;
  for (const XmlElement* p : panels) ids.push_back(*p->Attribute("id"));
  return ids;
}

TEST(PlotSvg, HoldsFivePanelsAndEveryDrawablePointOfEachCurve) {
  RunResults r = SmallRun();
  r.ratio = SpectralRatios(r.td, r.target);
  const XmlElement root = Parsed(PlotSvg(r));
  EXPECT_EQ(PanelIds(root),
            (std::vector<std::string>{"panel-a", "panel-b", "panel-c", "panel-d", "panel-e"}));
  const std::map<std::string, size_t> expected = {
      {"target", 4},  // the zero design value is left out
      {"band", 8},    // upper and lower edge
      {"rvt", 4},     // the zero response is left out
      {"td", 5},
      {"model", 5},
      {"modulus", 49},  // the bin at 0 Hz is left out
      {"ratio", 4},     // no ratio where the target is zero
      {"limit-0.9", 2},
      {"limit-1.3", 2},
      {"acceleration", ColumnExtrema(r.acc, kHistoryColumns).size()},
      {"velocity", 100},
      {"pga", 3},
      {"pgv", 3},
  };
  EXPECT_EQ(PointsBySeries(root), expected);
  EXPECT_LT(expected.at("acceleration"), r.acc.size()) << "the long record is thinned";
}

std::vector<double> PointYs(const XmlElement& e) {
  std::vector<double> ys;
  const std::string& points = *e.Attribute("points");
  for (size_t at = points.find(','); at != std::string::npos; at = points.find(',', at + 1)) {
    ys.push_back(std::stod(points.substr(at + 1)));
  }
  return ys;
}

const XmlElement* Series(const XmlElement& root, const std::string& name) {
  std::vector<const XmlElement*> found;
  CollectElements(
      root,
      [&](const XmlElement& e) {
        return e.Attribute("data-series") && *e.Attribute("data-series") == name;
      },
      found);
  return found.empty() ? nullptr : found[0];
}

// On a log axis the band edges stand log(1.3) above and log(1/0.9) below the
// target, so their pixel offsets are in the ratio log 1.3 / log(1/0.9).
TEST(PlotSvg, DrawsTheBandAtNinetyAndOneHundredThirtyPerCentOfTheTarget) {
  const XmlElement root = Parsed(PlotSvg(SmallRun()));
  const XmlElement* target = Series(root, "target");
  const XmlElement* band = Series(root, "band");
  ASSERT_TRUE(target && band);
  const std::vector<double> t = PointYs(*target);
  const std::vector<double> b = PointYs(*band);
  ASSERT_EQ(b.size(), 2 * t.size());
  // Pixels carry two decimals; offsets are about 10 and 24 px here.
  constexpr double kRatioTol = 2e-3;
  const double expected = std::log(1.3) / std::log(1.0 / 0.9);
  for (size_t i = 0; i < t.size(); ++i) {
    const double above = t[i] - b[i];                 // upper edge, y grows downwards
    const double below = b[b.size() - 1 - i] - t[i];  // lower edge, reversed
    EXPECT_NEAR(above / below, expected, kRatioTol) << "point " << i;
  }
}

// The points of a series as pixels.
std::vector<std::pair<double, double>> Points(const XmlElement& e) {
  std::vector<std::pair<double, double>> xy;
  const std::string& points = *e.Attribute("points");
  for (size_t at = 0; at < points.size();) {
    size_t comma = points.find(',', at);
    size_t end = points.find(' ', comma);
    if (end == std::string::npos) end = points.size();
    xy.push_back({std::stod(points.substr(at, comma - at)),
                  std::stod(points.substr(comma + 1, end - comma - 1))});
    at = end + 1;
  }
  return xy;
}

TEST(PlotSvg, DrawsTheTargetAfterTheComputedSpectraSoThatItStaysOnTop) {
  const std::string svg = PlotSvg(SmallRun());
  const size_t target = svg.find("data-series=\"target\"");
  ASSERT_NE(target, std::string::npos);
  for (const char* series : {"band", "rvt", "td"}) {
    EXPECT_LT(svg.find("data-series=\"" + std::string(series) + "\""), target) << series;
  }
}

TEST(PlotSvg, SpectraFourierAndRatioShareOneFrequencyAxisOverTheListedOscillators) {
  RunResults r = SmallRun();
  r.ratio = SpectralRatios(r.td, r.target);
  const XmlElement root = Parsed(PlotSvg(r));
  // The first and the last listed oscillators (0.1 and 20 Hz) sit on the
  // left and the right edge of the frame in all three panels (x = 100 to
  // 560 for (a) and (c), 700 to 1160 for (b)); pixels carry two decimals.
  constexpr double kPixelTol = 0.006;
  const auto ends = [&](const char* series) {
    const auto xy = Points(*Series(root, series));
    return std::pair<double, double>{xy.front().first, xy.back().first};
  };
  EXPECT_NEAR(ends("td").first, 100.0, kPixelTol);
  EXPECT_NEAR(ends("td").second, 560.0, kPixelTol);
  EXPECT_NEAR(ends("model").first, 700.0, kPixelTol);
  EXPECT_NEAR(ends("model").second, 1160.0, kPixelTol);
  const auto ratio = Points(*Series(root, "ratio"));
  EXPECT_NEAR(ratio.front().first, 100.0, kPixelTol);
  EXPECT_NEAR(ratio.back().first, 560.0, kPixelTol);
}

TEST(PlotSvg, DrawsTheRatioBetweenLimitLinesAtNinetyAndOneHundredThirtyPerCent) {
  RunResults r = SmallRun();
  r.ratio = SpectralRatios(r.td, r.target);
  const XmlElement root = Parsed(PlotSvg(r));
  const double y09 = Points(*Series(root, "limit-0.9")).front().second;
  const double y13 = Points(*Series(root, "limit-1.3")).front().second;
  // The ratio axis is linear: each point's pixel lies where its value puts
  // it between the two limit lines. Point and lines carry two decimals each:
  // three roundings of 0.005 px, one of them scaled by up to 1.75.
  constexpr double kPixelTol = 0.015;
  const auto ratio = Points(*Series(root, "ratio"));
  std::vector<float> defined;
  for (const float q : r.ratio) {
    if (!std::isnan(q)) defined.push_back(q);
  }
  ASSERT_EQ(ratio.size(), defined.size());
  for (size_t i = 0; i < ratio.size(); ++i) {
    const double expected = y09 + (static_cast<double>(defined[i]) - 0.9) / 0.4 * (y13 - y09);
    EXPECT_NEAR(ratio[i].second, expected, kPixelTol) << "point " << i;
  }
}

TEST(PlotSvg, LeavesOutTheRecordsPanelWithoutSynthesis) {
  RunResults r = SmallRun();
  r.synthesis = false;
  r.has_target = false;
  r.target.clear();
  r.td.clear();
  r.bin_freq.clear();
  r.modulus.clear();
  r.acc.clear();
  r.vel.clear();
  r.ratio.clear();
  const XmlElement root = Parsed(PlotSvg(r));
  EXPECT_EQ(PanelIds(root), (std::vector<std::string>{"panel-a", "panel-b", "panel-d"}));
  const std::map<std::string, size_t> expected = {{"rvt", 4}, {"model", 5}, {"pga", 3}, {"pgv", 3}};
  EXPECT_EQ(PointsBySeries(root), expected);
}

TEST(PlotSvg, KeepsTheTitleAsWrittenAndLabelsThePeakAsWritten) {
  const std::string svg = PlotSvg(SmallRun());
  const XmlElement root = Parsed(svg);
  std::vector<const XmlElement*> titles;
  CollectElements(
      root, [](const XmlElement& e) { return e.name == "title"; }, titles);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0]->text, "SMALL: R&D <TEST> RUN");
  std::vector<const XmlElement*> texts;
  CollectElements(
      root, [](const XmlElement& e) { return e.name == "text"; }, texts);
  bool peak = false, axis = false;
  for (const XmlElement* t : texts) {
    peak = peak || t->text == "peak 0.1419 g at 12.340 s";
    axis = axis || t->text == "Spectral acceleration SA (g)";
  }
  EXPECT_TRUE(peak) << "the acceleration peak at sample 1235 (12.34 s)";
  EXPECT_TRUE(axis);
}

TEST(WritePlot, RefusesAnExistingFileAndLeavesItAsItWas) {
  testing::ScratchDir scratch;
  WritePlot("SMALL.svg", SmallRun());
  const std::string first = testing::ReadText("SMALL.svg");
  EXPECT_EQ(first, PlotSvg(SmallRun()));
  RunResults other = SmallRun();
  other.title = "OTHER";
  EXPECT_THROW(WritePlot("SMALL.svg", other), Failure);
  EXPECT_EQ(testing::ReadText("SMALL.svg"), first);
  WritePlot("SMALL.svg", other, Existing::kReplace);
  EXPECT_EQ(testing::ReadText("SMALL.svg"), PlotSvg(other)) << "replaced when asked to";
}

}  // namespace
}  // namespace rvtmatch
