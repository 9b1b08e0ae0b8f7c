/*
 * Condenses a record's provenance notes into the fixed header of a seed file. Regular expressions
 * pick the numbers and phrases out of each note, remarks in parentheses are cut or shortened, and
 * the pieces are joined with the cell's own short texts. Numbers stay text while the lines are
 * composed, so they show the digits the record gives; only the stated sampling is converted. A
 * line that is still too long at the end is refused, not cut.
 */
#include "header.h"

#include <charconv>
#include <regex>
#include <system_error>

#include "common/error.h"

namespace rvtmatch::seedconv {
namespace {

[[noreturn]] void Fail(const SeedRecord& record, const std::string& what) {
  throw Failure("record " + record.name + ": " + what);
}

// The captures of pattern searched in text; throws when it does not occur.
std::smatch Find(const SeedRecord& record, const std::string& text, const char* pattern,
                 std::string_view what) {
  // The match returned holds iterators into text, so a caller must keep that string alive and
  // unchanged while it reads the captures; a temporary would leave them dangling.
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern))) {
    Fail(record, "cannot find the " + std::string(what) + " in \"" + text + "\"");
  }
  return match;
}

// Drops a parenthesised remark at the end of a value: the provenance notes
// put their sources there ("5.46 km (same event.json)").
std::string WithoutTrailingRemark(std::string_view value) {
  if (!value.ends_with(')')) return std::string(value);
  int depth = 0;
  // Scanning from the right, ')' counts up and '(' down, so a nested remark goes as a whole: "A (b
  // (c))" reaches depth 2, is back at 0 on the first '(' and leaves "A". Without a matching '('
  // the value is returned unchanged.
  for (size_t i = value.size(); i-- > 0;) {
    if (value[i] == ')') ++depth;
    if (value[i] == '(' && --depth == 0) {
      const auto kept = value.substr(0, i);
      // If only blanks precede the remark, find_last_not_of gives npos, npos + 1 wraps to 0 and
      // the result is empty.
      return std::string(kept.substr(0, kept.find_last_not_of(' ') + 1));
    }
  }
  return std::string(value);
}

// Rewrites every top-level parenthesised remark: shortened to its first
// clause (up to ';') when keep_first_clause, otherwise removed with the blank
// before it.
std::string RewriteRemarks(std::string_view value, bool keep_first_clause) {
  std::string out;
  std::string remark;
  int depth = 0;
  for (char c : value) {
    // Only text outside parentheses is copied directly. "N-S (raw; filtered) up" becomes "N-S
    // (raw) up" with keep_first_clause and "N-S up" without it.
    if (depth == 0 && c != '(') {
      out += c;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    remark += c;
    if (depth > 0) continue;
    if (keep_first_clause) {
      const auto end = remark.find(';');
      out += end == std::string::npos ? remark : remark.substr(0, end) + ")";
    } else if (!out.empty() && out.back() == ' ') {
      out.pop_back();
    }
    remark.clear();
  }
  return out;
}

std::string TitleLine(const SeedRecord& record, const SeedCell& cell) {
  const std::smatch m = Find(record, record.header.front(),
                             R"(^Seed accelerogram for catalogue cell (\S+) \((.+)\)$)", "cell");
  // Guards direct callers of ComposeHeader, who choose the cell themselves: the station and agency
  // lines would otherwise describe a different record.
  if (m[1].str() != cell.cell) {
    Fail(record, "prepared for cell " + m[1].str() + ", not " + std::string(cell.cell));
  }
  return SeedFileName(cell) + ": recorded accelerogram in g, seed for " + m[2].str();
}

std::string EventLine(const SeedRecord& record) {
  const std::string magnitude(HeaderField(record, "Moment magnitude"));
  const std::smatch mw = Find(record, magnitude, R"(^([0-9.]+))", "moment magnitude");
  return "Event: " + WithoutTrailingRemark(HeaderField(record, "Event")) + ", Mw " + mw[1].str();
}

std::string OriginLine(const SeedRecord& record) {
  const std::string hypocentre = WithoutTrailingRemark(HeaderField(record, "Hypocentre"));
  // The pattern ends at "km", so it matches only because the trailing remark has been removed
  // first.
  const std::smatch m = Find(record, hypocentre, R"(^(.*), depth ([0-9.]+) km$)", "hypocentre");
  return "Origin " + WithoutTrailingRemark(HeaderField(record, "Date and origin time (UTC)")) +
         " UTC at " + m[1].str() + ", depth " + m[2].str() + " km";
}

// The component as recorded; its remarks shortened, or dropped when the
// line would not fit.
std::string ComponentLine(const SeedRecord& record) {
  const std::string_view value = HeaderField(record, "Component");
  std::string line = "Component: " + RewriteRemarks(value, true);
  if (line.size() > kHeaderWidth) line = "Component: " + RewriteRemarks(value, false);
  return line;
}

// Hypocentral distance (the one the catalogue bins by), then epicentral and
// rupture or fault distance when the notes give them.
std::string DistanceLine(const SeedRecord& record) {
  // The distances may be spread over several "Distance" notes; joined into one string, they can be
  // searched without regard to which note holds which.
  std::string notes;
  for (const std::string_view note : HeaderFields(record, "Distance")) {
    notes += std::string(note) + "; ";
  }
  const std::smatch hyp =
      Find(record, notes, R"(hypocentral (about )?([0-9.]+) km)", "hypocentral distance");
  // The first capture is "about " with its blank, or empty when the group did not take part, so an
  // approximate distance stays marked as such.
  std::string line = "Distance: hypocentral " + hyp[1].str() + hyp[2].str() + " km";
  std::smatch m;
  if (std::regex_search(notes, m, std::regex(R"(epicentral (about )?([0-9.]+) km)"))) {
    line += ", epicentral " + m[1].str() + m[2].str() + " km";
  }
  // "Rrup " is matched without a capture, which keeps the number in m[2]: "rupture Rrup about 12
  // km" gives ", to rupture about 12 km". The distance to the fault is looked for only when this
  // finds nothing.
  if (std::regex_search(notes, m, std::regex(R"(rupture (?:Rrup )?(about )?([0-9.]+) km)"))) {
    line += ", to rupture " + m[1].str() + m[2].str() + " km";
  } else if (std::regex_search(notes, m, std::regex(R"(distance to fault ([0-9.]+) km)"))) {
    line += ", to fault " + m[1].str() + " km";
  }
  return line;
}

std::string SamplingLine(const SeedRecord& record) {
  const std::string sampling(HeaderLine(record, "DT = "));
  const std::string peak(HeaderLine(record, "PGA = "));
  const std::string window(HeaderLine(record, "Arias-intensity 5-95 % window"));
  const std::smatch s = Find(record, sampling, R"(^DT = ([0-9.]+) s; NPTS = ([0-9]+))", "DT");
  const std::smatch p = Find(record, peak, R"(^PGA = ([0-9.]+) g at t = ([0-9.]+) s)", "PGA");
  const std::smatch d = Find(record, window, R"(D5-95 = ([0-9.]+) s)", "D5-95");
  return "DT = " + s[1].str() + " s, NPTS = " + s[2].str() + "; PGA = " + p[1].str() + " g at " +
         p[2].str() + " s; Arias D5-95 = " + d[1].str() + " s";
}

std::string ProcessingLine(const SeedRecord& record) {
  // An empty baseline means that no such step has been seen, which is an error below; a missing
  // resampling step is normal and leaves "native DT".
  std::string baseline;
  std::string sampling = "native DT";
  for (const std::string_view step_view : HeaderFields(record, "Processing")) {
    const std::string step(step_view);
    std::smatch m;
    // This case must come before the general "Baseline: " one, which throws unless a high-pass
    // corner is given. The capture stops at the first comma or ')': "none added (network file,
    // v2)" gives "network file as distributed".
    if (std::regex_search(step, m, std::regex(R"(^Baseline: none added \(([^,)]+))"))) {
      baseline = m[1].str() + " as distributed";
    } else if (step.starts_with("Baseline: ")) {
      m = Find(record, step, R"(high-pass filter with corner ([0-9.]+) Hz)", "high-pass corner");
      baseline = m[1].str() + " Hz zero-phase high-pass";
    } else if (std::regex_search(step, m, std::regex(R"(^Resampled from DT ([0-9.]+) s)"))) {
      sampling = "resampled from DT " + m[1].str() + " s";
    }
  }
  if (baseline.empty()) Fail(record, "no baseline processing step");
  return "Processing: " + baseline + "; " + sampling;
}

std::string SourceLine(const SeedRecord& record, const SeedCell& cell) {
  return "Source: " + std::string(HeaderField(record, "Public repository")) + "; " +
         std::string(cell.terms);
}

}  // namespace

StatedSampling ReadStatedSampling(const SeedRecord& record) {
  const std::string line(HeaderLine(record, "DT = "));
  const std::smatch m = Find(record, line, R"(^DT = ([0-9.]+) s; NPTS = ([0-9]+))", "DT");
  StatedSampling stated{};
  const std::string dt = m[1].str();
  const std::string npts = m[2].str();
  const auto dt_result = std::from_chars(dt.data(), dt.data() + dt.size(), stated.DT);
  const auto npts_result = std::from_chars(npts.data(), npts.data() + npts.size(), stated.NPTS);
  // Matching the pattern does not ensure a value: an NPTS above 2147483647 is all digits but comes
  // back as result_out_of_range.
  if (dt_result.ec != std::errc() || npts_result.ec != std::errc()) {
    Fail(record, "unreadable \"" + line + "\"");
  }
  return stated;
}

std::string RecordCell(const SeedRecord& record) {
  // front() needs at least one header line, which ParseRecord ensures for the records it returns.
  const std::smatch m = Find(record, record.header.front(),
                             R"(^Seed accelerogram for catalogue cell (\S+) )", "cell");
  return m[1].str();
}

std::vector<std::string> ComposeHeader(const SeedRecord& record, const SeedCell& cell) {
  // The blank after "g" rejects units that merely start with that letter, such as "gal"; since
  // values are trimmed, some text must follow the unit.
  if (!HeaderField(record, "Units of the samples below").starts_with("g ")) {
    Fail(record, "samples are not in g");
  }
  // The order is part of the file format: the tests find event, distance and sampling at indices
  // 1, 5 and 7, and the samples start right after kHeaderLines lines.
  std::vector<std::string> lines = {
      TitleLine(record, cell),
      EventLine(record),
      OriginLine(record),
      "Station: " + std::string(cell.station),
      ComponentLine(record),
      DistanceLine(record),
      "Agency: " + std::string(cell.agency),
      SamplingLine(record),
      ProcessingLine(record),
      SourceLine(record, cell),
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > kHeaderWidth) {
      Fail(record, "header line " + std::to_string(i + 1) + " is longer than " +
                       std::to_string(kHeaderWidth) + " columns: \"" + lines[i] + "\"");
    }
  }
  return lines;
}

}  // namespace rvtmatch::seedconv
