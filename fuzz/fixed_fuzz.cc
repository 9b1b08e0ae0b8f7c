// The fixed-column reader on arbitrary text, with the formats the program
// reads with, and the frequency data file reader.
//
// Input layout:
//   line 1   a digit choosing the format of the read statements (see
//            kFormats; any other first line chooses by its length)
//   rest     the file: read statement after statement until the reader
//            refuses it or reaches its end; then read again whole as a
//            frequency data file
//
// Property checked: a frequency data file the reader accepts has one entry
// per line.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "run/deck.h"
#include "support.h"
#include "textio/format.h"
#include "textio/lines.h"

namespace rvtmatch::fuzz {
namespace {

// The formats of the deck's fixed-column records and of the seed files, and
// a few that combine what they use (groups, nX, '/', reversion).
constexpr std::array<const char*, 10> kFormats = {
    "(A80)",
    "(F10.3)",
    "(2I5, F10.3, A40)",
    "(5E15.7)",
    "(8F9.6)",
    "(4(1X,E14.7))",
    "(I5, 2X, A, /, F7.2)",
    "(3(I3, 1X), 2(E12.4, 2X))",
    "(A3, A, 2A2)",
    "(I2, F6.0, 10X, E9.2)",
};
// Statements read from one input at most.
constexpr int kMaxStatements = 2000;

struct Slots {
  std::vector<int32_t> ints = std::vector<int32_t>(16);
  std::vector<float> reals = std::vector<float>(16);
  std::vector<std::string> texts = std::vector<std::string>(16);
};

// Receiving variables to suit the descriptors of each format, in order.
std::vector<Target> TargetsFor(size_t choice, Slots& s) {
  switch (choice) {
    case 0:
      return {TextTarget{&s.texts[0], 80}};
    case 1:
      return {&s.reals[0]};
    case 2:
      return {&s.ints[0], &s.ints[1], &s.reals[0], TextTarget{&s.texts[0], 40}};
    case 3:
      return {&s.reals[0], &s.reals[1], &s.reals[2], &s.reals[3], &s.reals[4], &s.reals[5]};
    case 4:
      return {&s.reals[0], &s.reals[1], &s.reals[2], &s.reals[3], &s.reals[4],
              &s.reals[5], &s.reals[6], &s.reals[7], &s.reals[8]};
    case 5:
      return {&s.reals[0], &s.reals[1], &s.reals[2], &s.reals[3], &s.reals[4]};
    case 6:
      return {&s.ints[0], TextTarget{&s.texts[0], 6}, &s.reals[0]};
    case 7:
      return {&s.ints[0], &s.ints[1], &s.ints[2], &s.reals[0], &s.reals[1], &s.ints[3]};
    case 8:
      return {TextTarget{&s.texts[0], 2}, TextTarget{&s.texts[1], 5}, TextTarget{&s.texts[2], 1},
              TextTarget{&s.texts[3], 3}};
    default:
      return {&s.ints[0], &s.reals[0], &s.reals[1]};
  }
}

size_t ChooseFormat(std::string_view line) {
  if (line.size() == 1 && line[0] >= '0' && line[0] <= '9')
    return static_cast<size_t>(line[0] - '0');
  return line.size() % kFormats.size();
}

size_t CountLines(std::string_view text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

void Run(std::string_view input) {
  std::string_view choice_line, file;
  SplitFirstLine(input, choice_line, file);
  const size_t choice = ChooseFormat(choice_line);
  const Format format = Format::Parse(kFormats[choice]);
  Slots slots;
  const std::vector<Target> targets = TargetsFor(choice, slots);
  LineReader in = LineReader::FromText("file.dat", std::string(file));
  AcceptRefusal([&] {
    for (int k = 0; k < kMaxStatements && !in.at_end(); ++k)
      ReadFormatted(in, format, targets, "record");
  });

  LineReader freq = LineReader::FromText("freq.dat", std::string(file));
  FREQLIST fl;
  SPDATA sp;
  if (AcceptRefusal([&] { ReadFrequencyFile(freq, fl, sp); })) {
    if (static_cast<size_t>(sp.NFREQ) != CountLines(file)) {
      Finding("frequency file of " + std::to_string(CountLines(file)) +
              " lines gave NFREQ = " + std::to_string(sp.NFREQ));
    }
  }
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
