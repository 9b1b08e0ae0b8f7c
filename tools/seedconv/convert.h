// Turning one recorded accelerogram into the built-in seed file of its cell:
// ten header lines, then the samples in the seed format "(5E15.7)", five per
// line, written by the program's own format writer.
#pragma once

#include <string>

#include "catalogue.h"
#include "record.h"

namespace rvtmatch::seedconv {

// Refuses (throws Failure naming the record) a record whose stated DT is not
// kSeedDT, or whose stated or actual number of samples is not the cell's
// NPIA.
void CheckRecord(const SeedRecord& record, const SeedCell& cell);

// The whole text of the seed file for cell: checks the record, then the
// header lines and the samples, every line ending with '\n'.
std::string SeedFileText(const SeedRecord& record, const SeedCell& cell);

// Reads the record at record_path, finds its cell from its header, and creates
// out_dir/<cell>.DAT. Refuses to overwrite an existing file (the file must be
// new, as every output of the program). Returns the path written.
std::string ConvertRecord(const std::string& record_path, const std::string& out_dir);

}  // namespace rvtmatch::seedconv
