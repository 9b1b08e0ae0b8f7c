/*
 * Parses the text form of a record and looks up lines in its comment block. Parsing is a single
 * pass in which header lines must all come before the first sample, and a record is returned only
 * if it has both. The lookups return views into the strings of the record, so the record must
 * outlive them and its header must not change meanwhile.
 */
#include "record.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/error.h"

namespace rvtmatch::seedconv {
namespace {

// '\r' is trimmed as well, so CRLF files parse alike although they are read in binary mode.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

[[noreturn]] void FailAt(const std::string& name, size_t line_number, const std::string& what) {
  throw Failure(what + " in line " + std::to_string(line_number) + " of record " + name);
}

// A sample as a single-precision value, rounded once from its decimal text
// (the way a formatted read into a real gives it).
float ParseSample(std::string_view text, const std::string& name, size_t line_number) {
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use: "2.0E-0x" yields a value with
  // end at 'x'. Requiring end to reach the end of the text refuses such lines.
  if (error != std::errc() || end != text.data() + text.size()) {
    FailAt(name, line_number, "unreadable sample \"" + std::string(text) + "\"");
  }
  return value;
}

}  // namespace

SeedRecord ParseRecord(std::string name, std::string_view text) {
  SeedRecord record;
  record.name = std::move(name);
  size_t line_number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // For a last line without '\n', end is npos and substr takes all that remains. Blank lines are
    // counted too, so diagnostics give the true line number.
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (!record.samples.empty()) FailAt(record.name, line_number, "comment after the samples");
      record.header.emplace_back(Trim(line.substr(1)));
      continue;
    }
    record.samples.push_back(ParseSample(line, record.name, line_number));
  }
  if (record.header.empty()) throw Failure("record " + record.name + " has no header");
  if (record.samples.empty()) throw Failure("record " + record.name + " has no samples");
  return record;
}

SeedRecord ReadRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot open record " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseRecord(path, text.str());
}

std::vector<std::string_view> HeaderFields(const SeedRecord& record, std::string_view key) {
  std::vector<std::string_view> values;
  for (const std::string& line : record.header) {
    const std::string_view view(line);
    // The length test leaves room for ": " after the key. "Event" does not match "Event time:
    // ...", nor a line "Event:" without a value.
    if (view.size() > key.size() + 1 && view.starts_with(key) &&
        view.substr(key.size(), 2) == ": ") {
      values.push_back(Trim(view.substr(key.size() + 2)));
    }
  }
  return values;
}

std::string_view HeaderField(const SeedRecord& record, std::string_view key) {
  const auto values = HeaderFields(record, key);
  if (values.empty()) {
    throw Failure("record " + record.name + " has no \"" + std::string(key) + ":\" line");
  }
  // The vector ends here, but the characters belong to record.header.
  return values.front();
}

std::string_view HeaderLine(const SeedRecord& record, std::string_view prefix) {
  for (const std::string& line : record.header) {
    if (std::string_view(line).starts_with(prefix)) return line;
  }
  throw Failure("record " + record.name + " has no line beginning \"" + std::string(prefix) + "\"");
}

}  // namespace rvtmatch::seedconv
