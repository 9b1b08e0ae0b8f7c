#include "output/csv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "textio/outfile.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Shortest text that reads back to the same float; NaN (no value) is an
// empty field, and an infinity is never written.
void AppendValue(std::string& out, float value) {
  if (std::isnan(value)) return;
  if (std::isinf(value)) throw NonFiniteOutput("a CSV table");
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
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

// A pair's table: the ratio is the pair's RotDnn to the target, and the
// second component's spectrum and the pair's follow.
std::vector<std::string> SpectraHeader(const RunResults& r) {
  const std::string q = r.kind == SpectrumKind::kSa ? "SA (g)" : "SV (cm/s)";
  const std::string rotd = "RotD" + std::to_string(r.rotd_percent);
  std::vector<std::string> header = {"frequency (Hz)",
                                     "period (s)",
                                     "target " + q,
                                     "random-vibration " + q,
                                     "time-domain " + q,
                                     r.pair ? rotd + " / target" : "time-domain / target",
                                     "Fourier amplitude (g.s)"};
  if (r.pair) {
    for (const char* name :
         {"second component ", "RotD50 ", "RotD100 ", "seed pair RotD50 ", "seed pair RotD100 "}) {
      header.push_back(name + q);
    }
  }
  return header;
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

std::string CsvField(std::string_view raw) {
  // Line ends stay: a quoted field may hold them.
  std::string text = PrintableText(raw);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' || raw[i] == '\n') text[i] = raw[i];
  }
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string SpectraCsv(const RunResults& r) {
  std::string out;
  AppendRow(out, SpectraHeader(r));
  for (std::size_t i = 0; i < r.freq.size(); ++i) {
    const float row[] = {r.freq[i],   At(r.period, i), At(r.target, i), At(r.rvt, i),
                         At(r.td, i), At(r.ratio, i),  At(r.fas, i)};
    for (std::size_t k = 0; k < std::size(row); ++k) {
      if (k > 0) out += ',';
      AppendValue(out, row[k]);
    }
    if (r.pair) {
      for (const std::vector<float>* column :
           {&r.td2, &r.rotd50, &r.rotd100, &r.seed_rotd50, &r.seed_rotd100}) {
        out += ',';
        AppendValue(out, At(*column, i));
      }
    }
    out += kLineEnd;
  }
  return out;
}

std::string HistoriesCsv(const RunResults& r) {
  std::vector<std::string> header = {"time (s)", "acceleration (g)"};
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
  if (r.pair) {
    header.push_back("second acceleration (g)");
    columns.push_back(&r.acc2);
    if (!r.vel2.empty()) {
      header.push_back("second " + header[2]);
      columns.push_back(&r.vel2);
    }
    if (!r.dis2.empty()) {
      header.push_back("second " + header[r.vel.empty() ? 2 : 3]);
      columns.push_back(&r.dis2);
    }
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

std::string CheckCsv(const CheckVerdict& v) {
  const std::string q = v.quantity == "SV" ? "SV (cm/s)" : "SA (g)";
  std::string out;
  AppendRow(out, {"frequency (Hz)", "period (s)", "target " + q, "record " + q, "record / target"});
  for (std::size_t k = 0; k < v.dense_freq.size(); ++k) {
    const double f = v.dense_freq[k], t = v.dense_target[k], x = v.dense_value[k];
    const double row[] = {f, 1.0 / f, t, x, x / t};
    for (std::size_t c = 0; c < std::size(row); ++c) {
      if (!std::isfinite(row[c])) throw NonFiniteOutput("the check's CSV table");
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, c > 0 ? ",%.9g" : "%.9g", row[c]);
      out += buffer;
    }
    out += kLineEnd;
  }
  return out;
}

void WriteCheckCsv(const std::string& path, const CheckVerdict& verdict, Existing existing) {
  WriteNew(path, CheckCsv(verdict), existing);
}

void WriteSpectraCsv(const std::string& path, const RunResults& results, Existing existing) {
  WriteNew(path, SpectraCsv(results), existing);
}

void WriteHistoriesCsv(const std::string& path, const RunResults& results, Existing existing) {
  WriteNew(path, HistoriesCsv(results), existing);
}

}  // namespace rvtmatch
