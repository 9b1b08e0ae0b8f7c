// The twelve cells of the built-in seed catalogue: file name, the number of
// samples the program reads from it (NPIA) and the short descriptions of the
// record that its header cannot give in 80 columns (station label, agency and
// network, terms of use of the data).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rvtmatch::seedconv {

// Every built-in seed is sampled at this step (s); the program assumes it.
inline constexpr double kSeedDT = 0.005;
inline constexpr int32_t kHeaderLines = 10;
inline constexpr int32_t kHeaderWidth = 80;  // the report echoes each line with A80
inline constexpr std::string_view kSeedFormat = "(5E15.7)";

struct SeedCell {
  std::string_view cell;     // e.g. "M4-NF"; the file is cell + ".DAT"
  int32_t NPIA;              // samples the program reads
  std::string_view station;  // station name and code
  std::string_view agency;   // recording agency and network
  std::string_view terms;    // what users of the data are asked to do
};

std::span<const SeedCell> SeedCells();

// The cell named cell; throws Failure when the catalogue has none.
const SeedCell& FindSeedCell(std::string_view cell);

std::string SeedFileName(const SeedCell& cell);

}  // namespace rvtmatch::seedconv
