#include "spectrum/spectrum_columns.h"

#include <cctype>
#include <string_view>

#include "common/error.h"
#include "spectrum/spectrum_peaks.h"

namespace rvtmatch {
namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlankChar(text[first])) ++first;
  while (last > first && IsBlankChar(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

// The first line that is neither blank nor a '#' comment: its index in head,
// or -1.
int32_t FirstContentLine(const std::vector<std::string>& head) {
  for (size_t i = 0; i < head.size(); ++i) {
    const std::string line = Trimmed(head[i]);
    if (!line.empty() && line[0] != '#') return static_cast<int32_t>(i);
  }
  return -1;
}

// The lower-case words (runs of letters and digits) of a column name.
std::vector<std::string> Words(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : name + " ") {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      word += static_cast<char>(std::tolower(c));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

bool NamesTime(const std::string& name) {
  const std::vector<std::string> w = Words(name);
  return !w.empty() && (w[0] == "time" || w[0] == "t");
}

// A name that is time's (NamesTime) is never acceleration's.
bool NamesAcceleration(const std::string& name) {
  const std::vector<std::string> w = Words(name);
  if (w.empty() || NamesTime(name)) return false;
  if (w[0] == "a" || w[0] == "ag") return true;
  for (const std::string& word : w) {
    if (word.rfind("acc", 0) == 0) return true;
  }
  return false;
}

// The unit an acceleration column's name gives, if any.
std::optional<AccelerationUnit> UnitOf(const std::string& name) {
  std::string compact;
  for (const char ch : name) {
    if (!IsBlankChar(ch))
      compact += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  if (compact.find("cm/s") != std::string::npos) return AccelerationUnit::kCentimetresPerSecond2;
  if (compact.find("m/s") != std::string::npos) return AccelerationUnit::kMetresPerSecond2;
  const std::vector<std::string> w = Words(name);
  for (size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "gal") return AccelerationUnit::kCentimetresPerSecond2;
    if (w[i] == "g") return AccelerationUnit::kG;
  }
  return std::nullopt;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "'" : ", '") + Printable(n) + "'";
  return list;
}

// The one column whose name passes `names_it`, -1 for none; two are refused.
int32_t OnlyColumn(const std::string& path, const std::vector<std::string>& names,
                   bool (*names_it)(const std::string&), const char* what) {
  int32_t found = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names_it(names[i])) continue;
    if (found >= 0) {
      throw Failure("the header of " + path + " names two " + what + " columns, '" +
                    Printable(names[static_cast<size_t>(found)]) + "' and '" + Printable(names[i]) +
                    "'; keep one of them in the file");
    }
    found = static_cast<int32_t>(i);
  }
  return found;
}

// Time and acceleration columns chosen from the header's names.
void ChooseNamedColumns(const std::string& path, ColumnLayout& layout) {
  layout.time = OnlyColumn(path, layout.names, NamesTime, "time");
  const int32_t acc = OnlyColumn(path, layout.names, NamesAcceleration, "acceleration");
  if (acc >= 0) {
    layout.acc = acc;
    layout.unit = UnitOf(layout.names[static_cast<size_t>(acc)]);
    return;
  }
  if (layout.columns == 1 && layout.time < 0) {
    layout.acc = 0;
    return;
  }
  if (layout.columns == 2) {
    // The other column of a named time column; else time by position.
    layout.time_by_position = layout.time < 0;
    if (layout.time_by_position) layout.time = 0;
    layout.acc = 1 - layout.time;
    return;
  }
  throw Failure("the header of " + path + " names no acceleration column among its " +
                std::to_string(layout.columns) + " (" + Listed(layout.names) +
                "); name it 'acceleration' (with its unit, as 'acceleration (g)')");
}

const char* UnitName(AccelerationUnit unit) {
  switch (unit) {
    case AccelerationUnit::kMetresPerSecond2:
      return "m/s2";
    case AccelerationUnit::kCentimetresPerSecond2:
      return "cm/s2";
    case AccelerationUnit::kG:
      break;
  }
  return "g";
}

// The unit of the samples: --units, or the header's, which must agree.
AccelerationUnit SampleUnit(const std::string& path, const ColumnLayout& layout,
                            const RecordOptions& options) {
  if (options.units && layout.unit && *options.units != *layout.unit) {
    throw Failure(std::string("--units ") + UnitName(*options.units) + " given for " + path +
                  ", whose header gives the acceleration in " + UnitName(*layout.unit) + " ('" +
                  Printable(layout.names[static_cast<size_t>(layout.acc)]) + "')");
  }
  return options.units.value_or(layout.unit.value_or(AccelerationUnit::kG));
}

struct Columns {
  std::vector<double> time, acc;
};

[[noreturn]] void FailRow(const std::string& path, const ColumnLayout& layout, int64_t line,
                          int32_t fields) {
  const std::string first = layout.header_line > 0 ? "the header" : "the first row";
  throw Failure("a row of " + std::to_string(fields) + " field(s) in line " + std::to_string(line) +
                " of " + path + ", where " + first + " has " + std::to_string(layout.columns));
}

// The time and acceleration columns of every row, each row checked for the
// layout's number of fields.
Columns ReadColumns(NumberStream& in, const ColumnLayout& layout) {
  Columns c;
  int64_t line = 0;
  int32_t field = 0;
  for (double v = 0.0; in.Next(v, "sample");) {
    if (in.line_number() != line) {
      if (line != 0 && field != layout.columns) FailRow(in.name(), layout, line, field);
      if (static_cast<int64_t>(c.acc.size()) == kMaxRecordSamples) {
        in.Fail("more than " + std::to_string(kMaxRecordSamples) +
                " samples, the most a record may hold,");
      }
      line = in.line_number();
      field = 0;
    }
    if (field == layout.columns) FailRow(in.name(), layout, line, field + 1);
    if (field == layout.time) c.time.push_back(v);
    if (field == layout.acc) c.acc.push_back(v);
    ++field;
  }
  if (line != 0 && field != layout.columns) FailRow(in.name(), layout, line, field);
  return c;
}

}  // namespace

GroundRecord ReadColumnRecord(NumberStream& in, const ColumnLayout& layout,
                              const RecordOptions& options) {
  const std::string& path = in.name();
  const AccelerationUnit unit = SampleUnit(path, layout, options);
  if (layout.header_line > 0) in.SkipLines(layout.header_line);
  in.SeparateFieldsBy(layout.separator);
  Columns c = ReadColumns(in, layout);
  GroundRecord r{path, {}, 0.0, RecordLayout::kSamples};
  if (layout.time >= 0) {
    if (options.dt) {
      throw Failure("--dt given for " + path + ", whose time column gives the step");
    }
    try {
      r.dt = UniformTimeStep(path, c.time);
    } catch (Failure& e) {
      if (layout.header_line == 0 || !layout.time_by_position) throw;
      e.AddContext("",
                   "; its header names no acceleration column, and its first column is "
                   "taken as time only when it ascends evenly");
      throw;
    }
    r.layout = RecordLayout::kTimeAndAcceleration;
  } else if (!options.dt) {
    throw Failure(path + " has no time column; give the time step of its samples with --dt");
  } else {
    r.dt = *options.dt;
  }
  r.acc_g = std::move(c.acc);
  RequireTwoSamples(path, r.acc_g.size());
  AccelerationInG(unit, r.acc_g);
  return r;
}

std::vector<std::string> HeaderFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == separator && !quoted) {
      fields.push_back(Trimmed(field));
      field.clear();
    } else {
      field += c;
    }
  }
  const std::string last = Trimmed(field);
  // One separator may end the line.
  if (!last.empty() || fields.empty()) fields.push_back(last);
  return fields;
}

std::optional<ColumnLayout> ColumnLayoutOf(const std::string& path,
                                           const std::vector<std::string>& head) {
  const int32_t first = FirstContentLine(head);
  if (first < 0) return std::nullopt;
  const std::string& line = head[static_cast<size_t>(first)];
  ColumnLayout layout;
  if (line.find(';') != std::string::npos) {
    layout.separator = ';';
  } else if (line.find(',') == std::string::npos) {
    // One column under a name: samples, when the name is acceleration's.
    const std::string name = Trimmed(line);
    if (ParseDecimal(name) || !NamesAcceleration(name)) return std::nullopt;
  }
  const std::vector<std::string> fields = HeaderFields(line, layout.separator);
  layout.columns = static_cast<int32_t>(fields.size());
  bool header = false;
  for (const std::string& f : fields) header = header || !ParseDecimal(f);
  if (header) {
    layout.header_line = first + 1;
    layout.names = fields;
    ChooseNamedColumns(path, layout);
    return layout;
  }
  if (layout.columns > 2) {
    throw Failure(path + " holds " + std::to_string(layout.columns) +
                  " columns and no header line naming them; give it one, such as "
                  "'time (s),acceleration (g)'");
  }
  layout.time = layout.columns == 2 ? 0 : -1;
  layout.acc = layout.columns == 2 ? 1 : 0;
  layout.time_by_position = layout.columns == 2;
  return layout;
}

}  // namespace rvtmatch
