#include "suite/deck_outline.h"

#include <gtest/gtest.h>

#include <string>

#include "common/error.h"
#include "run_helpers.h"

namespace rvtmatch {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// A deck whose free-format records run over several lines, with the site
// records, an amplification table, a deck-named seed and comments after
// the last value of a line (ignored by the run).
constexpr const char* kDeck =
    "TITLE ONE\n"
    "BASE TWO\n"
    "100.0 2.7\n"
    "   28.3 10.0 3.5\n"
    "200.0 1.0 0.6 5.5\n"
    "5.0 15.0 4 0.03\n"
    "1 1 0\n"
    "0 -1 3   keys\n"
    "1.9 300.0 5.0 30.0 0.0\n"
    "2.5 1500.0\n"
    "3  0.1 1.0\n"
    "   1.0 2.0  10.0 1.0\n"
    "OLD.ACC\n"
    " 2048    3     0.010(4(1X,E14.7))\n"
    "0.2 15.0 3.0\n"
    "1\n"
    "  1\n"
    "2 0.1 0.01\n"
    "  10.0 0.2\n"
    "0.1 -4 0.0 0\n"
    "LEFT OVER\n";

TEST(DeckWithSeed, KeepsEveryRecordAsWrittenButTheKeysTheSeedAndTheDesignPoints) {
  ScratchDir dir("deck-outline");
  WriteFile(dir.path() / "deck.dat", kDeck);
  const DeckOutline d = ReadDeckOutline((dir.path() / "deck.dat").string());
  EXPECT_EQ(d.TITLE2, "BASE TWO");
  EXPECT_EQ(d.DAMPPCT, 5.0f);
  EXPECT_EQ(d.KEY[4], -1);
  EXPECT_EQ(d.NIT1 + d.NIT2, 2);
  ASSERT_EQ(d.design.size(), 2u);
  EXPECT_EQ(d.record11, " 2048    3     0.010(4(1X,E14.7))");

  const SeedRecords seed{"seed.txt", SeedRecord11(4637, 1, 0.005, "(4E25.16)")};
  EXPECT_EQ(DeckWithSeed(d, seed, std::nullopt),
            "TITLE ONE\nBASE TWO\n100.0 2.7\n   28.3 10.0 3.5\n200.0 1.0 0.6 5.5\n"
            "5.0 15.0 4 0.03\n"
            "1 1 0 0 -1 3\n"
            "1.9 300.0 5.0 30.0 0.0\n2.5 1500.0\n3  0.1 1.0\n   1.0 2.0  10.0 1.0\n"
            "seed.txt\n 4637    1     0.005(4E25.16)\n"
            "0.2 15.0 3.0\n1\n  1\n"
            "2 0.1 0.01\n  10.0 0.2\n"
            "0.1 -4 0.0 0\n");
  const std::vector<DesignPoint> points{{0.5, 0.25}, {2.0, 0.5}, {20.0, 0.125}};
  const std::string replaced = DeckWithSeed(d, seed, points);
  EXPECT_NE(replaced.find("  1\n3\n0.5 0.25\n2 0.5\n20 0.125\n0.1 -4 0.0 0\n"), std::string::npos)
      << replaced;
}

TEST(DeckWithSeed, RefusesADeckWithoutSynthesis) {
  ScratchDir dir("deck-outline-k5");
  WriteFile(dir.path() / "deck.dat", "T\nB\n1 2 3 4 5\n1 2 3 4\n5 1 1 0.1\n0 0 0 0 0 0\n");
  try {
    ReadDeckOutline((dir.path() / "deck.dat").string());
    ADD_FAILURE() << "taken";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("KEY5 = 0"), std::string::npos) << e.what();
  }
}

TEST(SeedRecord11, WritesTheColumnsOfTheRecordAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(SeedRecord11(24000, 1, 0.005, "(4E25.16)"), "24000    1     0.005(4E25.16)");
  EXPECT_EQ(SeedRecord11(100, 0, 0.01, "(8F9.6)"), "  100    0      0.01(8F9.6)");
  EXPECT_THROW(SeedRecord11(100000, 1, 0.005, "(4E25.16)"), Failure);
  EXPECT_EQ(SeedRecord11(100, 0, double{0.01f}, "(8F9.6)"), "  100    0      0.01(8F9.6)");
  EXPECT_THROW(SeedRecord11(100, 1, 1e-12, "(4E25.16)"), Failure);
}

}  // namespace
}  // namespace rvtmatch
