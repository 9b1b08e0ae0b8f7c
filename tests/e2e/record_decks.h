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

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace record_decks {

namespace fs = std::filesystem;

struct Pair {
  double f, value;
};

// A code-shaped SA design spectrum (plateau 0.6 g from 0.12 to 0.6 s, then
// 0.36/T, 0.24 g at 33 Hz and above) and a scenario shape, both smooth.
inline std::vector<Pair> CodeSpectrum() {
  std::vector<Pair> s;
  for (const double f :
       {0.1, 0.125, 0.16, 0.2, 0.25, 0.32, 0.4,  0.5,  0.63, 0.8,  1.0,  1.25, 1.6,  2.0,
        2.5, 3.2,   4.0,  5.0, 6.3,  8.0,  10.0, 12.5, 16.0, 20.0, 25.0, 33.0, 50.0, 100.0}) {
    const double T = 1.0 / f;
    double sa = T < 0.12 ? 0.6 * (0.4 + 0.6 * T / 0.12) : T <= 0.6 ? 0.6 : 0.36 / T;
    if (T > 8.0) sa = 0.36 * 8.0 / (T * T);
    if (f >= 33.0) sa = 0.24;
    s.push_back({f, sa});
  }
  return s;
}

inline std::vector<Pair> ScenarioSpectrum() {
  return {{0.1, 0.0048}, {0.2, 0.0144}, {0.5, 0.06},   {1.0, 0.132},  {2.0, 0.216},
          {5.0, 0.24},   {10.0, 0.192}, {20.0, 0.132}, {33.0, 0.108}, {100.0, 0.1008}};
}

struct Case {
  const char* name;
  bool code;        // code-shaped or scenario spectrum
  double MW, R;     // choose the built-in seed
  bool named_seed;  // the recorded PEER component instead
};

inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << " (" << (c.code ? "code" : "scenario") << " spectrum, ";
  if (c.named_seed) {
    *os << "named PEER seed";
  } else {
    *os << "built-in seed for MW " << c.MW << " at " << c.R << " km";
  }
  *os << ")";
}

inline std::string Deck(const Case& c) {
  std::ostringstream d;
  d << "BASELINE " << c.name << "\nCASE\n";
  d << "100.0 2.8 " << c.R << " 10.0 3.6\n250.0 1.0 0.6 " << c.MW << "\n5.0 12.0 4 0.035\n";
  d << "0 0 0 0 " << (c.named_seed ? -1 : 1) << " 3\n";
  if (c.named_seed) {
    d << "RSN8883_14383980_13849090.AT2\n";
    char record[64];
    std::snprintf(record, sizeof record, "%5d%5d%10.3f(5E15.7)\n", 16396, 4, 0.005);
    d << record;
  }
  d << "0.0 -1.0 25.0\n5 10\n";
  const std::vector<Pair> s = c.code ? CodeSpectrum() : ScenarioSpectrum();
  d << s.size() << "\n";
  for (const Pair& p : s) d << p.f << " " << p.value << "\n";
  d << "0.1 -4 0.0 0\n";
  return d.str();
}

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

// Residuals at rest, measured on the samples as written (five significant

}  // namespace record_decks
}  // namespace rvtmatch::testing
