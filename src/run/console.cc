/*
 * Asks for the three file names of a run one after the other, pairing each prompt on one stream
 * with one line read from the other; a missing or blank answer throws Failure and ends the
 * questions.
 */
#include "run/console.h"

#include <string>

#include "common/error.h"
#include "textio/format.h"
#include "textio/outfile.h"

namespace rvtmatch {
namespace {

std::string ReadAnswer(std::FILE* in, const char* what) {
  std::string line;
  int c = 0;
  // Tells end of input before any character from an empty line; a last line without a newline
  // still counts as an answer.
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // The carriage return is trimmed too, for lines that end in CR LF; blanks inside a name stay.
  const size_t first = line.find_first_not_of(" \t\r");
  const size_t last = line.find_last_not_of(" \t\r");
  // Tested before first, which is npos in both cases.
  if (!any) throw Failure(std::string("no answer on the console for the ") + what);
  if (first == std::string::npos) throw Failure(std::string("an empty answer for the ") + what);
  return line.substr(first, last - first + 1);
}

std::string Ask(std::FILE* in, std::FILE* out, const Format& prompt, const char* what) {
  OutputFile console = OutputFile::Console(out);
  console.Write(prompt, {});
  console.Close();
  return ReadAnswer(in, what);
}

}  // namespace

RunFiles AskFileNames(std::FILE* in, std::FILE* out) {
  static const Format kDeck = Format::Parse("(/, /, 1X, \"INPUT  DATA FILE NAME = \", $)");
  static const Format kReport = Format::Parse("(/, /, 1X, \"OUTPUT DATA FILE NAME = \", $)");
  static const Format kFreq = Format::Parse("(/, /, 1X, \"INPUT FREQUENCY DATA FILE NAME = \", $)");
  RunFiles files;
  files.deck = Ask(in, out, kDeck, "input data file name");
  files.report = Ask(in, out, kReport, "output data file name");
  files.freq = Ask(in, out, kFreq, "frequency data file name");
  return files;
}

}  // namespace rvtmatch
