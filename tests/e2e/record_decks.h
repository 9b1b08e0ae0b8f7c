// Decks and record readers shared by the whole-run tests of records for
// dynamic analysis: smooth design spectra (a code shape and a scenario
// shape), built-in and named seeds, the time-history files read back and
// integrated from rest as a structural analysis does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "record_deck_text.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace record_decks {

namespace fs = std::filesystem;

using deck_text::Case;
using deck_text::CodeSpectrum;
using deck_text::Deck;
using deck_text::Pair;
using deck_text::ScenarioSpectrum;

// Samples of a time-history file: three header lines, then 12-column fields.
inline std::vector<double> HistorySamples(const fs::path& file, double* DT = nullptr) {
  std::istringstream in(ReadFile(file));
  std::string line;
  std::vector<double> x;
  for (int i = 0; i < 3 && std::getline(in, line); ++i) {
    if (i == 2 && DT != nullptr) *DT = std::stod(line.substr(line.find("DT =") + 4));
  }
  while (std::getline(in, line)) {
    for (size_t c = 0; c + 12 <= line.size(); c += 12) x.push_back(std::stod(line.substr(c, 12)));
  }
  return x;
}

struct FromRest {
  std::vector<double> v, d;
};

// Trapezoidal integration from rest, as a structural analysis does it.
inline FromRest Integrate(const std::vector<double>& a, double DT) {
  FromRest r{std::vector<double>(a.size(), 0.0), std::vector<double>(a.size(), 0.0)};
  for (size_t j = 1; j < a.size(); ++j) {
    r.v[j] = r.v[j - 1] + 0.5 * DT * 981.0 * (a[j - 1] + a[j]);
    r.d[j] = r.d[j - 1] + 0.5 * DT * (r.v[j - 1] + r.v[j]);
  }
  return r;
}

inline double PeakOf(const std::vector<double>& x) {
  double p = 0.0;
  for (const double v : x) p = std::max(p, std::fabs(v));
  return p;
}

inline fs::path OnlyFile(const fs::path& dir, const std::string& prefix) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path();
  }
  ADD_FAILURE() << "no file " << prefix << "* in " << dir;
  return {};
}

// An independent Husid curve: the normalised running sum of squares.
inline std::vector<double> Husid(const std::vector<double>& a) {
  std::vector<double> h(a.size());
  double s = 0.0;
  for (size_t j = 0; j < a.size(); ++j) h[j] = (s += a[j] * a[j]);
  for (double& x : h) x /= s;
  return h;
}

// 5-95 % duration to the nearest sample (s).
inline double Duration(const std::vector<double>& a, double DT) {
  const std::vector<double> h = Husid(a);
  const auto at = [&](double p) {
    return static_cast<double>(std::lower_bound(h.begin(), h.end(), p) - h.begin());
  };
  return (at(0.95) - at(0.05)) * DT;
}

inline double HusidGap(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> ha = Husid(a), hb = Husid(b);
  double gap = 0.0;
  for (size_t j = 0; j < std::max(ha.size(), hb.size()); ++j) {
    gap = std::max(gap, std::fabs((j < ha.size() ? ha[j] : 1.0) - (j < hb.size() ? hb[j] : 1.0)));
  }
  return gap;
}

// The seed samples as the run reads them: a built-in catalogue file (ten
// header lines) or the named PEER record (four header lines, NPIA samples).
inline std::vector<double> SeedSamples(const fs::path& file, int header_lines, size_t npia) {
  std::istringstream in(ReadFile(file));
  std::string line;
  for (int i = 0; i < header_lines; ++i) std::getline(in, line);
  std::vector<double> x;
  double v = 0.0;
  while (x.size() < npia && in >> v) x.push_back(v);
  return x;
}

// Residuals at rest, measured on the samples as written (five significant

}  // namespace record_decks
}  // namespace rvtmatch::testing
