/*
 * Turns the results of a run into CSV text and puts that text in a new file. The frequency array
 * or the acceleration record sets the number of rows; the other arrays are read at the same index
 * and give an empty field where they are too short. Header cells pass through CsvField, while
 * numbers are appended directly because they need no quotes. The text is complete before the file
 * is created, so an exception while building it creates no file.
 */
#include "output/csv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "textio/outfile.h"

namespace rvtmatch {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Shortest text that reads back to the same float; NaN is an empty field.
void AppendValue(std::string& out, float value) {
  if (std::isnan(value)) return;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating null, so the end of the digits comes from result.ptr.
  out.append(buffer, result.ptr);
}

// Entry i of an array the run may not have; NaN (an empty field) when absent.
float At(const std::vector<float>& values, std::size_t i) {
  return i < values.size() ? values[i] : std::nanf("");
}

void AppendRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += ',';
    out += CsvField(fields[k]);
  }
  out += kLineEnd;
}

std::vector<std::string> SpectraHeader(SpectrumKind kind) {
  const std::string q = kind == SpectrumKind::kSa ? "SA (g)" : "SV (cm/s)";
  return {"frequency (Hz)",         "period (s)",       "target " + q,
          "random-vibration " + q,  "time-domain " + q, "time-domain / target",
          "Fourier amplitude (g.s)"};
}

// Decimals that print DT without loss of its intended value: the fewest d
// (at most 9) for which DT * 10^d is an integer to single precision.
int DecimalsFor(float DT) {
  double scaled = static_cast<double>(DT);
  for (int d = 0; d < 9; ++d) {
    // The tolerance is relative because a float DT can be off by about 6e-8 of itself. For DT =
    // 0.005 the double is 0.00499999989; times 1000 it is 4.99999989, within 5e-6 of 5, so d = 3.
    // A DT of zero returns 0 at once.
    if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-6 * std::fabs(scaled)) return d;
    scaled *= 10.0;
  }
  return 9;
}

void AppendTime(std::string& out, std::size_t j, float DT, int decimals) {
  char buffer[48];
  // The time is the product of index and DT, not a running sum, so rounding does not build up over
  // a long record.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals,
                static_cast<double>(j) * static_cast<double>(DT));
  out += buffer;
}

void WriteNew(const std::string& path, const std::string& text, Existing existing) {
  OutputFile file = OutputFile::CreateNew(path, existing);
  file.WriteText(text);
  file.Close();
}

}  // namespace

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside the text is written twice: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string SpectraCsv(const RunResults& r) {
  std::string out;
  AppendRow(out, SpectraHeader(r.kind));
  for (std::size_t i = 0; i < r.freq.size(); ++i) {
    // The order must follow SpectraHeader, as nothing else ties a value to its column name.
    const float row[] = {r.freq[i],   At(r.period, i), At(r.target, i), At(r.rvt, i),
                         At(r.td, i), At(r.ratio, i),  At(r.fas, i)};
    for (std::size_t k = 0; k < std::size(row); ++k) {
      if (k > 0) out += ',';
      AppendValue(out, row[k]);
    }
    out += kLineEnd;
  }
  return out;
}

std::string HistoriesCsv(const RunResults& r) {
  std::vector<std::string> header = {"time (s)", "acceleration (g)"};
  // Names and column pointers must be pushed in the same order. The pointers refer to vectors
  // inside r, so no record is copied.
  std::vector<const std::vector<float>*> columns = {&r.acc};
  if (!r.vel.empty()) {
    header.push_back(r.baseline ? "velocity integrated from rest (cm/s)"
                                : "velocity of the periodic synthesis (cm/s)");
    columns.push_back(&r.vel);
  }
  if (!r.dis.empty()) {
    header.push_back(r.baseline ? "displacement integrated from rest (cm)"
                                : "displacement of the periodic synthesis (cm)");
    columns.push_back(&r.dis);
  }
  std::string out;
  AppendRow(out, header);
  const int decimals = DecimalsFor(r.DT);
  for (std::size_t j = 0; j < r.acc.size(); ++j) {
    AppendTime(out, j, r.DT, decimals);
    for (const std::vector<float>* column : columns) {
      out += ',';
      AppendValue(out, At(*column, j));
    }
    out += kLineEnd;
  }
  return out;
}

void WriteSpectraCsv(const std::string& path, const RunResults& results, Existing existing) {
  WriteNew(path, SpectraCsv(results), existing);
}

void WriteHistoriesCsv(const std::string& path, const RunResults& results, Existing existing) {
  WriteNew(path, HistoriesCsv(results), existing);
}

}  // namespace rvtmatch
