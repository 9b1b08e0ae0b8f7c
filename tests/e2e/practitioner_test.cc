// The outputs asked for by options (--plot, --csv, --summary) on whole runs
// of the bundled example and of a run without synthesis: what they hold
// agrees with the data files and the listing of the same run, they open in a
// browser, and a second run never overwrites them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "output/plot.h"
#include "output/plot_series.h"
#include "output/png_check.h"
#include "output/xml_check.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;

// E15.7 keeps 7 significant digits: half a unit of the last is at most
// 5e-7 of the value; a float read back adds 6e-8.
constexpr double kSpectralRel = 6e-7;
// E12.5 keeps 5 significant digits.
constexpr double kHistoryRel = 5.1e-5;
// The summary prints ratios with four decimals; the ratios recomputed from
// the 7-digit listing differ from the program's by about 1e-6.
constexpr double kSummaryAbs = 5e-5 + 2e-6;

// Empty lines inside the text are kept, so callers can address header lines by index; a newline at
// the very end adds no extra line. One carriage return before each newline is dropped. For example
// "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Fixed-width numbers of a line.
std::vector<double> Numbers(const std::string& line, size_t width) {
  // Fields are cut by position and not at spaces, so numbers that touch each other still come
  // apart. A remainder shorter than the width is ignored: a line of 92 characters at width 15
  // gives six values. A blank or unreadable field counts as 0, because strtod reports no error
  // here.
  std::vector<double> values;
  for (size_t at = 0; at + width <= line.size(); at += width) {
    values.push_back(std::strtod(line.substr(at, width).c_str(), nullptr));
  }
  return values;
}

// Rows of a spectral values file: FREQ, FAS, RSA|PAA, RSV|PRV, TSV, SPRAT.
std::vector<std::vector<double>> SpectralRows(const fs::path& file) {
  const std::vector<std::string> lines = Lines(ReadFile(file));
  std::vector<std::vector<double>> rows;
  // The first three lines are headings and are skipped. Row 0 is therefore the fourth line of the
  // file, and it pairs with the first oscillator in the CSV and in the tests below.
  for (size_t k = 3; k < lines.size(); ++k) rows.push_back(Numbers(lines[k], 15));
  return rows;
}

// One record file read back: the time step DT in seconds and the samples in file order.
struct History {
  double DT = 0.0;
  std::vector<double> samples;
};

// The time step is taken from ten characters of the third line, after the first 15; the samples
// start on the fourth line, 12 characters each, and run on from line to line. A file with fewer
// than three lines makes at() throw, so the test fails instead of comparing nothing.
History ReadHistory(const fs::path& file) {
  const std::vector<std::string> lines = Lines(ReadFile(file));
  History h;
  h.DT = std::strtod(lines.at(2).substr(15, 10).c_str(), nullptr);
  for (size_t k = 3; k < lines.size(); ++k) {
    for (const double v : Numbers(lines[k], 12)) h.samples.push_back(v);
  }
  return h;
}

// Rows of a CSV file with plain fields (the program quotes nothing here).
std::vector<std::vector<std::string>> CsvRows(const fs::path& file) {
  const std::string text = ReadFile(file);
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << file << ": row not ended by CRLF";
    // The check above does not leave the function, so the loop has to be left here. Otherwise
    // start would become npos + 2, which wraps round to 1, and the same text would be read again
    // without end.
    if (end == std::string::npos) break;
    // Starting with one empty field and adding another at each comma keeps empty columns in place:
    // "a,,b" gives three fields and a trailing comma gives an empty last one. The run without
    // synthesis relies on this for its blank columns.
    std::vector<std::string> fields(1);
    for (const char c : text.substr(start, end - start)) {
      if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    rows.push_back(fields);
    start = end + 2;
  }
  return rows;
}

// The tolerance scales with the expected value: 0.5 at a relative 6e-7 allows a difference of
// 3e-7. The tiny constant only matters when the expected value is zero, where both sides must then
// practically agree. A NaN on either side fails, since the comparison is false.
void ExpectRelative(double actual, double expected, double rel, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), rel * std::fabs(expected) + 1e-30)
      << what << ": " << actual << " against " << expected;
}

// Comparing two of these maps compares names and bytes together, so a file added, removed or
// changed between two runs shows up. Names that begin with a dot are left out.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] != '.') files[name] = ReadFile(e.path());
  }
  return files;
}

class ExampleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyScenario(TestScenario("example"), dir_.path());
    // The options stand before, between and after the file names.
    run_ = RunProgram(dir_.path(),
                      {"--plot", "deck.dat", "--csv", "report.txt", "freq.dat", "--summary"});
    ASSERT_EQ(run_.status, 0) << run_.err;
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }

  // Declared as a member so that the folder outlives SetUp and the test body can still read the
  // files of the run.
  ScratchDir dir_{"practitioner"};
  RunResult run_;
};

TEST_F(ExampleRun, SpectraCsvReadsBackToTheSpectralDataFiles) {
  const auto rvt = SpectralRows(Path("EX65.R03"));
  const auto sdf = SpectralRows(Path("EX65.S06"));
  const auto csv = CsvRows(Path("EX65.spectra.csv"));
  // One heading row comes before the data, so CSV row i + 1 belongs to listing row i. The size
  // checks are fatal because the indexing below depends on them.
  ASSERT_EQ(csv.size(), sdf.size() + 1);
  ASSERT_EQ(csv[0].size(), 7u);
  EXPECT_EQ(csv[0][2], "target SA (g)");
  for (size_t i = 0; i < sdf.size(); ++i) {
    const auto& f = csv[i + 1];
    ASSERT_EQ(f.size(), 7u);
    const std::string row = "row " + std::to_string(i + 1);
    ExpectRelative(std::stod(f[0]), sdf[i][0], kSpectralRel, row + " frequency");
    ExpectRelative(std::stod(f[1]), 1.0 / sdf[i][0], 2 * kSpectralRel, row + " period");
    ExpectRelative(std::stod(f[2]), sdf[i][4], kSpectralRel, row + " target");
    ExpectRelative(std::stod(f[3]), rvt[i][2], kSpectralRel, row + " random vibration");
    ExpectRelative(std::stod(f[4]), sdf[i][2], kSpectralRel, row + " time domain");
    // The expected ratio is the quotient of two rounded listing values, each off by up to the
    // single tolerance, so their errors can add up to twice that.
    ExpectRelative(std::stod(f[5]), sdf[i][2] / sdf[i][4], 2 * kSpectralRel, row + " ratio");
    ExpectRelative(std::stod(f[6]), sdf[i][1], kSpectralRel, row + " Fourier amplitude");
  }
}

TEST_F(ExampleRun, HistoriesCsvReadsBackToTheRecordFiles) {
  const History acc = ReadHistory(Path("EX65.A06"));
  const History vel = ReadHistory(Path("EX65.V06"));
  const History dis = ReadHistory(Path("EX65.D06"));
  const auto csv = CsvRows(Path("EX65.histories.csv"));
  ASSERT_EQ(csv.size(), acc.samples.size() + 1);
  EXPECT_EQ(csv[0], (std::vector<std::string>{"time (s)", "acceleration (g)",
                                              "velocity of the periodic synthesis (cm/s)",
                                              "displacement of the periodic synthesis (cm)"}));
  for (size_t j = 0; j < acc.samples.size(); ++j) {
    const auto& f = csv[j + 1];
    ASSERT_EQ(f.size(), 4u);
    const std::string row = "sample " + std::to_string(j + 1);
    // Time is checked with an absolute tolerance because the first sample lies at time 0, where a
    // relative one would leave no room.
    EXPECT_NEAR(std::stod(f[0]), static_cast<double>(j) * acc.DT, 1e-9) << row;
    ExpectRelative(std::stod(f[1]), acc.samples[j], kHistoryRel, row + " acceleration");
    ExpectRelative(std::stod(f[2]), vel.samples[j], kHistoryRel, row + " velocity");
    ExpectRelative(std::stod(f[3]), dis.samples[j], kHistoryRel, row + " displacement");
  }
}

TEST_F(ExampleRun, SummaryRatiosAgreeWithTheSdfListing) {
  // The summary's figures are worked out again from the listing, with the same quotient as the CSV
  // ratio column. The starting values lie beyond any plausible ratio, so the first row replaces
  // both.
  double lo = 1e30, hi = 0.0, sum = 0.0;
  int count = 0, outside = 0;
  for (const auto& row : SpectralRows(Path("EX65.S06"))) {
    const double ratio = row[2] / row[4];
    lo = std::min(lo, ratio);
    hi = std::max(hi, ratio);
    sum += ratio;
    ++count;
    // A ratio equal to a limit counts as inside; 0.89 and 1.31 are outside.
    if (ratio < 0.9 || ratio > 1.3) ++outside;
  }
  std::smatch m;
  // The groups are, in order, the number of oscillators, the smallest, largest and mean ratio, and
  // the number outside the limits. The matches refer to characters of run_.out, so they must be
  // read while that string is unchanged.
  ASSERT_TRUE(std::regex_search(run_.out, m,
                                std::regex("over all (\\d+) listed oscillators[^\\n]*\\n *smallest "
                                           "([0-9.]+), largest ([0-9.]+), mean ([0-9.]+); "
                                           "(\\d+) outside 0.9 to 1.3")))
      << run_.out;
  EXPECT_EQ(std::stoi(m[1]), count);
  EXPECT_NEAR(std::stod(m[2]), lo, kSummaryAbs);
  EXPECT_NEAR(std::stod(m[3]), hi, kSummaryAbs);
  EXPECT_NEAR(std::stod(m[4]), sum / count, kSummaryAbs);
  EXPECT_EQ(std::stoi(m[5]), outside);
  EXPECT_NE(run_.out.find("PGA 0.1419 g, PGV 17.9876 cm/s, PGD 5.6749 cm"), std::string::npos)
      << "the peaks of the report's time-history page";
  EXPECT_NE(run_.out.find("MW 6.50, hypocentral distance 24.99 km, stress drop 100.0 bar"),
            std::string::npos);
  // The list has a fixed order, the CSV files before the plot, although the command line in SetUp
  // names --plot first.
  EXPECT_NE(run_.out.find("files         report.txt EX65.R03 EX65.S06 EX65.A06 EX65.V06 EX65.D06 "
                          "EX65.spectra.csv EX65.histories.csv EX65.svg\n"),
            std::string::npos)
      << run_.out;
}

// Curves are found by their data-series attribute, wherever they stand in the tree. The map holds
// one count for each name, so if a name occurred twice the later element's count would stay.
std::map<std::string, size_t> PointsBySeries(const XmlElement& root) {
  std::vector<const XmlElement*> curves;
  CollectElements(
      root, [](const XmlElement& e) { return e.Attribute("data-series") != nullptr; }, curves);
  std::map<std::string, size_t> points;
  for (const XmlElement* e : curves) points[*e->Attribute("data-series")] = PointCount(*e);
  return points;
}

// The ids come in the order in which the tree is walked, and the tests compare that order too. An
// element of class "panel" must carry an id, which is read directly.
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

// This calls the program's own thinning on the samples read back, so the test shows that the plot
// draws the thinned curve, not that the thinning itself is right.
size_t ThinnedPoints(const History& h) {
  const std::vector<float> samples(h.samples.begin(), h.samples.end());
  return ColumnExtrema(samples, kHistoryColumns).size();
}

TEST_F(ExampleRun, PlotIsXmlWithFivePanelsAndTheRunsCurvePoints) {
  XmlReader reader;
  const auto root = reader.Parse(ReadFile(Path("EX65.svg")));
  ASSERT_TRUE(root.has_value()) << reader.error();
  EXPECT_EQ(root->name, "svg");
  EXPECT_EQ(PanelIds(*root),
            (std::vector<std::string>{"panel-a", "panel-b", "panel-c", "panel-d", "panel-e"}));
  const size_t oscillators = SpectralRows(Path("EX65.S06")).size();
  const History acc = ReadHistory(Path("EX65.A06"));
  // The whole map is compared, so a missing series and an unexpected one both fail. The band takes
  // two points for each oscillator and each limit line just its two ends. A record of 4096 samples
  // would give 2049 points for the modulus.
  const std::map<std::string, size_t> expected = {
      {"target", oscillators},
      {"band", 2 * oscillators},
      {"rvt", oscillators},
      {"td", oscillators},
      {"model", oscillators},
      {"modulus", acc.samples.size() / 2 + 1},  // NF bins from F1 > 0
      {"ratio", oscillators},
      {"limit-0.9", 2},
      {"limit-1.3", 2},
      {"acceleration", ThinnedPoints(acc)},
      {"velocity", ThinnedPoints(ReadHistory(Path("EX65.V06")))},
      {"displacement", ThinnedPoints(ReadHistory(Path("EX65.D06")))},
      {"pga", 4},  // NIT1 = 3: passes 0 to 3
      {"pgv", 4},
  };
  EXPECT_EQ(PointsBySeries(*root), expected);
}

TEST_F(ExampleRun, PlotRendersInHeadlessChromiumAsAPictureWithCurves) {
  const fs::path chromium = "/usr/bin/chromium";
  // Without the browser the test is skipped, not failed, so the suite still runs on machines that
  // lack it.
  if (!fs::exists(chromium)) {
    GTEST_SKIP() << "/usr/bin/chromium is not installed (Debian package 'chromium'); "
                    "the rendering check needs it";
  }
  const fs::path png = Path("plot.png");
  const fs::path profile = Path("chromium-profile");
  // The profile, picture and log all go to the scratch folder, so the browser neither uses nor
  // leaves a profile elsewhere. The window size fixes the picture size that is checked below.
  const std::string command =
      chromium.string() +
      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync"
      " --user-data-dir='" +
      profile.string() + "' --screenshot='" + png.string() + "' --window-size=1200,1600 'file://" +
      Path("EX65.svg").string() + "' > '" + Path("chromium.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("chromium.log"));
  std::string error;
  const auto image = DecodePng(ReadFile(png), &error);
  ASSERT_TRUE(image.has_value()) << error;
  EXPECT_EQ(image->width, 1200u);
  EXPECT_EQ(image->height, 1600u);
  size_t ink = 0, red = 0, blue = 0;
  for (size_t p = 0; p + 2 < image->rgb.size(); p += 3) {
    const int r = image->rgb[p], g = image->rgb[p + 1], b = image->rgb[p + 2];
    // The three counts overlap: a pixel of 200, 40, 40 is both ink and red, while a pale grey of
    // 240 in each channel counts as background.
    if (r < 235 || g < 235 || b < 235) ++ink;
    if (r > 170 && g < 90 && b < 90) ++red;    // time-domain curve, peak marks
    if (b > 140 && r < 90 && g < 160) ++blue;  // random-vibration curve, modulus
  }
  // For 1200 by 1600 this is 1,920,000 pixels, so the ink limit below is 38,400, or two per cent.
  const size_t pixels = static_cast<size_t>(image->width) * image->height;
  // Text, frames, grids and curves cover a few per cent of the page; a
  // blank or text-only page stays far below these counts.
  EXPECT_GT(ink, pixels / 50) << "ink " << ink << " of " << pixels;  // measured 5 %
  EXPECT_GT(red, 600u);                                              // measured 1760
  EXPECT_GT(blue, 1500u);                                            // measured 3763
}

// Both halves rest on the order in which a run creates its files: report, data files, then the
// files of the options. Each half clears the way up to a chosen point and expects the run to stop
// there with status 1.
TEST_F(ExampleRun, ASecondRunFailsAtTheFirstExistingFileAndOverwritesNothing) {
  const auto before = Snapshot(dir_.path());
  // Another report name: the first existing file is the first data file.
  RunResult again =
      RunProgram(dir_.path(), {"--csv", "--plot", "deck.dat", "again.txt", "freq.dat"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("EX65.R03"), std::string::npos) << again.err;
  auto after = Snapshot(dir_.path());
  // The new report is the one file this run may add, so it is taken out before the two snapshots
  // are compared.
  after.erase("again.txt");
  EXPECT_TRUE(after == before) << "a file was changed";

  // Without the data files the run completes and stops at the first file of
  // the options, which keeps its contents.
  for (const char* name :
       {"report.txt", "again.txt", "EX65.R03", "EX65.S06", "EX65.A06", "EX65.V06", "EX65.D06"}) {
    fs::remove(Path(name));
  }
  again = RunProgram(dir_.path(), {"deck.dat", "report.txt", "freq.dat", "--plot", "--csv"});
  EXPECT_EQ(again.status, 1);
  // The spectra CSV is named although --plot stands before --csv, so the order of the options does
  // not decide which file is met first.
  EXPECT_NE(again.err.find("EX65.spectra.csv"), std::string::npos) << again.err;
  for (const char* name : {"EX65.spectra.csv", "EX65.histories.csv", "EX65.svg"}) {
    // The contents are compared with the snapshot taken before the second run, so damage done by
    // either of the later runs would be seen.
    EXPECT_EQ(ReadFile(Path(name)), before.at(name)) << name;
  }
}

// With no synthesis there is no target, time-domain spectrum or record, so whatever depends on
// them must be absent rather than empty or zero: panels c and e, the histories file, and three
// columns of the spectra table.
TEST(OptionOutputs, RunWithoutSynthesisPlotsThreePanelsAndTabulatesSpectraOnly) {
  ScratchDir dir("practitioner-k5zero");
  CopyScenario(TestDataDir() / "reference" / "k5zero", dir.path());
  const RunResult r = RunProgram(
      dir.path(), {"deck.dat", "report.txt", "freq.dat", "--summary", "--csv", "--plot"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rvt = SpectralRows(dir.path() / "K5Z.R00");

  XmlReader reader;
  const auto root = reader.Parse(ReadFile(dir.path() / "K5Z.svg"));
  ASSERT_TRUE(root.has_value()) << reader.error();
  EXPECT_EQ(PanelIds(*root), (std::vector<std::string>{"panel-a", "panel-b", "panel-d"}));
  // The peak curves have a single point here, against four in the example run.
  const std::map<std::string, size_t> expected = {
      {"rvt", rvt.size()}, {"model", rvt.size()}, {"pga", 1}, {"pgv", 1}};
  EXPECT_EQ(PointsBySeries(*root), expected);

  EXPECT_FALSE(fs::exists(dir.path() / "K5Z.histories.csv"));
  const auto csv = CsvRows(dir.path() / "K5Z.spectra.csv");
  ASSERT_EQ(csv.size(), rvt.size() + 1);
  for (size_t i = 0; i < rvt.size(); ++i) {
    const auto& f = csv[i + 1];
    ASSERT_EQ(f.size(), 7u);
    // The three strings are joined, so the result is empty only if each of them is. The row still
    // has all seven columns, which keeps the later indexes valid.
    EXPECT_EQ(f[2] + f[4] + f[5], "") << "no target, no time domain, no ratio";
    ExpectRelative(std::stod(f[3]), rvt[i][2], kSpectralRel, "random vibration");
    ExpectRelative(std::stod(f[6]), rvt[i][1], kSpectralRel, "Fourier amplitude");
  }
  EXPECT_NE(r.out.find("no time histories; random-vibration estimates PGA"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("files         report.txt K5Z.R00 K5Z.spectra.csv K5Z.svg\n"),
            std::string::npos)
      << r.out;
}

// Only the option is on the command line; the three file names arrive on standard input, one to a
// line, in the same order as they would stand as arguments.
TEST(OptionOutputs, WorkWithTheConsoleDialogue) {
  ScratchDir dir("practitioner-dialogue");
  CopyScenario(TestDataDir() / "reference" / "k5zero", dir.path());
  const RunResult r = RunProgram(dir.path(), {"--summary"}, "deck.dat\nreport.txt\nfreq.dat\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t prompt = r.out.find("INPUT FREQUENCY DATA FILE NAME");
  const size_t summary = r.out.find("Summary of the run: ");
  ASSERT_NE(prompt, std::string::npos) << r.out;
  // This check is needed beside the next one: npos is the largest size_t, so a missing summary
  // would pass as coming after the prompt.
  EXPECT_NE(summary, std::string::npos) << r.out;
  EXPECT_GT(summary, prompt) << "the summary follows the run";
}

}  // namespace
}  // namespace rvtmatch::testing
