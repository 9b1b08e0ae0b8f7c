// The few values the plot picks or derives from the run's results before
// laying them out: the band around the design spectrum, the sample where a
// record peaks, and the samples of a long record that one pixel column
// needs. Pure functions; no drawing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rvtmatch {

// factor * values(i) for each i (the band edges 0.9 and 1.3 times the
// design spectrum).
std::vector<float> Scaled(std::span<const float> values, float factor);

// Index of the first sample of largest absolute value; -1 for no samples.
int32_t PeakIndex(std::span<const float> values);

// The samples to draw of a record shown across `columns` pixel columns.
// With at most 2 * columns samples, all of them. Otherwise sample j falls in
// column floor(j * columns / n); each column gives the index of its first
// smallest and its first largest sample, in time order (one index when they
// are the same sample). The line through them covers, in every column,
// exactly the range the full record covers there, so the picture is that of
// the full record.
std::vector<int32_t> ColumnExtrema(std::span<const float> values, int32_t columns);

}  // namespace rvtmatch
