// Access to the golden tables of the text record tests (tests/data/golden).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rvtmatch::testing {

inline std::string GoldenPath(const std::string& name) {
  return std::string(RVTMATCH_TEST_DATA_DIR) + "/golden/" + name;
}

// Lines of a golden file without their line ends; an empty vector (and a
// test failure) when the file cannot be read.
inline std::vector<std::string> GoldenLines(const std::string& name) {
  std::ifstream in(GoldenPath(name));
  EXPECT_TRUE(in.good()) << "cannot open " << GoldenPath(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tab-separated fields of a line.
inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

}  // namespace rvtmatch::testing
