// Whole runs over the branches of the deck: seed source, output key,
// iteration counts, SA and SV design spectra, normalizing factors. Each run
// must finish, create exactly the files its keys ask for, and write no
// undefined number.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The sign of key5 picks the seed: negative for a named file, positive for a built-in one, and
// zero for a run without a time history. The test derives the expected file names from key5, key6
// and the two iteration counts.
struct Variant {
  const char* name;
  int key5;
  int key6;
  int nit1;
  int nit2;
  int ntarg_sign;  // +1 SA, -1 SV
  const char* factors;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the variant's name
// instead of its raw bytes.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

std::string Deck(const Variant& v) {
  std::string deck = "VARIANT " + std::string(v.name) +
                     "\nVAR\n100.0 2.7 22.9 10.0 3.5\n200.0 1.0 0.6 6.5\n"
                     "5.0 15.0 4 0.035\n0 0 0 0 " +
                     std::to_string(v.key5) + " " + std::to_string(v.key6) + "\n";
  // A named seed needs two more lines straight after the keys: the file name, then its layout.
  if (v.key5 < 0) deck += "M675-NF.DAT\n 5000   10     0.005(5E15.7)\n";
  // With key5 zero the deck ends at the keys, so the factors and iteration counts of such a
  // variant are never written.
  if (v.key5 == 0) return deck;
  deck +=
      std::string(v.factors) + "\n" + std::to_string(v.nit1) + " " + std::to_string(v.nit2) + "\n";
  // The design spectrum is written only if some iteration will use it: counts 0 and 2 include it,
  // 0 and 0 leave it out. The sign of the leading 4 tells SA from SV, and four frequency and value
  // pairs follow.
  if (v.nit1 + v.nit2 != 0) {
    deck += v.ntarg_sign > 0 ? "4 0.1 0.006 1.0 0.165 5.0 0.3 100.0 0.126\n"
                             : "-4 0.1 0.95 1.0 26.0 5.0 9.5 100.0 0.2\n";
  }
  return deck + "0.1 -4 0.0 0\n";
}

std::string Tag(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class RunVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(RunVariant, CompletesAndWritesTheFilesItsKeysAskFor) {
  const Variant& v = GetParam();
  ScratchDir dir(v.name);
  WriteFile(dir.path() / "deck.dat", Deck(v));
  fs::copy_file(TestScenario("example") / "freq.dat", dir.path() / "freq.dat");
  if (v.key5 < 0) fs::copy_file(TestSeedCatalogue() / "M675-NF.DAT", dir.path() / "M675-NF.DAT");
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string nitt = Tag(v.key5 == 0 ? 0 : v.nit1 + v.nit2);
  std::set<std::string> expected = {"VAR.R" + Tag(v.key5 == 0 ? 0 : v.nit1)};
  if (v.key5 != 0) {
    expected.insert("VAR.S" + nitt);
    expected.insert("VAR.A" + nitt);
    if (v.key6 == 1 || v.key6 == 3) expected.insert("VAR.V" + nitt);
    if (v.key6 == 2 || v.key6 == 3) expected.insert("VAR.D" + nitt);
  }
  std::set<std::string> written;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string n = e.path().filename().string();
    if (n.rfind("VAR.", 0) == 0) written.insert(n);
  }
  EXPECT_EQ(written, expected);

  const std::string report = ReadFile(dir.path() / "report.txt");
  const std::regex undefined("\\b(nan|inf|infinity)\\b", std::regex::icase);
  EXPECT_FALSE(std::regex_search(report, undefined));
  for (const std::string& n : written) {
    EXPECT_FALSE(std::regex_search(ReadFile(dir.path() / n), undefined)) << n;
  }
  // One peak-value row per random-vibration pass.
  const int passes = (v.key5 == 0 ? 0 : v.nit1) + 1;
  for (int p = 0; p < passes; ++p) {
    EXPECT_THAT(report, HasSubstr("\n     " + std::string(p < 10 ? "   " : "  ") +
                                  std::to_string(p) + "     "));
  }
  EXPECT_THAT(report, ::testing::Not(HasSubstr("\n     " + std::string("   ") +
                                               std::to_string(passes) + "     0.")));
  EXPECT_EQ(report.find("VMAX / AMAX") != std::string::npos,
            v.key5 != 0 && (v.key6 == 1 || v.key6 == 3));
  EXPECT_EQ(report.find("AMAX * DMAX") != std::string::npos, v.key5 != 0 && v.key6 == 3);
  EXPECT_THAT(report, HasSubstr("***   E N D   O F   P R O G R A M   ***"));
  if (std::string(v.factors) == "0.25 30.0 5.0") {
    EXPECT_THAT(report, HasSubstr("AMAX =     0.2500 G"));
    if (v.key6 == 1 || v.key6 == 3) {
      EXPECT_THAT(report, HasSubstr("VMAX =    30.0000 CM/SEC"));
    }
    if (v.key6 >= 2) {
      EXPECT_THAT(report, HasSubstr("DMAX =     5.0000 CM"));
    }
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Branches, RunVariant,
    ::testing::Values(Variant{"k5zero_k6_3", 0, 3, 0, 0, 1, ""},
                      Variant{"builtin_k6_0", 1, 0, 2, 1, 1, "0.0 0.0 0.0"},
                      Variant{"builtin_k6_1_sv", 1, 1, 1, 2, -1, "0.25 30.0 5.0"},
                      Variant{"builtin_k6_2", 1, 2, 0, 2, 1, "-1.0 -1.0 -1.0"},
                      Variant{"builtin_k6_3_no_iterations", 1, 3, 0, 0, 1, "0.25 30.0 5.0"},
                      Variant{"named_seed_k6_3", -1, 3, 2, 0, 1, "-1.0 -1.0 -1.0"},
                      Variant{"named_seed_k6_1_sv", -1, 1, 3, 3, -1, "0.0 -1.0 0.0"}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rvtmatch::testing
