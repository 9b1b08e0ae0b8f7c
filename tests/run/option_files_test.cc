// The names of the option files, which the run checks before it begins and
// the writers use after it.
#include "run/option_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvtmatch {
namespace {

TEST(NameOptionFiles, NamesTheFilesOfEachOptionAsTheKeysMakeThem) {
  const struct {
    OptionFiles asked;
    int32_t KEY5, KEY6;
    std::vector<std::string> names;
  } cases[] = {
      {{}, 1, 3, {}},
      {{true, true, true}, 0, 3, {"HX1.spectra.csv", "HX1.svg"}},
      {{true, false, false}, -1, 0, {"HX1.spectra.csv", "HX1.histories.csv"}},
      {{false, true, false}, 1, 0, {"HX1.AT2"}},
      {{false, true, false}, 1, 1, {"HX1.AT2", "HX1.VT2"}},
      {{false, true, false}, 1, 2, {"HX1.AT2", "HX1.DT2"}},
      {{true, true, true},
       1,
       3,
       {"HX1.spectra.csv", "HX1.histories.csv", "HX1.AT2", "HX1.VT2", "HX1.DT2", "HX1.svg"}},
      {{true, false, false, true}, 1, 0, {"HX1.spectra.csv", "HX1.histories.csv", "HX1.check.csv"}},
      {{false, false, false, true}, 1, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameOptionFiles(c.asked, "HX1", c.KEY5, c.KEY6).All(), c.names)
        << c.KEY5 << " " << c.KEY6;
  }
}

}  // namespace
}  // namespace rvtmatch
