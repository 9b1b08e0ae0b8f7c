/*
 * Checks the comma-separated text built from a run's results and the files made from it. Most
 * tests fill a RunResults by hand, build the text in memory and cut it with CsvRows and Fields;
 * only the last test writes to disk. CsvRows also insists on CRLF line ends, so the tests that use
 * it check those too. Fields knows nothing of quotes and suits only rows whose cells hold no
 * comma.
 */
#include "output/csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/error.h"
#include "output/scratch.h"

namespace rvtmatch {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Rows split at CRLF; a bare LF or a missing final CRLF fails the test.
std::vector<std::string> CsvRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // ADD_FAILURE records the fault without leaving the function, so the rows found so far still
      // reach the caller. The break is needed because start no longer moves.
      ADD_FAILURE() << "last row not ended by CRLF";
      break;
    }
    const std::string row = text.substr(start, end - start);
    EXPECT_EQ(row.find('\n'), std::string::npos) << "bare LF in " << row;
    rows.push_back(row);
    start = end + 2;
  }
  return rows;
}

std::vector<std::string> Fields(const std::string& row) {
  // Starting with one empty field keeps back() valid and makes the count one more than the commas:
  // "1,1,,0.17,,,1e-05" gives seven fields, three of them empty.
  std::vector<std::string> fields(1);
  for (const char c : row) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(CsvField, QuotesOnlyFieldsThatNeedItAndDoublesInnerQuotes) {
  const std::pair<const char*, const char*> cases[] = {
      {"frequency (Hz)", "frequency (Hz)"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out) << in;
}

RunResults ThreeOscillators() {
  RunResults r;
  r.freq = {0.1f, 1.0f, 33.0f};
  r.period = {10.0f, 1.0f, 1.0f / 33.0f};
  // The third target is zero, so the third ratio below is undefined and held as NaN.
  r.target = {0.006f, 0.165f, 0.0f};
  r.rvt = {0.0060334406f, 0.17f, 0.13f};
  r.td = {0.0048543243f, 0.16f, 0.14f};
  r.ratio = {0.809054f, 0.16f / 0.165f, kNaN};
  r.fas = {0.008353687f, 1e-5f, 3.5e-7f};
  return r;
}

TEST(SpectraCsv, HasAHeaderWithUnitsAndOneRowPerOscillatorThatReadsBackExactly) {
  const RunResults r = ThreeOscillators();
  const std::vector<std::string> rows = CsvRows(SpectraCsv(r));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            "frequency (Hz),period (s),target SA (g),random-vibration SA (g),time-domain SA (g),"
            "time-domain / target,Fourier amplitude (g.s)");
  EXPECT_EQ(rows[1], "0.1,10,0.006,0.0060334406,0.0048543243,0.809054,0.008353687");
  // The pointers follow the column order of the header, so index k means the same quantity here
  // and in the row.
  const std::vector<const std::vector<float>*> columns = {&r.freq, &r.period, &r.target, &r.rvt,
                                                          &r.td,   &r.ratio,  &r.fas};
  for (size_t i = 0; i < r.freq.size(); ++i) {
    const std::vector<std::string> fields = Fields(rows[i + 1]);
    ASSERT_EQ(fields.size(), columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
      const float v = (*columns[k])[i];
      // NaN is the only value that differs from itself.
      if (v != v) {
        EXPECT_EQ(fields[k], "") << "an undefined ratio is an empty field";
      } else {
        // strtof rounds to the nearest float, so equality holds only if enough digits were printed
        // to tell the value from its neighbours.
        EXPECT_EQ(std::strtof(fields[k].c_str(), nullptr), v) << rows[i + 1];
      }
    }
  }
}

TEST(SpectraCsv, NamesSvColumnsAndLeavesWhatTheRunLacksEmpty) {
  RunResults r = ThreeOscillators();
  r.kind = SpectrumKind::kSv;
  // An emptied vector still keeps its column in the spectra, with blank cells, so the row stays at
  // seven fields.
  r.target.clear();
  r.td.clear();
  r.ratio.clear();
  const std::vector<std::string> rows = CsvRows(SpectraCsv(r));
  EXPECT_EQ(rows[0],
            "frequency (Hz),period (s),target SV (cm/s),random-vibration SV (cm/s),"
            "time-domain SV (cm/s),time-domain / target,Fourier amplitude (g.s)");
  EXPECT_EQ(rows[2], "1,1,,0.17,,,1e-05");
}

TEST(HistoriesCsv, GivesTimeAndTheRecordsWrittenOnly) {
  RunResults r;
  r.DT = 0.005f;
  r.acc = {-0.015815072f, 0.25f, -1e-6f};
  // A filled dis adds a column; when it is empty, as in the last test, the column is dropped
  // instead of left blank.
  r.dis = {1.2365665f, 1.0f, 0.5f};
  const std::vector<std::string> rows = CsvRows(HistoriesCsv(r));
  const std::vector<std::string> expected = {
      "time (s),acceleration (g),displacement of the periodic synthesis (cm)",
      "0.000,-0.015815072,1.2365665",
      "0.005,0.25,1",
      "0.010,-1e-06,0.5",
  };
  EXPECT_EQ(rows, expected);

  r.baseline = true;
  EXPECT_EQ(CsvRows(HistoriesCsv(r))[0],
            "time (s),acceleration (g),displacement integrated from rest (cm)");
}

TEST(HistoriesCsv, PrintsTimesWithTheDecimalsOfTheStep) {
  // The third sample lies at 2 * DT. A step of 0.0025 needs four decimals, so 0.005 prints as
  // 0.0050, while a step of 1 prints no decimal point.
  const std::pair<float, const char*> cases[] = {
      {0.01f, "0.02"}, {0.02f, "0.04"}, {0.0025f, "0.0050"}, {0.5f, "1.0"}, {1.0f, "2"}};
  for (const auto& [DT, third] : cases) {
    RunResults r;
    r.DT = DT;
    r.acc = {0.0f, 0.0f, 0.0f};
    const std::vector<std::string> rows = CsvRows(HistoriesCsv(r));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Fields(rows[3])[0], third) << "DT " << DT;
  }
}

TEST(WriteSpectraCsv, RefusesAnExistingFileAndLeavesItAsItWas) {
  testing::ScratchDir scratch;
  {
    // The block ends the life of this file, so it is complete under its name before the second
    // write meets it.
    OutputFile old = OutputFile::CreateNew("RUN.spectra.csv");
    old.WriteText("keep me\n");
  }
  EXPECT_THROW(WriteSpectraCsv("RUN.spectra.csv", ThreeOscillators()), Failure);
  EXPECT_EQ(testing::ReadText("RUN.spectra.csv"), "keep me\n");
  WriteHistoriesCsv("RUN.histories.csv", RunResults{});
  EXPECT_EQ(testing::ReadText("RUN.histories.csv"), "time (s),acceleration (g)\r\n");
}

}  // namespace
}  // namespace rvtmatch
