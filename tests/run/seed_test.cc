/*
 * Checks how a seed record is chosen and sized: the catalogue cell for a magnitude and distance,
 * the transform length for a number of samples, and how many listed frequencies a time step can
 * carry. The tables sit on the edges of each rule, where a changed comparison would show first.
 */
#include "run/seed.h"

#include <gtest/gtest.h>

#include <string>

namespace rvtmatch {
namespace {

// A band includes its lower edge: 4.4999 is still M4 and 4.5 is M5. A distance of exactly 30
// counts as near, 30.001 as far.
TEST(PickCatalogueEntry, ChoosesTheCellByMagnitudeBandAndDistance) {
  struct Case {
    float MW, R;
    std::string file;
    int32_t NPIA, NPT;
  };
  const Case cases[] = {
      {4.0f, 10.0f, "M4-NF.DAT", 3436, 8192},    {4.4999f, 31.0f, "M4-FF.DAT", 7000, 8192},
      {4.5f, 30.0f, "M5-NF.DAT", 4119, 8192},    {5.0f, 30.001f, "M5-FF.DAT", 3625, 8192},
      {5.5f, 5.0f, "M6-NF.DAT", 4000, 8192},     {6.4f, 80.0f, "M6-FF.DAT", 7997, 8192},
      {6.5f, 25.0f, "M675-NF.DAT", 5000, 8192},  {7.0f, 100.0f, "M725-FF.DAT", 5000, 8192},
      {7.25f, 1.0f, "M725-NF.DAT", 6000, 8192},  {7.5f, 30.001f, "M75-FF.DAT", 10000, 16384},
      {8.5f, 30.0f, "M75-NF.DAT", 10000, 16384},
  };
  for (const Case& c : cases) {
    const CatalogueEntry e = PickCatalogueEntry(c.MW, c.R);
    EXPECT_EQ(e.file, c.file) << c.MW << " " << c.R;
    EXPECT_EQ(e.NPIA, c.NPIA) << c.file;
    EXPECT_EQ(e.NPT, c.NPT) << c.file;
    EXPECT_EQ(e.NF, c.NPT / 2 + 1) << c.file;
    EXPECT_EQ(1 << e.NP2, c.NPT) << c.file;
    EXPECT_EQ(e.F1, c.NPT == 16384 ? 0.012207f : 0.0244141f) << c.file;
  }
}

// A seed of 4096 samples gets 13, not 12. The exponent can also exceed the least that fits: 7800
// gives 14 although 8192 points would hold it.
TEST(TransformExponent, AlwaysGivesMorePointsThanTheSeed) {
  struct Case {
    int32_t NPIA, NP2;
  };
  const Case cases[] = {{2048, 12}, {4096, 13}, {7800, 14}, {65536, 17}, {2000, 12}, {10, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(TransformExponent(c.NPIA), c.NP2) << c.NPIA;
    if (c.NP2 <= 16) {
      EXPECT_GT(1 << c.NP2, c.NPIA) << c.NPIA;
    }
  }
}

// An entry equal to the cut is kept, so 17.5 Hz counts and 17.6 Hz does not.
TEST(FrequenciesBelowCut, KeepsTheEntriesBeforeTheFirstAboveTheUsableBand) {
  const float freq[] = {0.02f, 0.05f, 1.0f, 10.0f, 17.5f, 17.6f, 30.0f};
  EXPECT_EQ(FrequenciesBelowCut(freq, 7, 0.02f), 5);   // 0.35 / 0.02 = 17.5 Hz
  EXPECT_EQ(FrequenciesBelowCut(freq, 7, 0.005f), 7);  // 70 Hz: nothing cut
  EXPECT_EQ(FrequenciesBelowCut(freq, 7, 0.1f), 3);    // 3.5 Hz
}

}  // namespace
}  // namespace rvtmatch
