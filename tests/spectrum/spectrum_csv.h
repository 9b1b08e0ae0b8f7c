// Reading back the CSV of the `spectrum` command, and the recorded
// components its tests use.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {

struct SpectrumTable {
  std::string header;
  std::vector<std::vector<std::string>> rows;  // fields as printed

  double Value(size_t row, size_t column) const { return std::stod(rows[row][column]); }
  // The fields of a column, as printed.
  std::vector<std::string> Column(size_t column) const {
    std::vector<std::string> fields;
    for (const auto& row : rows) fields.push_back(row[column]);
    return fields;
  }
};

// The header and the fields of every row; every line must end in CRLF and
// every row have as many fields as the header.
inline SpectrumTable ParseSpectrumCsv(const std::string& csv) {
  SpectrumTable table;
  std::istringstream lines(csv);
  std::string line;
  size_t columns = 0;
  while (std::getline(lines, line)) {
    EXPECT_FALSE(line.empty()) << "empty line";
    if (line.empty()) continue;
    EXPECT_EQ(line.back(), '\r') << line;
    line.pop_back();
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    if (table.header.empty()) {
      table.header = line;
      columns = fields.size();
      continue;
    }
    EXPECT_EQ(fields.size(), columns) << line;
    table.rows.push_back(fields);
  }
  return table;
}

inline std::filesystem::path PeerFixtureDir() { return TestDataDir() / "peer"; }

// The two horizontal components of each recorded pair in PeerFixtureDir().
inline constexpr const char* kPeerH1 = "RSN8883_14383980_13849360.AT2";
inline constexpr const char* kPeerH2 = "RSN8883_14383980_13849090.AT2";

}  // namespace rvtmatch::testing
