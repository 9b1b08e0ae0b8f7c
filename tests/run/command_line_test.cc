// The run's command line and its --help, read from the one table of
// options, and the checks it shares with the Python module's keywords.
#include "run/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/error.h"

namespace rvtmatch {
namespace {

using ::testing::HasSubstr;

CommandLine Parse(std::vector<std::string> args) {
  std::vector<const char*> argv{"rvtmatch"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(RunOptions, EveryFlagOfTheTableSetsItsOwnFieldAndNoOther) {
  for (const OptionSpec& o : kRunOptions) {
    if (o.type != OptionType::kFlag) continue;
    const CommandLine cl = Parse({std::string(o.name)});
    EXPECT_TRUE(cl.error.empty()) << o.name << ": " << cl.error;
    for (const OptionSpec& other : kRunOptions) {
      if (other.field == nullptr) continue;
      EXPECT_EQ(cl.choices.*(other.field), &other == &o) << o.name << " and " << other.name;
    }
  }
}

TEST(RunOptions, EveryOptionHasItsLinesInTheHelpAndAKeywordUnlessItIsTheCommandLines) {
  const std::string help = UsageText();
  for (const OptionSpec& o : kRunOptions) {
    EXPECT_THAT(help,
                HasSubstr("  " + std::string(o.alias.empty() ? "" : "-h, ") + std::string(o.name)))
        << o.name;
    const std::string first_line(o.help.substr(0, o.help.find('\n')));
    EXPECT_THAT(help, HasSubstr(first_line)) << o.name;
    if (HasKeyword(o)) {
      EXPECT_EQ(OptionOfKeyword(KeywordOf(o)), &o) << o.name;
      EXPECT_EQ(KeywordOf(o).find('-'), std::string::npos) << o.name;
    } else {
      EXPECT_EQ(OptionOfKeyword(o.name.substr(2)), nullptr) << o.name;
    }
  }
}

TEST(RunOptions, HelpLinesStartTheirTextInOneColumn) {
  const std::string help = UsageText();
  EXPECT_THAT(help, HasSubstr("\n  --plot             after the run, write BASE.svg: response "
                              "spectra, Fourier\n                     amplitudes,"));
  EXPECT_THAT(help,
              HasSubstr("\n  --match-range TMIN,TMAX\n                     with --summary or"));
  EXPECT_THAT(help, HasSubstr("\n  --check NAME       after the run, judge"));
  EXPECT_THAT(help, HasSubstr("\n  --straightforward  use the plain"));
  EXPECT_THAT(help, HasSubstr("\n  -h, --help         show this help and exit\n"));
}

struct LineCase {
  const char* name;
  std::vector<std::string> args;
  std::string error;  // empty: accepted
};

void PrintTo(const LineCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << (&a == &c.args.front() ? "" : " ") << a;
  *os << (c.error.empty() ? " (taken)" : " (refused)");
}

class CommandLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, AreTakenOrRefusedInOneLine) {
  const CommandLine cl = Parse(GetParam().args);
  EXPECT_EQ(cl.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(
        LineCase{"three_names", {"--csv", "d", "r", "f", "--plot"}, ""},
        LineCase{"range_after_equals", {"--summary", "--match-range=0.1,2"}, ""},
        LineCase{"range_as_next_argument", {"--match-range", "0.1,2", "--summary"}, ""},
        LineCase{"range_without_summary",
                 {"--match-range", "0.1,2"},
                 "--match-range limits the match of --summary or --check; give one of them "
                 "too"},
        LineCase{"range_with_check", {"--check", "band", "--match-range", "0.1,2"}, ""},
        LineCase{"check_band_limits", {"--check=band", "--band=0.8,1.4"}, ""},
        LineCase{"check_srp_table", {"--check", "srp371", "--min-psd", "psd.txt"}, ""},
        LineCase{"check_unknown",
                 {"--check", "tight"},
                 "--check wants the name of a check, band or srp371; got 'tight'"},
        LineCase{"band_without_check",
                 {"--band", "0.8,1.4"},
                 "--band sets the limits of --check band; srp371 fixes its own (0.90 to 1.30)"},
        LineCase{"band_reversed",
                 {"--check", "band", "--band", "1.4,0.8"},
                 "--band wants two ratios LO,HI with 0 < LO < HI; got '1.4,0.8'"},
        LineCase{"table_with_band",
                 {"--check", "band", "--min-psd", "psd.txt"},
                 "--min-psd is a criterion of --check srp371; give --check srp371 too"},
        LineCase{"table_missing",
                 {"--check", "srp371", "--min-psd"},
                 "--min-psd wants the name of a file"},
        LineCase{"range_reversed",
                 {"--summary", "--match-range", "2,0.1"},
                 "--match-range wants two periods in seconds, TMIN,TMAX with 0 < TMIN < TMAX; "
                 "got '2,0.1'"},
        LineCase{"range_missing",
                 {"--summary", "--match-range"},
                 "--match-range wants two periods in seconds, TMIN,TMAX with 0 < TMIN < TMAX; "
                 "got ''"},
        LineCase{"range_infinite",
                 {"--summary", "--match-range=0.1,inf"},
                 "--match-range wants two periods in seconds, TMIN,TMAX with 0 < TMIN < TMAX; "
                 "got '0.1,inf'"},
        LineCase{"flag_with_value", {"--plot=1"}, "unknown option '--plot=1'"},
        LineCase{"unknown", {"--plots"}, "unknown option '--plots'"},
        LineCase{"two_names",
                 {"d", "r"},
                 "expected the three file names DECK REPORT FREQS (or none, to be asked for "
                 "them), got 2: 'd' 'r'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunOptions, ARangeSetsTheWindowOfTheMatchCheck) {
  const CommandLine cl = Parse({"--summary", "--match-range", "0.1,2"});
  EXPECT_TRUE(cl.choices.match_range);
  EXPECT_EQ(cl.choices.match.tmin_s, 0.1);
  EXPECT_EQ(cl.choices.match.tmax_s, 2.0);
}

TEST(RunOptions, KeywordsAreCheckedByTheSameRulesUnderTheirOwnNames) {
  RunChoices choices;
  const OptionSpec& range = OptionOf(&RunChoices::match_range);
  EXPECT_THROW(SetPeriodRange(choices, range, 1.0, 1.0, Spelling::kKeyword), ArgumentError);
  SetPeriodRange(choices, range, 0.5, 1.0, Spelling::kKeyword);
  try {
    CheckChoices(choices, Spelling::kKeyword);
    FAIL() << "a range without the summary passed";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(),
                 "match_range limits the match of summary or check; give one of them too");
  }
  SetFlag(choices, OptionOf(&RunChoices::summary), true);
  EXPECT_NO_THROW(CheckChoices(choices, Spelling::kKeyword));
  EXPECT_THROW(SetFlag(choices, range, true), ArgumentError);
}

}  // namespace
}  // namespace rvtmatch
