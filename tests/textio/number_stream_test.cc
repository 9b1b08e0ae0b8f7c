// Numbers read piece by piece: words across pieces, skipped lines, line
// numbers in messages, and inputs that are not regular files refused.
#include "textio/number_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/failure_of.h"

namespace rvtmatch {
namespace {

namespace fs = std::filesystem;
using testing::FailureOf;

// The value the C library's correctly rounded reader gives a word, a D
// exponent read as an E.
double StrtodOf(std::string word) {
  for (char& c : word) c = c == 'D' ? 'E' : c == 'd' ? 'e' : c;
  return std::strtod(word.c_str(), nullptr);
}

uint64_t BitsOf(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A random word of the shapes that records and tables hold: up to 20
// digits with the point anywhere, E, e, D or d exponents up to 40 of
// either sign, signs.
std::string RandomDecimalWord(std::mt19937& gen) {
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<uint32_t>(n)); };
  std::string word = pick(3) == 0 ? "-" : pick(4) == 0 ? "+" : "";
  const int digits = 1 + pick(20);
  const int point = pick(digits + 2) - 1;  // -1: no point
  for (int d = 0; d < digits; ++d) {
    if (d == point) word += '.';
    word += static_cast<char>('0' + pick(10));
  }
  if (point == digits) word += '.';
  if (pick(3) != 0) {
    word += "EeDd"[pick(4)];
    word += pick(3) == 0 ? "-" : pick(2) == 0 ? "+" : "";
    word += std::to_string(pick(41));
  }
  return word;
}

class NumberStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("rvtmatch_numbers_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The file name is fixed, so a second call in the same test overwrites the first text. Tests
  // that loop over cases read each file before they put the next.
  std::string Put(const std::string& text) const {
    const std::string path = (dir_ / "numbers.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Every number, with the line it came from.
  static std::vector<std::pair<double, int64_t>> ReadAll(NumberStream& in) {
    std::vector<std::pair<double, int64_t>> numbers;
    // The line number is taken straight after each successful read, while the stream still stands
    // at that number's line.
    for (double v = 0.0; in.Next(v, "sample");) numbers.push_back({v, in.line_number()});
    return numbers;
  }

  fs::path dir_;
};

TEST_F(NumberStreamTest, WordsAcrossPiecesAndSkippedLinesKeepTheirValuesAndLines) {
  // Far more than one piece of 64 KiB; comment lines (also indented) and
  // blank lines between the numbers, CRLF line ends, tabs.
  std::string text = "# header\r\n";
  std::vector<std::pair<double, int64_t>> expected;
  int64_t line = 2;
  char word[32];
  for (int i = 0; i < 20000; ++i, ++line) {
    const double a = std::sin(0.01 * i) * 1e-3, b = 0.5 * i;
    std::snprintf(word, sizeof word, "%.9E", a);
    text += std::string(i % 3 ? " " : "\t") + word + "  " + std::to_string(b) + "\r\n";
    // The expected value comes from the printed word, because nine decimals need not give back the
    // exact double. The second number is treated likewise.
    expected.push_back({std::strtod(word, nullptr), line});
    expected.push_back({std::strtod(std::to_string(b).c_str(), nullptr), line});
    if (i % 1000 == 0) {
      text += "\n   # note\n";
      line += 2;
    }
  }
  // Guards the purpose of the test: a shorter text might not cross enough piece borders to split a
  // word.
  ASSERT_GT(text.size(), 3u * 65536u);
  NumberStream in = NumberStream::Open(Put(text));
  EXPECT_EQ(ReadAll(in), expected);
}

TEST_F(NumberStreamTest, RandomWordsAcrossPiecesReadToTheNearestDoubleOnTheirLines) {
  // Words of every shape between blanks, tabs and CRLF or LF line ends,
  // some at the end of a piece of the file and read across it.
  std::mt19937 gen(20270103u);
  std::string text;
  std::vector<std::pair<double, int64_t>> expected;
  int64_t line = 1;
  while (text.size() < 5u * 65536u) {
    const std::string word = RandomDecimalWord(gen);
    text += word;
    expected.push_back({StrtodOf(word), line});
    switch (gen() % 5) {
      case 0:
        text += "\r\n";
        ++line;
        break;
      case 1:
        text += "\n";
        ++line;
        break;
      case 2:
        text += "\t";
        break;
      default:
        text += std::string(1 + gen() % 3, ' ');
    }
  }
  NumberStream in = NumberStream::Open(Put(text));
  const std::vector<std::pair<double, int64_t>> numbers = ReadAll(in);
  ASSERT_EQ(numbers.size(), expected.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    ASSERT_EQ(BitsOf(numbers[i].first), BitsOf(expected[i].first)) << "number " << i;
    ASSERT_EQ(numbers[i].second, expected[i].second) << "number " << i;
  }
}

TEST_F(NumberStreamTest, RefusalsNameTheWordAndTheLine) {
  struct Case {
    std::string text;
    std::string message;  // with F for the file
  };
  const std::string long_word(kMaxNumberWord + 5, '7');
  // One character too long, however few its digits.
  const std::string long_zeros = std::string(kMaxNumberWord, '0') + "1";
  const std::vector<Case> cases = {
      {"1 2\nx.5 3\n", "unreadable sample 'x.5' in line 2 of F"},
      {"1\n\n# 2\n1e999\n", "unreadable sample '1e999' in line 4 of F"},
      {"1\nnan\n", "unreadable sample 'nan' in line 2 of F"},
      {"1\n2#3\n", "unreadable sample '2#3' in line 2 of F"},
      {"1.5e5x 2\n", "unreadable sample '1.5e5x' in line 1 of F"},
      {"1\n2 1e 5\n", "unreadable sample '1e' in line 2 of F"},
      {"3\n-. 4\n", "unreadable sample '-.' in line 2 of F"},
      {"1.5E+\t7\n", "unreadable sample '1.5E+' in line 1 of F"},
      {"5 1.2.3\n", "unreadable sample '1.2.3' in line 1 of F"},
      {std::string("4\n5\001\0006\n", 7), "unreadable sample '5\\x01\\06' in line 2 of F"},
      {long_word,
       "unreadable sample '" + long_word.substr(0, kMaxNumberWord) + "...' in line 1 of F"},
      {"2 " + long_zeros + "\n",
       "unreadable sample '" + long_zeros.substr(0, kMaxNumberWord) + "...' in line 1 of F"},
  };
  for (const Case& c : cases) {
    const std::string path = Put(c.text);
    std::string expected = c.message;
    expected.replace(expected.find('F'), 1, path);
    EXPECT_EQ(FailureOf([&] {
                NumberStream in = NumberStream::Open(path);
                ReadAll(in);
              }),
              expected);
  }
}

TEST_F(NumberStreamTest, AtTheEndMessagesPointAfterTheLastLine) {
  struct Case {
    std::string text;
    std::string where;  // with F for the file
  };
  // A last line without a line end counts like any other, and so do comment and blank lines; only
  // a file with no bytes is called empty.
  for (const Case& c :
       {Case{"1 2\n3\n", "after line 2 of F"}, Case{"1 2\n3", "after line 2 of F"},
        Case{"", "in F, which is empty"}, Case{"# only\n\n", "after line 2 of F"}}) {
    const std::string path = Put(c.text);
    NumberStream in = NumberStream::Open(path);
    ReadAll(in);
    std::string expected = c.where;
    expected.replace(expected.find('F'), 1, path);
    EXPECT_EQ(in.Where(), expected) << c.text;
  }
}

TEST_F(NumberStreamTest, PeekedLinesAreReadAgainUnlessSkipped) {
  const std::string path = Put("A\nB b\r\nC\n 4 5\n6\n");
  NumberStream in = NumberStream::Open(path);
  EXPECT_EQ(in.PeekLines(4, 80), (std::vector<std::string>{"A", "B b", "C", " 4 5"}));
  EXPECT_EQ(in.PeekLines(9, 80).size(), 5u) << "the file has five lines";
  // "B b" has three characters against a limit of two, so the list stops before it instead of
  // leaving a gap.
  EXPECT_EQ(in.PeekLines(4, 2), (std::vector<std::string>{"A"})) << "the second is too long";
  in.SkipLines(3);
  EXPECT_EQ(ReadAll(in), (std::vector<std::pair<double, int64_t>>{{4, 4}, {5, 4}, {6, 5}}));
  NumberStream again = NumberStream::Open(path);
  again.PeekLines(4, 80);
  EXPECT_EQ(FailureOf([&] { ReadAll(again); }), "unreadable sample 'A' in line 1 of " + path);
}

TEST_F(NumberStreamTest, AnUnreadableNumberCarriesItsFileAndLineAsItsPlace) {
  const std::string path = Put("1.0 2.0\n\n3.0 x4\n");
  NumberStream in = NumberStream::Open(path);
  try {
    ReadAll(in);
    FAIL() << "x4 was read";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), ("unreadable sample 'x4' in line 3 of " + path).c_str());
    EXPECT_EQ(e.place().file, path);
    EXPECT_EQ(e.place().line, 3);
  }
}

TEST_F(NumberStreamTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  // A FIFO with no writer would block the open, a device of zeros never
  // ends: both are refused before a byte is read, as a directory is.
  const std::string fifo = (dir_ / "f.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  for (const Case& c : {Case{fifo, "'" + fifo +
                                       "' is a FIFO (named pipe) or a pipe, not a regular "
                                       "file; give the name of a file that holds the data"},
                        Case{"/dev/zero",
                             "'/dev/zero' is a device, not a regular file; give the "
                             "name of a file that holds the data"},
                        Case{dir_.string(), "'" + dir_.string() + "' is a directory, not a file"},
                        Case{(dir_ / "none").string(),
                             "input file '" + (dir_ / "none").string() + "' does not exist"}}) {
    EXPECT_EQ(FailureOf([&] { NumberStream::Open(c.path); }), c.message);
  }
}

TEST(ParseDecimal, WordsAtTheLimitsOfExactIntegersAndPowersOfTenReadToTheNearestDouble) {
  const char* words[] = {
      // 2^53 - 1 and the integers above, which round.
      "9007199254740991", "9007199254740992", "9007199254740993", "90071992547409930e-1",
      // The largest exact power of ten, the first inexact one, and beyond.
      "1e22", "1e23", "-4.5e-22", "4.5e-23", "123456789012345e-22", "0.1", "0.3",
      // Forms a record takes: no leading digit, no fraction digits, zeros.
      ".5", "5.", "-.25E+01", "0", "-0", "-0.0E+00", "000000000000000000000001.5",
      "1.00000000000000000000000000001", "+1.2345678E-02", "-9.8765432D+03", "7.5d0",
      // Exponents written with many digits.
      "1e-0000000000000000000000000002", "1.5E+0308", "4.9e-324", "2.4703282292062328e-324"};
  for (const char* word : words) {
    const std::optional<double> value = ParseDecimal(word);
    ASSERT_TRUE(value.has_value()) << word;
    EXPECT_EQ(BitsOf(*value), BitsOf(StrtodOf(word))) << word;
  }
}

TEST(ParseDecimal, RandomDecimalWordsReadToTheNearestDouble) {
  std::mt19937 gen(20270102u);
  constexpr int kWords = 200000;
  for (int i = 0; i < kWords; ++i) {
    const std::string word = RandomDecimalWord(gen);
    const std::optional<double> value = ParseDecimal(word);
    ASSERT_TRUE(value.has_value()) << word;
    ASSERT_EQ(BitsOf(*value), BitsOf(StrtodOf(word))) << word;
  }
}

TEST(ParseDecimal, WordsThatAreNotOneWholeDecimalAreRefused) {
  for (const char* bad :
       {"-",     ".",        "-.",   "e5",    "1e",    "1e+",    "1E-",  "1.5e5e5", "1..5",
        "1.5.",  "1d",       "1ee5", "1e5.5", "- 1",   "1 ",     " 1",   "1x",      "0x1p3",
        "1_000", "infinity", "-inf", "NaN",   "1e400", "-1e400", "1.5f", "١"}) {
    EXPECT_EQ(ParseDecimal(bad), std::nullopt) << bad;
  }
}

TEST(ParseDecimal, AFortranExponentIsReadOnlyInAWordOfNumberLength) {
  const std::string digits(kMaxNumberWord - 3, '1');
  EXPECT_TRUE(ParseDecimal(digits + "D+1").has_value());
  EXPECT_EQ(ParseDecimal(digits + "0D+1"), std::nullopt);
  EXPECT_TRUE(ParseDecimal(digits + "0E+1").has_value());
}

TEST(ParseDecimal, ReadsFortranExponentsAndRefusesWhatIsNotAFiniteNumber) {
  EXPECT_EQ(ParseDecimal("+1.5D-3"), 1.5e-3);
  EXPECT_EQ(ParseDecimal("2.5d2"), 250.0);
  EXPECT_EQ(ParseDecimal("-7"), -7.0);
  // Hexadecimal, inf and nan are listed because the C library's strtod would accept them, and
  // "1,5" because reading must not stop quietly at the comma.
  for (const char* bad : {"", "+", "1.5x", "inf", "nan", "1e400", "--1", "0x10", "1,5"}) {
    EXPECT_EQ(ParseDecimal(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace rvtmatch
