// The records a suite writes, read back by the tests as a reviewer reads
// them: a run's acceleration file and a PEER file.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {

struct Record {
  std::vector<double> acc;
  double dt = 0.0;
};

// The run's acceleration file: three header lines (NPT, DT in columns
// 16-25 of the third), then six fields of 12 columns a line.
inline Record ReadHistory(const std::filesystem::path& file) {
  std::istringstream in(ReadFile(file));
  std::string line;
  Record r;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  r.dt = std::stod(line.substr(15, 10));
  while (std::getline(in, line)) {
    for (size_t c = 0; c + 12 <= line.size(); c += 12)
      r.acc.push_back(std::stod(line.substr(c, 12)));
  }
  return r;
}

// A PEER file: four header lines, NPTS= and DT= on the fourth.
inline Record ReadPeer(const std::filesystem::path& file) {
  std::istringstream in(ReadFile(file));
  std::string line;
  Record r;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  r.dt = std::stod(line.substr(line.find("DT=") + 3));
  double x;
  while (in >> x) r.acc.push_back(x);
  return r;
}

inline double Pga(const Record& r) {
  double p = 0.0;
  for (const double a : r.acc) p = std::max(p, std::fabs(a));
  return p;
}

}  // namespace rvtmatch::testing
