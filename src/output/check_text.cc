#include "output/check_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "textio/finite_text.h"

namespace rvtmatch {
namespace {

// Refuses a number that is not finite before it reaches a text.
void RequireFinite(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) throw NonFiniteOutput("the verdict of the check");
  }
}

std::string Printf(const char* format, double a = 0.0, double b = 0.0, double c = 0.0,
                   double d = 0.0) {
  return FiniteText("the verdict of the check", format, a, b, c, d);
}

// Stretches of one criterion taken together: the points, the first and last
// frequency, the worst ratio (the smallest when `low`) and where.
CheckStretch Together(const std::vector<CheckStretch>& stretches, bool low) {
  if (stretches.empty()) return {};
  CheckStretch all = stretches.front();
  all.points = 0;
  for (const CheckStretch& s : stretches) {
    all.points += s.points;
    all.from_hz = std::min(all.from_hz, s.from_hz);
    all.to_hz = std::max(all.to_hz, s.to_hz);
    if (low ? s.worst < all.worst : s.worst > all.worst) {
      all.worst = s.worst;
      all.worst_hz = s.worst_hz;
    }
  }
  return all;
}

std::string Where(const CheckStretch& s) {
  return s.from_hz == s.to_hz ? Printf("at %.4g Hz", s.from_hz)
                              : Printf("from %.4g to %.4g Hz", s.from_hz, s.to_hz);
}

std::string StretchCount(size_t n) {
  return n == 1 ? "" : " in " + std::to_string(n) + " stretches";
}

// One line per criterion that failed, without indent or line end.
std::vector<std::string> FailedCriteria(const CheckVerdict& v) {
  std::vector<std::string> lines;
  const auto band_line = [&](const std::vector<CheckStretch>& side, bool low, double edge) {
    if (side.empty()) return;
    const CheckStretch all = Together(side, low);
    lines.push_back(Printf(low ? "below %g: " : "above %g: ", edge) + std::to_string(all.points) +
                    " points" + StretchCount(side.size()) + " " + Where(all) +
                    Printf(", worst %.4f at %.4g Hz", all.worst, all.worst_hz));
  };
  band_line(v.below_band, true, v.rule.band_lo);
  band_line(v.above_band, false, v.rule.band_hi);
  if (v.points == 0) lines.push_back("no point of the range to judge");
  if (!v.long_below_target.empty()) {
    const CheckStretch& s = v.longest_below_target;
    lines.push_back("below the target: " + std::to_string(s.points) + " adjacent points " +
                    Where(s) + ", more than " + std::to_string(v.rule.max_points_below_target) +
                    (v.long_below_target.size() > 1
                         ? " (" + std::to_string(v.long_below_target.size()) + " such stretches)"
                         : ""));
  }
  if (!v.dt_passed) lines.push_back(Printf("time step %g s, more than %g s", v.dt, v.rule.max_dt));
  if (!v.length_passed) {
    lines.push_back(Printf("length %.2f s, less than %g s", v.length, v.rule.min_length));
  }
  if (v.psd_checked && !v.psd_passed) {
    const CheckStretch all = Together(v.psd_below, true);
    lines.push_back(Printf("PSD of the strong motion (%.2f to %.2f s) below the table at ",
                           v.strong_from_s, v.strong_to_s) +
                    std::to_string(all.points) + " of " + std::to_string(v.psd_points) +
                    " points " + Where(all) +
                    Printf(", worst %.3f of it at %.4g Hz", all.worst, all.worst_hz));
  }
  if (v.psd_checked && v.psd_points == 0) {
    lines.push_back("PSD: no frequency of the table at or above " +
                    Printf("%g Hz", v.rule.psd_from_hz) + " inside the range");
  }
  return lines;
}

// srp371's closing line: the longest stretch below the target, the time
// step and the length (passed or not), and a PSD that passed.
std::string RecordCriteria(const CheckVerdict& v) {
  std::string text;
  if (v.rule.max_points_below_target > 0) {
    text += "longest stretch below the target " + std::to_string(v.longest_below_target.points) +
            " points (at most " + std::to_string(v.rule.max_points_below_target) + ")";
  }
  if (v.rule.max_dt > 0.0) text += Printf("; time step %g s", v.dt);
  if (v.rule.min_length > 0.0) text += Printf("; length %.2f s", v.length);
  if (v.psd_checked && v.psd_passed && v.psd_points > 0) {
    text += "; PSD of the strong motion at or above the table at all " +
            std::to_string(v.psd_points) + " points from " + Printf("%g Hz", v.rule.psd_from_hz);
  }
  return text;
}

// What is judged: one record's spectrum or a pair's RotDnn.
std::string Judged(const CheckVerdict& v) {
  return v.pair_rotd.empty() ? v.quantity + " of the record written"
                             : v.pair_rotd + " " + v.quantity + " of the pair written";
}

std::string Headline(const CheckVerdict& v) {
  std::string text = "check " + v.name + (v.passed ? " passed: " : " FAILED: ") + Judged(v) +
                     " / target at " + std::to_string(v.points) + " points (" +
                     std::to_string(v.per_decade) + " per decade";
  if (v.points > 0) text += Printf(", %.4g to %.4g Hz", v.lo_hz, v.hi_hz);
  text += Printf(", %g %% damping)", 100.0 * v.damping);
  if (v.points > 0) {
    text += Printf(": smallest %.4f at %.4g Hz, largest %.4f at %.4g Hz", v.min_ratio, v.min_hz,
                   v.max_ratio, v.max_hz);
  }
  return text;
}

}  // namespace

std::string CheckConsoleText(const CheckVerdict& v) {
  std::string text = Headline(v) + "\n";
  for (const std::string& line : FailedCriteria(v)) text += "  " + line + "\n";
  if (v.rule.name == CheckName::kSrp371) text += "  " + RecordCriteria(v) + "\n";
  return text;
}

std::string CheckSummaryText(const CheckVerdict& v) {
  const std::string indent(16, ' ');
  std::string text = v.name + (v.passed ? " passed" : " FAILED (exit status 3)") + "; " +
                     (v.pair_rotd.empty() ? "" : v.pair_rotd + " ") + v.quantity + " / target at " +
                     std::to_string(v.points) + " points";
  if (v.points > 0) {
    text += Printf(", %.4g to %.4g Hz:\n", v.lo_hz, v.hi_hz) + indent +
            Printf("smallest %.4f at %.4g Hz, largest %.4f at %.4g Hz", v.min_ratio, v.min_hz,
                   v.max_ratio, v.max_hz);
  }
  for (const std::string& line : FailedCriteria(v)) text += "\n" + indent + line;
  if (v.rule.name == CheckName::kSrp371) text += "\n" + indent + RecordCriteria(v);
  return text;
}

void WriteCheckSection(OutputFile& report, const CheckVerdict& v) {
  std::string text = "\n\n     *** ACCEPTANCE CHECK " + v.name +
                     " OF THE ACCELERATION RECORD : " + (v.passed ? "PASSED" : "FAILED") + "\n\n";
  // The headline in two lines, the worst points under the range.
  const std::string headline = Headline(v);
  const size_t worst = headline.find(": smallest ");
  text += "         " + headline.substr(0, worst) + "\n";
  if (worst != std::string::npos) text += "           " + headline.substr(worst + 2) + "\n";
  for (const std::string& line : FailedCriteria(v)) text += "           " + line + "\n";
  if (v.rule.name == CheckName::kSrp371) {
    text += "           " + RecordCriteria(v) + "\n";
  }
  const struct {
    const char* what;
    const std::vector<CheckStretch>* stretches;
  } tables[] = {{"BELOW THE BAND", &v.below_band},
                {"ABOVE THE BAND", &v.above_band},
                {"BELOW THE TARGET", &v.long_below_target},
                {"PSD BELOW THE TABLE", &v.psd_below}};
  bool heading = false;
  for (const auto& t : tables) {
    for (const CheckStretch& s : *t.stretches) {
      if (!heading) {
        text +=
            "\n           FAILING STRETCH         FROM (HZ)    TO (HZ)  POINTS      WORST   "
            "AT (HZ)\n";
        heading = true;
      }
      char row[160];
      std::snprintf(row, sizeof row, "           %-20s %11.4f %10.4f %7d %10.4f %9.4f\n", t.what,
                    s.from_hz, s.to_hz, static_cast<int>(s.points), s.worst, s.worst_hz);
      RequireFinite({s.from_hz, s.to_hz, s.worst, s.worst_hz});
      text += row;
    }
  }
  report.WriteText(text);
}

std::string DenseMatchWarning(const CheckVerdict& v) {
  if (v.below_band.empty() && v.above_band.empty()) return {};
  std::vector<CheckStretch> all = v.below_band;
  all.insert(all.end(), v.above_band.begin(), v.above_band.end());
  double lo = all.front().from_hz, hi = all.front().to_hz;
  for (const CheckStretch& s : all) {
    lo = std::min(lo, s.from_hz);
    hi = std::max(hi, s.to_hz);
  }
  // The worst is the ratio farthest from the target on a logarithmic scale.
  const bool low = !v.below_band.empty() &&
                   (v.above_band.empty() || std::log(v.max_ratio) < -std::log(v.min_ratio));
  const double worst = low ? v.min_ratio : v.max_ratio;
  const double worst_hz = low ? v.min_hz : v.max_hz;
  return "the " +
         (v.pair_rotd.empty() ? v.quantity + " of the acceleration record written"
                              : v.pair_rotd + " " + v.quantity + " of the pair written") +
         " leaves " + Printf("%g to %g", v.rule.band_lo, v.rule.band_hi) +
         " times the design spectrum at " + Printf("periods %.4g to %.4g s", 1.0 / hi, 1.0 / lo) +
         StretchCount(all.size()) +
         Printf(" (worst ratio %.4f at %.4g s, %.4g Hz)", worst, 1.0 / worst_hz, worst_hz) +
         "; judged at " + std::to_string(v.per_decade) +
         " points per decade; --check band judges every point";
}

}  // namespace rvtmatch
