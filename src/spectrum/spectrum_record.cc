#include "spectrum/spectrum_record.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

#include "common/error.h"
#include "common/limits.h"
#include "spectrum/spectrum_columns.h"
#include "spectrum/spectrum_peaks.h"
#include "textio/number_stream.h"

namespace rvtmatch {
namespace {

constexpr int32_t kPeerHeaderLines = 4;
constexpr size_t kMaxHeaderLine = 4096;
// Lines looked at for the first line of a file of separated columns (blank
// and '#' lines may come before it).
constexpr int32_t kColumnLeadLines = 64;
const std::string kMaxSamplesText = std::to_string(kMaxRecordSamples);

std::string Shortest(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

struct PeerHeader {
  double npts = 0.0;  // an integer, not yet checked against the limits
  double dt = 0.0;
};

// The fourth line of a PEER file: "NPTS=  n, DT=   dt SEC" or
// "n  dt  NPTS, DT": the first two numbers among its words.
std::optional<PeerHeader> ParsePeerHeader(const std::string& line) {
  if (line.find("NPTS") == std::string::npos || line.find("DT") == std::string::npos) {
    return std::nullopt;
  }
  std::string words = line;
  for (char& ch : words) {
    if (ch == '=' || ch == ',') ch = ' ';
  }
  std::istringstream tokens(words);
  std::vector<double> numbers;
  for (std::string token; numbers.size() < 2 && tokens >> token;) {
    if (const std::optional<double> value = ParseDecimal(token)) numbers.push_back(*value);
  }
  if (numbers.size() < 2 || numbers[0] != std::floor(numbers[0])) return std::nullopt;
  return PeerHeader{numbers[0], numbers[1]};
}

// The quantity line of a PEER header (its third line, which the database
// and the program's own records write as "ACCELERATION TIME SERIES IN UNITS
// OF G") naming another quantity than acceleration. The title lines before
// it are free text and never looked at.
void RefuseOtherQuantity(const std::string& path, const std::vector<std::string>& head) {
  constexpr int32_t kQuantityLine = 3;
  std::string upper = head[kQuantityLine - 1];
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper.find("ACCELERATION") != std::string::npos) return;
  for (const char* quantity : {"VELOCITY", "DISPLACEMENT"}) {
    if (upper.find(quantity) == std::string::npos) continue;
    std::string name(quantity);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    throw Failure("the PEER record " + path + " holds " + name + " (line " +
                  std::to_string(kQuantityLine) + " of its header); a response spectrum needs " +
                  "ground acceleration");
  }
}

GroundRecord ReadPeer(NumberStream& in, const PeerHeader& header, const RecordOptions& options) {
  if (options.dt) in.Fail("--dt given for a PEER record, whose header gives DT,");
  if (options.units) in.Fail("--units given for a PEER record, whose samples are in g,");
  if (header.npts < 2) in.Fail("a PEER header with NPTS below 2");
  if (header.npts > static_cast<double>(kMaxRecordSamples)) {
    in.Fail("NPTS = " + Shortest(header.npts) + " above the limit of " + kMaxSamplesText +
            " samples of a record");
  }
  if (!(header.dt > 0.0)) in.Fail("a PEER header with a time step DT that is not positive");
  const auto npts = static_cast<int64_t>(header.npts);
  GroundRecord r{in.name(), {}, header.dt, RecordLayout::kPeer};
  r.acc_g.reserve(static_cast<size_t>(std::min<int64_t>(npts, int64_t{1} << 20)));
  for (double a = 0.0; in.Next(a, "sample");) {
    if (static_cast<int64_t>(r.acc_g.size()) == npts) {
      in.Fail("more samples than the header's NPTS = " + std::to_string(npts));
    }
    r.acc_g.push_back(a);
  }
  if (static_cast<int64_t>(r.acc_g.size()) != npts) {
    in.Fail(std::to_string(r.acc_g.size()) +
            " samples where the header gives NPTS = " + std::to_string(npts));
  }
  return r;
}

// The numbers of a plain file, and whether every line holding numbers holds
// two of them (rows counts those lines).
struct PlainNumbers {
  std::vector<double> values;
  int64_t rows = 0;
  bool pairs = true;
};

PlainNumbers ReadPlainNumbers(NumberStream& in) {
  PlainNumbers p;
  int64_t line = 0;
  int32_t on_line = 0;
  for (double v = 0.0; in.Next(v, "sample");) {
    if (in.line_number() != line) {
      if (p.rows > 0 && on_line != 2) p.pairs = false;
      line = in.line_number();
      on_line = 0;
      ++p.rows;
    }
    if (++on_line > 2) p.pairs = false;
    const int64_t most = p.pairs ? 2 * kMaxRecordSamples : kMaxRecordSamples;
    if (static_cast<int64_t>(p.values.size()) == most) {
      in.Fail("more than " + kMaxSamplesText + " samples, the most a record may hold,");
    }
    p.values.push_back(v);
  }
  if (on_line != 2) p.pairs = false;
  return p;
}

// The acceleration column of interleaved time and acceleration moved to the
// front of values, the time column returned.
std::vector<double> SplitTimeColumn(PlainNumbers& p) {
  const auto n = static_cast<size_t>(p.rows);
  std::vector<double> times(n);
  for (size_t i = 0; i < n; ++i) {
    times[i] = p.values[2 * i];
    p.values[i] = p.values[2 * i + 1];
  }
  p.values.resize(n);
  return times;
}

GroundRecord ReadPlain(NumberStream& in, const RecordOptions& options) {
  const std::string& path = in.name();
  PlainNumbers p = ReadPlainNumbers(in);
  GroundRecord r{path, {}, 0.0, RecordLayout::kSamples};
  if (p.pairs && p.rows >= 2) {
    if (options.dt) {
      throw Failure("--dt given for " + path + ", whose lines all hold two numbers: it is " +
                    "read as time and acceleration, and its time column gives the step");
    }
    r.layout = RecordLayout::kTimeAndAcceleration;
    r.dt = UniformTimeStep(path, SplitTimeColumn(p));
  } else if (!options.dt) {
    throw Failure(path + " is neither a PEER .AT2 record (no NPTS and DT in its fourth line) " +
                  "nor time and acceleration (two numbers on every line); give the time step " +
                  "of its samples with --dt");
  } else {
    r.dt = *options.dt;
  }
  r.acc_g = std::move(p.values);
  RequireTwoSamples(path, r.acc_g.size());
  AccelerationInG(options.units.value_or(AccelerationUnit::kG), r.acc_g);
  return r;
}

}  // namespace

double UniformTimeStep(const std::string& path, const std::vector<double>& times) {
  const size_t n = times.size();
  const double t0 = times.empty() ? 0.0 : times.front();
  const double t_last = times.empty() ? 0.0 : times.back();
  const double mean = n < 2 ? 0.0 : (t_last - t0) / static_cast<double>(n - 1);
  if (!(mean > 0.0) || !std::isfinite(mean)) {
    throw Failure("the time column of " + path + " does not increase (from " + Shortest(t0) +
                  " s to " + Shortest(t_last) + " s)");
  }
  // Times are written in decimal: the step as a short decimal, not the
  // rounding error of the mean.
  const double step = std::strtod(Shortest(mean).c_str(), nullptr);
  for (size_t i = 0; i < n; ++i) {
    const double grid = t0 + static_cast<double>(i) * step;
    if (!(std::fabs(times[i] - grid) <= kTimeColumnTolerance * step)) {
      throw Failure("the time column of " + path + " is not uniform: row " + std::to_string(i + 1) +
                    " holds t = " + Shortest(times[i]) + " s, where a step of " + Shortest(step) +
                    " s from t = " + Shortest(t0) + " s gives " + Shortest(grid) + " s");
    }
  }
  return step;
}

void AccelerationInG(AccelerationUnit unit, std::vector<double>& acc) {
  if (unit == AccelerationUnit::kG) return;
  const double g = static_cast<double>(kGravity);
  const double per_g = unit == AccelerationUnit::kMetresPerSecond2 ? g / 100.0 : g;
  for (double& a : acc) a = a / per_g;
}

std::optional<AccelerationUnit> AccelerationUnitNamed(std::string_view text) {
  if (text == "g") return AccelerationUnit::kG;
  if (text == "m/s2") return AccelerationUnit::kMetresPerSecond2;
  if (text == "cm/s2") return AccelerationUnit::kCentimetresPerSecond2;
  return std::nullopt;
}

GroundRecord ReadGroundRecord(const std::string& path, const RecordOptions& options) {
  if (options.dt) CheckTimeStep("dt given for " + Printable(path), *options.dt);
  try {
    NumberStream in = NumberStream::Open(path);
    const std::vector<std::string> head = in.PeekLines(kPeerHeaderLines, kMaxHeaderLine);
    const std::optional<PeerHeader> header =
        head.size() == kPeerHeaderLines ? ParsePeerHeader(head.back()) : std::nullopt;
    if (!header) {
      const std::vector<std::string> lead = in.PeekLines(kColumnLeadLines, kMaxHeaderLine);
      if (const std::optional<ColumnLayout> columns = ColumnLayoutOf(path, lead)) {
        return ReadColumnRecord(in, *columns, options);
      }
      return ReadPlain(in, options);
    }
    RefuseOtherQuantity(path, head);
    in.SkipLines(kPeerHeaderLines);
    return ReadPeer(in, *header, options);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("to read the record " + Printable(path));
  }
}

std::vector<double> ReadPositiveList(const std::string& path, const std::string& what) {
  NumberStream in = NumberStream::Open(path);
  std::vector<double> values;
  int64_t line = 0;
  for (double v = 0.0; in.Next(v, what);) {
    if (in.line_number() == line) in.Fail("more than one " + what + " on a line");
    line = in.line_number();
    if (!(v > 0.0)) in.Fail("a " + what + " that is not positive (" + Shortest(v) + ")");
    if (static_cast<int64_t>(values.size()) == kMaxListEntries) {
      in.Fail("more than " + std::to_string(kMaxListEntries) + " " + what +
              " values, the most a list may hold,");
    }
    values.push_back(v);
  }
  if (values.empty()) throw Failure("no " + what + " in " + path);
  return values;
}

}  // namespace rvtmatch
