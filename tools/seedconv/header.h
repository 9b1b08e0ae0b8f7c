// The ten header lines of a built-in seed file. They are echoed in the report
// (A80), so each says one thing an engineer needs to judge the seed: what the
// file is, the event, origin and hypocentre, station, component, distances,
// agency and network, sampling and peak, processing, source and terms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"
#include "record.h"

namespace rvtmatch::seedconv {

// Time step (s) and number of samples as the record's header states them
// ("DT = 0.005 s; NPTS = 3436 ..."). Throws Failure when the line is missing
// or unreadable.
struct StatedSampling {
  double DT;
  int32_t NPTS;
};
StatedSampling ReadStatedSampling(const SeedRecord& record);

// The catalogue cell the record was prepared for, from its first header line
// ("Seed accelerogram for catalogue cell M4-NF (...)"). Throws Failure when
// the first line does not name one.
std::string RecordCell(const SeedRecord& record);

// Composes exactly kHeaderLines lines of at most kHeaderWidth characters from
// the record's provenance block and the cell's short texts. Throws Failure
// naming the record when a needed header line is missing, when the record is
// not for this cell or not in g, or when a composed line is too long.
std::vector<std::string> ComposeHeader(const SeedRecord& record, const SeedCell& cell);

}  // namespace rvtmatch::seedconv
