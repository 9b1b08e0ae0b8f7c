/*
 * Carries one record from its file to a finished seed file. The cell is taken from the record's
 * own header, and the text is checked and built whole in memory before the output is created. A
 * record refused on the way therefore leaves no file behind.
 */
#include "convert.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "common/error.h"
#include "header.h"
#include "textio/format.h"

namespace rvtmatch::seedconv {
namespace {

// Creates path exclusively ("x": fails when the name is already present), so
// a committed seed is never replaced by accident.
void WriteNewFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wx");
  if (file == nullptr) throw Failure("cannot create " + path + " (it exists, or no such folder)");
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the condition so the file is closed even after a short write; it may
  // also flush buffered data, so its result counts.
  if (std::fclose(file) != 0 || !written) throw Failure("cannot write " + path);
}

}  // namespace

void CheckRecord(const SeedRecord& record, const SeedCell& cell) {
  const StatedSampling stated = ReadStatedSampling(record);
  const std::string where = "record " + record.name + " for " + SeedFileName(cell) + ": ";
  // Exact comparison works here: both sides are the double nearest to their decimal text, so
  // 0.0050 passes and 0.0050001 does not.
  if (stated.DT != kSeedDT) {
    std::ostringstream dt;
    // to_string would print six decimals and turn 0.0050001 into 0.005000.
    dt << stated.DT;
    throw Failure(where + "DT = " + dt.str() +
                  " s, but built-in seeds are sampled at DT = 0.005 s");
  }
  if (stated.NPTS != cell.NPIA) {
    throw Failure(where + "header states NPTS = " + std::to_string(stated.NPTS) +
                  ", the cell needs " + std::to_string(cell.NPIA));
  }
  // A correct NPTS in the header says nothing about sample lines lost or added below it.
  if (record.samples.size() != static_cast<size_t>(cell.NPIA)) {
    throw Failure(where + "holds " + std::to_string(record.samples.size()) +
                  " samples, the cell needs " + std::to_string(cell.NPIA));
  }
}

std::string SeedFileText(const SeedRecord& record, const SeedCell& cell) {
  CheckRecord(record, cell);
  std::string text;
  for (const std::string& line : ComposeHeader(record, cell)) {
    text += line;
    text += '\n';
  }
  const std::vector<Value> values(record.samples.begin(), record.samples.end());
  text += WriteStatement(Format::Parse(kSeedFormat), values);
  return text;
}

std::string ConvertRecord(const std::string& record_path, const std::string& out_dir) {
  const SeedRecord record = ReadRecord(record_path);
  const SeedCell& cell = FindSeedCell(RecordCell(record));
  const std::string text = SeedFileText(record, cell);
  const std::string path = out_dir + "/" + SeedFileName(cell);
  WriteNewFile(path, text);
  return path;
}

}  // namespace rvtmatch::seedconv
