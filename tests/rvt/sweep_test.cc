#include "rvt/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "rvt/peak.h"
#include "rvt/rvtstage.h"
#include "rvt/scenario.h"
#include "rvt/simps.h"

namespace rvtmatch {

// The level by the name of its instruction set, for the test names. Beside
// SimdLevel, where the test framework looks for it; internal to this file.
static std::string LevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kAvx512:
      return "avx512";
    case SimdLevel::kAvx2:
      return "avx2";
    default:
      return "portable";
  }
}

static void PrintTo(SimdLevel level, std::ostream* os) { *os << LevelName(level); }

namespace {

// The grid of a set-up scenario and its pass factors, with FASG scaled by
// `fasg_scale` (to push the integrands to the ends of the double range).
struct Grid {
  std::vector<float> FGRID;
  std::vector<double> fasg2, w2, w4;
  GridFactors factors() const { return {FGRID.data(), fasg2.data(), w2.data(), w4.data()}; }
};

Grid MakeGrid(const RunContext& r, double fasg_scale) {
  Grid g;
  g.FGRID.assign(r.blank.FGRID.begin(), r.blank.FGRID.end());
  for (int32_t k = 0; k < NGRID; ++k) {
    const double fasg = static_cast<double>(r.blank.FASG[k]) * fasg_scale;
    const double w = r.blank.WGRID[k];
    g.fasg2.push_back(fasg * fasg);
    g.w2.push_back(w * w);
    g.w4.push_back((w * w) * (w * w));
  }
  return g;
}

// The moments as written: the three integrands filled point by point, then
// three calls of SIMPS.
void WrittenMoments(const Grid& g, const OscillatorTerms& o, double& m0, double& m2, double& m4) {
  std::vector<double> y0(NGRID), y2(NGRID), y4(NGRID);
  for (int32_t k = 0; k < NGRID; ++k) {
    const double f = g.FGRID[k];
    const double d = o.f2 - f * f;
    const double c = o.two_damp_f * f;
    y0[k] = (o.f4 / (d * d + c * c)) * g.fasg2[k];
    y2[k] = g.w2[k] * y0[k];
    y4[k] = g.w4[k] * y0[k];
  }
  double s = 0.0;
  SIMPS(NGRID - 1, kGridStep, y0.data(), s);
  m0 = 2.0 * s;
  SIMPS(NGRID - 1, kGridStep, y2.data(), s);
  m2 = 2.0 * s;
  SIMPS(NGRID - 1, kGridStep, y4.data(), s);
  m4 = 2.0 * s;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<OscillatorTerms> TermsOf(const RunContext& r) {
  std::vector<OscillatorTerms> terms;
  const float two_damp = 2.0f * r.spdata.DAMP;
  for (int32_t i = 3; i <= r.spdata.NFREQ; ++i) {
    const float f = r.list.FREQ[i - 1];
    const float f2 = f * f;
    terms.push_back(
        {f2, static_cast<double>(f2 * f2), static_cast<double>(two_damp) * static_cast<double>(f)});
  }
  return terms;
}

class OscillatorSweep : public ::testing::TestWithParam<SimdLevel> {};

// Counts that give full blocks and every kind of partial vector and block for
// the widths 2, 4 and 8 with blocks of 2, 3 and 6 vectors; scales that make
// the integrands subnormal or huge, where a doubling or a reordered sum would
// show.
TEST_P(OscillatorSweep, GivesTheBitsOfTheWrittenIntegrandsAndSimpsonSums) {
  constexpr int32_t kOscillators = 61;
  auto run = rvt_test::MakeScenario(kOscillators);
  RunContext& r = *run;
  RvtSetup(r.fadata, r.smdata, r.amdata, r.pidata, r.spdata, r.list, r.blank);
  const std::vector<OscillatorTerms> terms = TermsOf(r);
  for (double scale : {1.0, 1.0e-154, 1.0e147}) {
    const Grid g = MakeGrid(r, scale);
    std::vector<double> expected(3 * kOscillators);
    for (int32_t j = 0; j < kOscillators; ++j) {
      WrittenMoments(g, terms[j], expected[3 * j], expected[3 * j + 1], expected[3 * j + 2]);
    }
    for (int32_t count : {1, 3, 8, 13, 24, 37, kOscillators}) {
      std::vector<double> m0(count), m2(count), m4(count);
      OscillatorMomentsAt(GetParam(), g.factors(), terms.data(), count, m0.data(), m2.data(),
                          m4.data());
      for (int32_t j = 0; j < count; ++j) {
        EXPECT_TRUE(SameBits(m0[j], expected[3 * j]) && SameBits(m2[j], expected[3 * j + 1]) &&
                    SameBits(m4[j], expected[3 * j + 2]))
            << "scale " << scale << " count " << count << " oscillator " << j;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, OscillatorSweep,
                         ::testing::Values(SimdLevel::kPortable, SimdLevel::kAvx2,
                                           SimdLevel::kAvx512),
                         [](const ::testing::TestParamInfo<SimdLevel>& info) {
                           return LevelName(info.param);
                         });

TEST(OscillatorSweep, WritesNothingForNoOscillators) {
  auto run = rvt_test::MakeScenario(1);
  const Grid g = MakeGrid(*run, 1.0);
  double m = 7.0;
  OscillatorMoments(g.factors(), nullptr, 0, &m, &m, &m);
  EXPECT_EQ(m, 7.0);
}

}  // namespace
}  // namespace rvtmatch
