#include "run/spectrum_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "common/error.h"
#include "textio/lines.h"

namespace rvtmatch {
namespace {

// A decimal number, the whole token; a Fortran D exponent reads as E.
std::optional<double> ParseNumber(std::string token) {
  std::replace(token.begin(), token.end(), 'D', 'E');
  std::replace(token.begin(), token.end(), 'd', 'e');
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

double NumberOrFail(const LineReader& in, const std::string& token, const std::string& what) {
  const std::optional<double> value = ParseNumber(token);
  if (!value) in.Fail("unreadable " + what + " '" + token + "'");
  return *value;
}

// Every number on the lines still to come.
std::vector<double> ReadSamples(LineReader& in) {
  std::vector<double> acc;
  std::string line;
  while (in.NextLine(line)) {
    std::istringstream tokens(line);
    std::string token;
    while (tokens >> token) acc.push_back(NumberOrFail(in, token, "sample"));
  }
  return acc;
}

struct PeerHeader {
  long npts = 0;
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
    if (const std::optional<double> value = ParseNumber(token)) numbers.push_back(*value);
  }
  if (numbers.size() < 2 || numbers[0] != std::floor(numbers[0]) || std::fabs(numbers[0]) > 2e9) {
    return std::nullopt;
  }
  return PeerHeader{static_cast<long>(numbers[0]), numbers[1]};
}

GroundRecord ReadPeer(LineReader& in, const PeerHeader& header) {
  if (header.npts < 2) in.Fail("a PEER header with NPTS below 2");
  if (!(header.dt > 0.0)) in.Fail("a PEER header with a time step DT that is not positive");
  GroundRecord r{ReadSamples(in), header.dt, true};
  if (static_cast<long>(r.acc_g.size()) != header.npts) {
    in.Fail(std::to_string(r.acc_g.size()) +
            " samples where the header gives NPTS = " + std::to_string(header.npts));
  }
  return r;
}

}  // namespace

GroundRecord ReadGroundRecord(const std::string& path, std::optional<double> dt_option) {
  LineReader in = LineReader::Open(path);
  std::string line, fourth;
  while (in.line_number() < 4 && in.NextLine(line)) fourth = line;
  const std::optional<PeerHeader> header =
      in.line_number() == 4 ? ParsePeerHeader(fourth) : std::nullopt;
  if (header) {
    if (dt_option) in.Fail("--dt given for a PEER record, whose header gives DT");
    return ReadPeer(in, *header);
  }
  if (!dt_option) {
    throw Failure(path + " is not a PEER .AT2 record (no NPTS and DT in its fourth line); " +
                  "give the time step of its plain samples with --dt");
  }
  LineReader again = LineReader::Open(path);
  GroundRecord r{ReadSamples(again), *dt_option, false};
  if (r.acc_g.size() < 2) {
    throw Failure("the record " + path + " has " + std::to_string(r.acc_g.size()) +
                  " sample(s); at least two are needed");
  }
  return r;
}

std::vector<double> ReadPositiveList(const std::string& path, const std::string& what) {
  LineReader in = LineReader::Open(path);
  std::vector<double> values;
  std::string line;
  while (in.NextLine(line)) {
    std::istringstream tokens(line);
    std::string token, extra;
    if (!(tokens >> token)) continue;
    if (tokens >> extra) in.Fail("more than one " + what + " on a line");
    const double value = NumberOrFail(in, token, what);
    if (!(value > 0.0)) in.Fail("a " + what + " that is not positive ('" + token + "')");
    values.push_back(value);
  }
  if (values.empty()) throw Failure("no " + what + " in " + path);
  return values;
}

}  // namespace rvtmatch
