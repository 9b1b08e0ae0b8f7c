// A recorded accelerogram as kept in the project's record collection: a block
// of "# " comment lines (provenance, processing, sampling) followed by one
// sample in g per line. The samples are read as the program reads a seed, in
// single precision.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rvtmatch::seedconv {

struct SeedRecord {
  std::string name;                 // file name, used in diagnostics
  std::vector<std::string> header;  // comment lines without the leading "# "
  std::vector<float> samples;       // acceleration, g
};

// Splits the text of a record into its comment block and its samples. Throws
// Failure naming the record and line for a comment after the first sample, a
// line that is not a number, or a record without header or samples. Blank
// lines are ignored.
SeedRecord ParseRecord(std::string name, std::string_view text);

// Reads and parses the record file at path (name in diagnostics: the path).
SeedRecord ReadRecord(const std::string& path);

// Value of the first header line "key: value". Throws Failure when the record
// has no such line.
std::string_view HeaderField(const SeedRecord& record, std::string_view key);

// Values of every header line "key: value", in order (possibly none).
std::vector<std::string_view> HeaderFields(const SeedRecord& record, std::string_view key);

// The first header line that begins with prefix, whole. Throws Failure when
// there is none.
std::string_view HeaderLine(const SeedRecord& record, std::string_view prefix);

}  // namespace rvtmatch::seedconv
