#include "run/warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "run/stage_checks.h"
#include "textio/outfile.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

// Fixed at three decimals, so 0.02 reads 0.020; HzShort below writes it as 0.02.
std::string Hz(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(f));
  return buf;
}

}  // namespace

void RunWarnings::Add(std::string_view text) {
  if (text.empty()) return;
  texts_.emplace_back(text);
  if (!on_console_) return;
  OutputFile console = OutputFile::Console(stderr);
  console.WriteText("rvtmatch: warning: " + ConsoleText(texts_.back()) + "\n");
  console.Close();
}

void WarnIfListDoesNotAscend(RunWarnings& out, const FREQLIST& fl, const SPDATA& sp) {
  for (int32_t i = 1; i < sp.NFREQ; ++i) {
    if (fl.FREQ[i] < fl.FREQ[i - 1]) {
      out.Add("the frequency list does not ascend at entry " + std::to_string(i + 1) + " (" +
              Hz(fl.FREQ[i]) + " Hz after " + Hz(fl.FREQ[i - 1]) +
              " Hz); the correction table uses the whole list, entries 1 and 2 included, so "
              "frequencies below its first entry are never corrected");
      return;
    }
  }
}

void WarnZeroResponses(RunWarnings& out, std::string_view stage,
                       const std::vector<int32_t>& entries, const FREQLIST& fl) {
  if (entries.empty()) return;
  std::vector<int32_t> unique(entries);
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  std::string list;
  for (int32_t entry : unique) {
    if (!list.empty()) list += ", ";
    list += Hz(fl.FREQ[entry - 1]);
  }
  out.Add("the " + std::string(stage) + " response is zero at " + list +
          " Hz; the spectral ratio there was kept at 1.0");
}

void WarnZeroPeak(RunWarnings& out, std::string_view record) {
  out.Add("the peak of the " + std::string(record) + " record is zero; it was not normalised");
}

void WarnZeroRatio(RunWarnings& out, std::string_view record, std::string_view ratio) {
  out.Add("the peak of the " + std::string(record) + " record is zero; " + std::string(ratio) +
          " is printed as 0");
}

void WarnDrift(RunWarnings& out, double end_velocity, double end_displacement) {
  char text[256];
  std::snprintf(text, sizeof text,
                "the acceleration record, integrated from rest, ends with a velocity of %.4g cm/s "
                "and a displacement of %.4g cm; --baseline writes records that start and end at "
                "rest",
                end_velocity, end_displacement);
  out.Add(text);
}

namespace {

std::string HzShort(float f) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(f));
  return buffer;
}

// Equal to within 0.1 percent of the larger magnitude: 0.5 and 0.5004 are close, as 0.0004 is
// under 0.0005004. Two zeros are close as well.
bool Close(double a, double b) {
  return std::fabs(a - b) <= 1e-3 * std::max(std::fabs(a), std::fabs(b));
}

// Entries 1 to 4 at equal steps or at equal ratios.
bool EvenlySpaced(const float f[]) {
  double x[4];
  for (int k = 0; k < 4; ++k) x[k] = static_cast<double>(f[k]);
  // Strict ascent is required first: without it four equal frequencies would pass as evenly spaced
  // with steps of zero.
  if (!(x[0] < x[1] && x[1] < x[2] && x[2] < x[3])) return false;
  // Equal steps match 0.1, 0.2, 0.3, 0.4; the ratio test below matches 0.1, 0.2, 0.4, 0.8. The
  // list 0.02, 0.05, 0.1, 0.2 passes neither, with steps of 0.03 and 0.05 and ratios of 2.5 and 2.
  if (Close(x[1] - x[0], x[2] - x[1]) && Close(x[2] - x[1], x[3] - x[2])) return true;
  // Keeps the ratios from dividing by zero when the list starts at 0.
  if (!(x[0] > 0.0)) return false;
  return Close(x[1] / x[0], x[2] / x[1]) && Close(x[2] / x[1], x[3] / x[2]);
}

}  // namespace

std::string DampingPercentWarning(std::string_view deck, float DAMPPCT) {
  if (!(DAMPPCT < 0.5f)) return {};
  const std::string value = DeckValue(DAMPPCT);
  return "the spectral damping DAMP = " + value + " of deck record 5 in " + std::string(deck) +
         " is read in percent: the run uses " + value + " % of critical damping; if " + value +
         " was meant as a fraction, write " + DeckValue(DAMPPCT * 100.0f);
}

std::string PeakEntriesWarning(std::string_view file, const FREQLIST& fl, const SPDATA& sp) {
  const std::string head = "entries 1 and 2 of " + std::string(file) + " (" + HzShort(fl.FREQ[0]) +
                           " and " + HzShort(fl.FREQ[1]) +
                           " Hz) stand for the peak ground acceleration and velocity rows, "
                           "not for oscillators";
  const std::string advice =
      "; if the list starts with oscillator frequencies, put two entries below the first "
      "oscillator in front of it (for example 0.02 and 0.05 Hz)";
  if (sp.NFREQ < 3) return {};
  // Both peak rows must lie strictly below entry 3; their order between themselves is not judged
  // here.
  if (!(fl.FREQ[0] < fl.FREQ[2] && fl.FREQ[1] < fl.FREQ[2])) {
    return head + ", and should lie below entry 3, the first oscillator (" + HzShort(fl.FREQ[2]) +
           " Hz)" + advice;
  }
  // The fourth entry is read only when the list has one. The position test comes first, so at most
  // one of the two warnings is returned.
  if (sp.NFREQ >= 4 && EvenlySpaced(fl.FREQ.data())) {
    return head + "; entries 1 to 4 (" + HzShort(fl.FREQ[0]) + ", " + HzShort(fl.FREQ[1]) + ", " +
           HzShort(fl.FREQ[2]) + ", " + HzShort(fl.FREQ[3]) +
           " Hz) are evenly spaced, as oscillators are" + advice;
  }
  return {};
}

std::string DesignCoverageWarning(const MAINVARS& mv, const FREQLIST& fl, const SPDATA& sp) {
  // The sign of NTARG carries the unit, positive for g and negative for cm/s, and its magnitude is
  // the number of design points.
  const int32_t count = mv.NTARG < 0 ? -mv.NTARG : mv.NTARG;
  if (count < 1 || sp.NFREQ < 3) return {};
  // The first and last design points are taken as the ends of the range, which holds for design
  // frequencies in ascending order.
  const float lo = mv.TFREQ[0];
  const float hi = mv.TFREQ[static_cast<size_t>(count - 1)];
  int32_t below = 0, above = 0;
  float first = fl.FREQ[2], last = fl.FREQ[2];
  // Starts past the peak rows and tracks the extremes, since the list need not ascend. An
  // oscillator exactly at an end of the range counts as covered. For a design range of 0.2 to 50
  // Hz, oscillators at 0.1, 0.2 and 100 Hz give one below and one above.
  for (int32_t i = 2; i < sp.NFREQ; ++i) {
    first = std::min(first, fl.FREQ[i]);
    last = std::max(last, fl.FREQ[i]);
    below += fl.FREQ[i] < lo ? 1 : 0;
    above += fl.FREQ[i] > hi ? 1 : 0;
  }
  if (below == 0 && above == 0) return {};
  const char* unit = mv.NTARG > 0 ? " g" : " cm/s";
  std::string text = "the design spectrum covers " + HzShort(lo) + " to " + HzShort(hi) +
                     " Hz, the listed oscillators " + HzShort(first) + " to " + HzShort(last) +
                     " Hz: ";
  if (below > 0) {
    text += std::to_string(below) + " below " + HzShort(lo) + " Hz get its first value (" +
            HzShort(mv.TVAL[0]) + unit + ")";
  }
  if (above > 0) {
    text += std::string(below > 0 ? ", " : "") + std::to_string(above) + " above " + HzShort(hi) +
            " Hz get its last value (" + HzShort(mv.TVAL[static_cast<size_t>(count - 1)]) + unit +
            ")";
  }
  return text + ", held flat, not extrapolated";
}

// Reads the deck to its end, so it has to be called after the last record is taken; the line
// number on entry is reported as where that record ends.
std::string DeckLeftoverWarning(LineReader& deck, int last_record) {
  const int64_t end = deck.line_number();
  int64_t first = 0, count = 0;
  std::string line;
  while (deck.NextLine(line)) {
    // Blank lines do not count, including those holding just the carriage return of a Windows line
    // ending.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (first == 0) first = deck.line_number();
    ++count;
  }
  if (count == 0) return {};
  return deck.name() + " goes on after its last record (deck record " +
         std::to_string(last_record) + ", which ends in line " + std::to_string(end) +
         "): " + std::to_string(count) + (count == 1 ? " line" : " lines") + " from line " +
         std::to_string(first) +
         " on were not read; a key or a count may ask for fewer records or values than written";
}

}  // namespace rvtmatch
