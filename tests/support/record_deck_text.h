// The decks of the whole-run tests and benchmarks of records for dynamic
// analysis, as text: smooth design spectra (a code shape and a scenario
// shape), a built-in seed chosen by magnitude and distance or a recorded
// component named in the deck, NIT1 = 5, NIT2 = 10. No test framework here,
// so that the benchmarks share the cases.
#pragma once

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace rvtmatch::testing {
namespace deck_text {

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
  bool named_seed;  // a recorded component named in the deck instead
  // The named seed: its file (under tests/data/`folder`) and sample count.
  const char* seed_file = "RSN8883_14383980_13849090.AT2";
  const char* folder = "peer";
  int seed_points = 16396;
};

// The ten cases of the dense match: both spectra under three built-in seeds
// (near and far, small and large), the Chino Hills component of the PEER
// pair and a Coyote Lake component named as seeds. Shared by the test of the
// match and the benchmark of its processor time.
inline const Case kDenseMatchCases[] = {
    {"code_M6NF", true, 6.0, 20.0, false},
    {"code_M675NF", true, 6.75, 20.0, false},
    {"code_M75FF", true, 7.6, 79.0, false},
    {"code_chino", true, 6.5, 30.0, true},
    {"code_coyote", true, 6.5, 30.0, true, "COYOTELK_G04_H1.AT2", "pairs", 5437},
    {"scenario_M6NF", false, 6.0, 20.0, false},
    {"scenario_M675NF", false, 6.75, 20.0, false},
    {"scenario_M75FF", false, 7.6, 79.0, false},
    {"scenario_chino", false, 6.5, 30.0, true},
    {"scenario_coyote", false, 6.5, 30.0, true, "COYOTELK_G04_H1.AT2", "pairs", 5437}};

inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << " (" << (c.code ? "code" : "scenario") << " spectrum, ";
  if (c.named_seed) {
    *os << "named seed " << c.seed_file;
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
    d << c.seed_file << "\n";
    char record[64];
    std::snprintf(record, sizeof record, "%5d%5d%10.3f(5E15.7)\n", c.seed_points, 4, 0.005);
    d << record;
  }
  d << "0.0 -1.0 25.0\n5 10\n";
  const std::vector<Pair> s = c.code ? CodeSpectrum() : ScenarioSpectrum();
  d << s.size() << "\n";
  for (const Pair& p : s) d << p.f << " " << p.value << "\n";
  d << "0.1 -4 0.0 0\n";
  return d.str();
}

// A recorded pair matched together (--pair): the first component is the
// deck's named seed, the second is given on the command line; both under
// tests/data/`folder`, `points` samples at `dt` s.
struct PairCase {
  const char* name;
  bool code;
  const char* folder;
  const char* first;
  const char* second;
  int points;
  double dt;
};

inline void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.name << " (" << (c.code ? "code" : "scenario") << " spectrum)";
}

inline std::string PairDeck(const PairCase& c) {
  std::ostringstream d;
  d << "PAIR " << c.name << "\nCASE\n";
  d << "100.0 2.8 20.0 10.0 3.6\n250.0 1.0 0.6 6.5\n5.0 12.0 4 0.035\n0 0 0 0 -1 3\n";
  char record[64];
  std::snprintf(record, sizeof record, "%5d%5d%10.3f(5E15.7)\n", c.points, 4, c.dt);
  d << c.first << "\n" << record << "0.0 -1.0 25.0\n5 10\n";
  const std::vector<Pair> s = c.code ? CodeSpectrum() : ScenarioSpectrum();
  d << s.size() << "\n";
  for (const Pair& p : s) d << p.f << " " << p.value << "\n";
  d << "0.1 -4 0.0 0\n";
  return d.str();
}

// The committed recorded pairs: Chino Hills (RSN8883 and RSN8884), Coyote Lake (Gilroy
// Array #4) and Northridge (Port Hueneme, DT = 0.02 s).
inline constexpr PairCase kChinoHills{
    "ChinoHills", true, "peer", "RSN8883_14383980_13849090.AT2", "RSN8883_14383980_13849360.AT2",
    16396,        0.005};
// A second Chino Hills station (RSN8884), whose code-spectrum match had a
// narrow dip at 8.3 Hz where the wavelets set the peak by phase.
inline constexpr PairCase kChinoHillsNarrowDip{
    "ChinoHillsNarrowDip",           true,  "peer", "RSN8884_14383980_13873090.AT2",
    "RSN8884_14383980_13873360.AT2", 16596, 0.005};
inline constexpr PairCase kCoyoteLake{"CoyoteLake",          false, "pairs", "COYOTELK_G04_H1.AT2",
                                      "COYOTELK_G04_H2.AT2", 5437,  0.005};
inline constexpr PairCase kNorthridge{"Northridge",        true, "pairs", "NORTHR_PTH_H1.AT2",
                                      "NORTHR_PTH_H2.AT2", 2000, 0.02};

}  // namespace deck_text
}  // namespace rvtmatch::testing
