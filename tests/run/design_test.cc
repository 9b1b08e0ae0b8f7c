#include "run/design.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/error.h"
#include "run_helpers.h"

namespace rvtmatch {
namespace {
using ::rvtmatch::testing::ReadFile;
using ::rvtmatch::testing::ScratchDir;
using ::testing::HasSubstr;

// Carries the context out along with the report, so a test can look at stored values as well as
// printed text.
struct Echo {
  std::string report;
  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();
};

// Reads records 12 to 14 from deck_text as the run does and returns the report.
Echo ReadDesign(const std::string& deck_text, int32_t nfreq, const float* freq) {
  Echo e;
  ScratchDir dir("design");
  // The title comes from a record that these decks do not contain, so it is set to 80 blanks by
  // hand.
  e.ctx->main.TITLE1 = std::string(80, ' ');
  e.ctx->spdata.NFREQ = nfreq;
  // The frequencies must be in place before the spectrum is read. `freq` has to hold at least
  // `nfreq` values.
  for (int32_t i = 0; i < nfreq; ++i) e.ctx->list.FREQ[i] = freq[i];
  LineReader deck = LineReader::FromText("deck.dat", deck_text);
  {
    OutputFile report = OutputFile::CreateNew((dir.path() / "r.txt").string());
    ReadControls(deck, report, e.ctx->main);
    // A deck without iterations holds no design record, so reading one here would run into the end
    // of the text.
    if (e.ctx->main.NITT != 0) {
      ReadDesignSpectrum(deck, report, e.ctx->main, e.ctx->list, e.ctx->spdata);
    }
  }
  e.report = ReadFile(dir.path() / "r.txt");
  return e;
}

// Chosen around design points from 0.1 to 10 Hz: the first three lie below them, 0.5 and 2 between
// them and 50 above.
const float kFreq[] = {0.02f, 0.05f, 0.05f, 0.5f, 2.0f, 50.0f};

// The count -3 means three points, with the minus sign selecting velocity and its heading. The
// first point stands on the line of the count and the other two on the next.
TEST(ReadDesignSpectrum, SpectralVelocityHeadingAndResamplingWithEndValuesHeld) {
  const Echo e = ReadDesign("0.3 -1 0\n2 1\n-3 0.1 5.0\n1.0 20.0 10.0 10.0\n", 6, kFreq);
  EXPECT_THAT(
      e.report,
      HasSubstr("\n\n                     *** NORMALIZING FACTORS FOR OUTPUT TIME HISTORY :\n\n"
                "                         FACTA =     0.3000 G  ,  FACTV =    -1.0000 CM/SEC  ,"
                "  FACTD =     0.0000 CM\n"));
  EXPECT_THAT(e.report,
              HasSubstr("*** NO. OF ITERATIONS =  3 : WITH  NIT1 =  2  &  NIT2 =  1\n1\n"));
  EXPECT_THAT(e.report,
              HasSubstr("                     *** DESIGN (TARGET) RESPONSE SPECTRUM :\n\n\n"
                        "                             FREQ.       SV\n"
                        "                      NO.   (HERTZ)  (CM/SEC)\n"
                        "                      -----------------------\n\n\n"
                        "                        1    0.1000    5.0000\n\n"
                        "                        2    1.0000   20.0000\n\n"
                        "                        3   10.0000   10.0000\n"));
  const FREQLIST& fl = e.ctx->list;
  EXPECT_FLOAT_EQ(fl.TSV[0], 5.0f);  // below the first point: first value held
  // Linear in frequency between (0.1, 5) and (1, 20): 5 + 0.4 * 15 / 0.9 = 11.667. At 2 Hz,
  // between (1, 20) and (10, 10), the same rule gives 20 - 10 / 9 = 18.889.
  EXPECT_FLOAT_EQ(fl.TSV[3], 5.0f + (0.5f - 0.1f) * 15.0f / 0.9f);
  EXPECT_FLOAT_EQ(fl.TSV[4], 20.0f - 10.0f / 9.0f);
  EXPECT_FLOAT_EQ(fl.TSV[5], 10.0f);  // above the last point: last value held
  // The maximum is that of the given points: no frequency in kFreq is 1 Hz, so the resampled
  // values stay below 20.
  EXPECT_FLOAT_EQ(e.ctx->main.TSVMAX, 20.0f);
  EXPECT_EQ(e.ctx->main.NTARG, -3);
}

// A design spectrum is positive: zero and negative values are refused
// (see RefusesRecordsOutsideTheInputDomain); TSVMAX is the largest value.
TEST(ReadDesignSpectrum, SpectralAccelerationHeadingAndTheLargestValue) {
  // A positive count selects acceleration. The largest value is the middle one, so neither end
  // could pass for it.
  const Echo e = ReadDesign("0 0 0\n1 0\n3\n0.1 0.1 1.0 0.3 10.0 0.2\n", 6, kFreq);
  EXPECT_THAT(e.report, HasSubstr("                             FREQ.        SA\n"
                                  "                      NO.   (HERTZ)     (G'S)\n"));
  EXPECT_FLOAT_EQ(e.ctx->main.TSVMAX, 0.3f);
}

TEST(ReadControls, NoIterationsReadsNoDesignSpectrum) {
  const Echo e = ReadDesign("0 0 0\n0 0\n", 6, kFreq);
  EXPECT_THAT(e.report, HasSubstr("*** NO. OF ITERATIONS =  0 : WITH  NIT1 =  0  &  NIT2 =  0\n"));
  EXPECT_THAT(e.report, ::testing::Not(HasSubstr("DESIGN")));
  // The targets keep the zeros of the new context.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(e.ctx->list.TSV[i], 0.0f);
}

TEST(ReadDesignSpectrum, RefusesRecordsOutsideTheInputDomain) {
  std::string many = "0 0 0\n1 0\n304\n";
  for (int i = 0; i < 304; ++i) many += std::to_string(i + 1) + " 0.1\n";
  struct Case {
    std::string deck;
    const char* message;
  };
  const Case cases[] = {
      {many, "304 points, more than 303"},
      {"0 0 0\n1 0\n0\n", "no points"},
      {"0 0 0\n1 0\n2 1.0 0.1 0.5 0.2\n", "do not ascend at point 2 (0.5 Hz after 1 Hz)"},
      // One pair a line: the message names the line of the pair at fault,
      // not the record's last line.
      {"0 0 0\n1 0\n4\n0.1 0.1\n1.0 0.2\n0.5 0.2\n10.0 0.1\n",
       "do not ascend at point 3 (0.5 Hz after 1 Hz) in line 6 of deck.dat (deck record 14)"},
      {"0 0 0\n1 0\n2\n0.1 0.1\n10.0 1E5\n",
       "value 100000 of point 2 does not fit the F10.4 field of the report and the records "
       "(-9999.9999 to 99999.9999) in line 5 of deck.dat"},
      {"0 0 0\n1 0\n2\n0.1 0.1\n2E5 0.1\n", "frequency 200000 of point 2 does not fit"},
      {"0 -1E4 0\n", "normalizing factor FACTV = -10000 does not fit the F10.4 field"},
      {"0 0 0\n-1 2\n", "must each lie in 0..99"},
      {"0 0 0\n100 0\n", "must each lie in 0..99"},
      {"0 0 0\n50 50\n", "a sum of at most 99"},
      // Values that would make the corrections vanish or overflow.
      {"0 0 0\n1 0\n2\n0.1 -0.1 10.0 -0.2\n", "value -0.1 of point 1 lies outside 1E-10 to 1E+10"},
      {"0 0 0\n1 0\n2\n0.1 0.1 10.0 0\n", "value 0 of point 2 lies outside 1E-10 to 1E+10"},
      {"0 0 0\n1 0\n1\n0.1 3E38\n", "value 3e+38 of point 1 lies outside"},
      {"3E38 0 0\n", "normalizing factor FACTA = 3e+38 is neither 0 nor of a magnitude from 1E-10"},
      {"0 -1E-20 0\n", "normalizing factor FACTV = -1e-20 is neither 0"},
      {"0 0 -1E11\n", "normalizing factor FACTD = -1e+11 is neither 0"},
  };
  for (const Case& c : cases) {
    try {
      ReadDesign(c.deck, 6, kFreq);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const Failure& f) {
      EXPECT_THAT(f.what(), HasSubstr(c.message));
      EXPECT_THAT(f.what(), HasSubstr("deck.dat"));
    }
  }
}

TEST(ReadFilterParameters, EchoesTheFiltersAndRefusesOrdersItCannotEvaluate) {
  ScratchDir dir("filters");
  {
    auto ctx = std::make_unique<RunContext>();
    LineReader deck = LineReader::FromText("deck.dat", "0.08 -4 -40.0 2\n");
    OutputFile report = OutputFile::CreateNew((dir.path() / "r.txt").string());
    ReadFilterParameters(deck, report, ctx->main);
  }
  EXPECT_EQ(ReadFile(dir.path() / "r.txt"),
            "\n\n                    *** FILTERING PARAMETERS FOR OUTPUT TIME HISTORY :\n\n"
            "                         FC1 =     0.0800 HZ  ,  NF1 =    -4\n\n"
            "                         FC2 =   -40.0000 HZ  ,  NF2 =     2\n");
  // The second row pairs a corner of 0 with order 3 and is refused, while "4*0" is a repeat count
  // for four zeros, where a corner of 0 goes with order 0 and is accepted.
  const char* bad[] = {"0.1 21 0 0\n", "0.1 -4 0.0 3\n", "4*0\n"};
  const bool refused[] = {true, true, false};
  for (int k = 0; k < 3; ++k) {
    auto ctx = std::make_unique<RunContext>();
    LineReader deck = LineReader::FromText("deck.dat", bad[k]);
    // A name for each round, because CreateNew is meant for a file that is not there yet and all
    // rounds share one folder.
    OutputFile report = OutputFile::CreateNew((dir.path() / ("b" + std::to_string(k))).string());
    bool threw = false;
    try {
      ReadFilterParameters(deck, report, ctx->main);
    } catch (const Failure& f) {
      threw = true;
      EXPECT_THAT(f.what(), HasSubstr("deck record 15"));
    }
    // Compares both ways, so refusing the good record fails the test just as accepting a bad one
    // does.
    EXPECT_EQ(threw, refused[k]) << bad[k];
  }
}

}  // namespace
}  // namespace rvtmatch
