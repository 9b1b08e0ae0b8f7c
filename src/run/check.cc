#include "run/check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "common/error.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/number_stream.h"

namespace rvtmatch {
namespace {

[[noreturn]] void RefuseRow(const LineReader& table, const std::string& what) {
  throw Failure(what + " in line " + std::to_string(table.line_number()) + " of " + table.name() +
                " (the minimum PSD: frequency in Hz, PSD in g^2/Hz)");
}

// The numbers of one line of the table.
std::vector<double> RowNumbers(const LineReader& table, const std::string& line) {
  std::istringstream words(line);
  std::vector<double> numbers;
  for (std::string word; words >> word;) {
    const std::optional<double> value = ParseDecimal(word);
    if (!value) RefuseRow(table, "'" + word + "' is not a number");
    numbers.push_back(*value);
  }
  return numbers;
}

}  // namespace

std::optional<CheckName> CheckNameOf(const std::string& text) {
  if (text == "band") return CheckName::kBand;
  if (text == "srp371") return CheckName::kSrp371;
  return std::nullopt;
}

PsdTable ReadPsdTable(const std::string& path) {
  LineReader table = LineReader::Open(path);
  PsdTable t;
  for (std::string line; table.NextLine(line);) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::vector<double> row = RowNumbers(table, line);
    if (row.size() != 2)
      RefuseRow(table, "a row holds " + std::to_string(row.size()) +
                           " numbers, not a frequency and a PSD");
    if (!(row[0] > 0.0 && row[1] > 0.0))
      RefuseRow(table, "a frequency or PSD that is not positive");
    if (!t.freq.empty() && !(row[0] > t.freq.back()))
      RefuseRow(table, "frequencies that do not ascend");
    t.freq.push_back(row[0]);
    t.psd.push_back(row[1]);
  }
  if (t.freq.size() < 2) {
    throw Failure(path + " holds " + std::to_string(t.freq.size()) +
                  " rows; the minimum PSD needs at least two (frequency in Hz, PSD in g^2/Hz)");
  }
  return t;
}

std::vector<double> AsWritten(const float THOUT[], int32_t NPT) {
  std::vector<double> written(static_cast<size_t>(std::max(NPT, 0)));
  for (size_t j = 0; j < written.size(); ++j) {
    const std::string field = FormatE(THOUT[j], 12, 5);
    written[j] = std::strtod(field.c_str(), nullptr);
  }
  return written;
}

CheckVerdict CheckWrittenRecord(const CheckRule& rule, const RunChoices& choices,
                                const RunContext& ctx, std::span<const double> written,
                                const PsdTable* psd, std::span<const double> written2,
                                bool rotd50) {
  const MAINVARS& mv = ctx.main;
  const int32_t n = ctx.spdata.NFREQ;
  const double tmin_s = choices.match_range ? choices.match.tmin_s : 0.0;
  const double tmax_s = choices.match_range ? choices.match.tmax_s : 0.0;
  const auto count = static_cast<int32_t>(mv.NTARG < 0 ? -int64_t{mv.NTARG} : mv.NTARG);
  double listed_lo = 0.0, listed_hi = 0.0;
  for (int32_t k = 2; k < n; ++k) {
    const auto f = static_cast<double>(ctx.list.FREQ[static_cast<size_t>(k)]);
    listed_lo = k == 2 ? f : std::min(listed_lo, f);
    listed_hi = k == 2 ? f : std::max(listed_hi, f);
  }
  RecordUnderCheck record{written,
                          ctx.tmdata.DT,
                          static_cast<double>(ctx.spdata.DAMP),
                          {mv.TFREQ.data(), mv.TVAL.data(), count, mv.NTARG <= 0},
                          {listed_lo, listed_hi, static_cast<double>(mv.TFREQ[0]),
                           static_cast<double>(mv.TFREQ[static_cast<size_t>(count - 1)]),
                           static_cast<double>(ctx.tmdata.DT), tmin_s, tmax_s},
                          written2,
                          rotd50};
  return CheckRecord(rule, record, psd);
}

}  // namespace rvtmatch
