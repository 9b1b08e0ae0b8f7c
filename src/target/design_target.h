// A target response spectrum given on the command line instead of the
// deck's design points (record 14): a code's spectrum from its parameters
// or a table of points, and the design points that stand for it in a run.
//
// Spellings (ParseTargetChoice):
//   asce7-22:SDS=1.0,SD1=0.6,TL=8     ASCE 7-22, 11.4.5.2
//   ec8:ag=0.25,ground=C,type=1       EN 1998-1, 3.2.2.2 (type 1 if omitted)
//   FILE                              a table of period (s) and SA (g), one
//                                     pair a line (read by run/target_file.h)
// A text holding ':' whose part before it is not a code's name is taken
// as a file name.
//
// The design points (DesignPointsOf) are what the run's linear
// interpolation in frequency (INTERP) follows: for a code's spectrum the
// listed oscillator frequencies and the code's corner frequencies, where
// the code's value is taken exactly, then points added where the spectrum
// curves in frequency (the branches of T and of 1/T²) until linear
// interpolation between the points stays within kDesignPointRelError of the
// code, or the deck's limit of 303 points is reached. A table's points are
// used as they are.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "target/code_spectra.h"

namespace rvtmatch {

// The largest relative error of linear interpolation in frequency between
// the design points of a code's spectrum, at the middle of each interval,
// that stops the adding of points: far below any acceptance rule's margin.
inline constexpr double kDesignPointRelError = 1e-4;

enum class TargetKind { kAsce722, kEc8, kTable };

struct TargetChoice {
  TargetKind kind = TargetKind::kTable;
  Asce722Parameters asce;
  Ec8Parameters ec8;
  std::string file;  // kTable: the file named
};

// Throws ArgumentError naming the parameter that is missing, unknown,
// repeated or not a positive number, or a ground type or spectrum type the
// code does not have.
TargetChoice ParseTargetChoice(std::string_view text);

struct TargetPoint {
  double period_s;
  double sa_g;
};

// A target spectrum ready to be evaluated at any period.
class DesignTarget {
 public:
  // A code's spectrum; damping_percent gives EC8's η (ignored for ASCE).
  static DesignTarget OfCode(const TargetChoice& choice, double damping_percent);
  // A table of points of positive SA, periods >= 0 (0: the zero-period
  // value), in any order, distinct periods (the caller checks).
  static DesignTarget OfTable(std::string name, std::vector<TargetPoint> points);

  // SA (g) at period T >= 0 (s). A table: linear in frequency between its
  // points, its end values held beyond; at T = 0 its zero-period point, or
  // without one its value at the shortest period.
  double At(double T) const;
  // The spectrum multiplied by a factor (a suite's raised aim).
  DesignTarget Raised(double factor) const;
  // What the target is, as reports show it ("EN 1998-1 3.2.2.2 elastic
  // spectrum, ag = 0.25 g, ground C, type 1, eta = 1").
  std::string Description() const;
  const TargetChoice& choice() const { return choice_; }
  // The periods (s) where the code's spectrum changes branch, or the
  // table's periods.
  std::vector<double> Corners() const;
  bool is_table() const { return choice_.kind == TargetKind::kTable; }
  // The table's points of positive period, ascending in frequency.
  const std::vector<TargetPoint>& table() const { return table_; }

 private:
  TargetChoice choice_;
  double eta_ = 1.0;
  Ec8Shape shape_{};
  double factor_ = 1.0;
  double zero_period_ = 0.0;        // table: its value at T = 0
  std::vector<TargetPoint> table_;  // ascending frequency, positive periods
};

struct DesignPoint {
  double freq_hz;
  double sa_g;
};

// The design points of a target for oscillators at freqs_hz (positive, any
// order), at most max_points of them (at least 2 more than the corners
// inside the oscillators' span), ascending in frequency. A table gives its
// own points (the caller refuses more than max_points).
std::vector<DesignPoint> DesignPointsOf(const DesignTarget& target,
                                        std::span<const double> freqs_hz, int max_points);

}  // namespace rvtmatch
