// Whole-file comparison of a run's output with a reference run: the text
// between numbers must be identical and every number must end in the same
// column; integers must be equal and real numbers agree within the
// tolerance of their region (single-precision rounding in the echo,
// iterated single-precision arithmetic after it).
#pragma once

#include <string>
#include <vector>

namespace rvtmatch::testing {

struct CompareRules {
  // Relative tolerance for real numbers from the peak-value table on.
  double relative = 5e-3;
  // Lines before this one (0-based) allow one unit in the last printed digit
  // (input echo and derived parameters); from it on the relative tolerance.
  size_t first_computed_line = 0;
  // Time-history samples: absolute tolerance as a fraction of the file's
  // largest absolute value.
  bool history = false;
  double history_fraction = 1e-3;
  // Oscillator response columns (PAA, PRV) compared like history samples:
  // within history_fraction of the column's largest value. Table rows are
  // the lines from columns_from that hold columns_count numbers; abs_columns
  // are 0-based indices among a row's numbers.
  size_t columns_from = 0;
  int columns_count = 0;
  std::vector<int> abs_columns;
};

// Returns one message per mismatch (empty when the files agree), each naming
// the line, the column and the two texts.
std::vector<std::string> CompareText(const std::string& actual, const std::string& expected,
                                     const CompareRules& rules);

// Where two texts that should be the same bytes first differ: "line L,
// column C" (1-based) of the first differing byte, or of the end of the
// shorter text, followed by the expected and the actual line there. Empty when
// the texts are equal.
std::string FirstDifference(const std::string& actual, const std::string& expected);

}  // namespace rvtmatch::testing
