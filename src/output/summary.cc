#include "output/summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "output/check_text.h"
#include "textio/finite_text.h"
#include "textio/outfile.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

std::string Printf(const char* format, double a, double b = 0.0, double c = 0.0) {
  return FiniteText("the summary", format, a, b, c);
}

std::string Item(std::string_view name, std::string_view value) {
  std::string line = "  ";
  line += name;
  // Two blanks and a name padded to 14 put the value after 16 characters, the indent that
  // continuation lines use elsewhere; a name of 14 or more still gets one blank.
  line.append(name.size() < 14 ? 14 - name.size() : 1, ' ');
  line += value;
  line += '\n';
  return line;
}

std::string ScenarioText(const RunResults& r) {
  return Printf("MW %.2f, hypocentral distance %.2f km, stress drop %.1f bar",
                static_cast<double>(r.MW), static_cast<double>(r.R), static_cast<double>(r.DSIGMA));
}

std::string PeaksText(const RunResults& r) {
  if (!r.synthesis) {
    // Without synthesis the estimates come from the last pass; with no pass at all a
    // value-initialised PEAKS stands in, as back() must not be called on an empty vector.
    const PEAKS last = r.passes.empty() ? PEAKS{} : r.passes.back();
    return Printf("no time histories; random-vibration estimates PGA %.4f g, PGV %.4f cm/s",
                  static_cast<double>(last.AMAX), static_cast<double>(last.VMAX));
  }
  std::string text = Printf("PGA %.4f g", static_cast<double>(r.PKA));
  text +=
      r.vel.empty() ? ", PGV not written" : Printf(", PGV %.4f cm/s", static_cast<double>(r.PKV));
  text += r.dis.empty() ? ", PGD not written" : Printf(", PGD %.4f cm", static_cast<double>(r.PKD));
  if (!r.vel.empty() || !r.dis.empty()) {
    text += r.baseline ? "\n" + std::string(16, ' ') +
                             "(PGV, PGD of the records written: integrals from rest of the "
                             "acceleration record)"
                       : "\n" + std::string(16, ' ') +
                             "(PGV, PGD of the records written: periodic syntheses of the "
                             "matched spectrum)";
  }
  return text;
}

// Where the acceleration record, integrated from rest by the trapezoidal
// rule, ends: what a structural analysis started from rest would see.
std::string RestText(const RunResults& r) {
  std::string text = Printf("acceleration record integrated from rest ends at %.4g cm/s, %.4g cm",
                            r.rest_end_velocity, r.rest_end_displacement);
  if (r.baseline) {
    text += "\n" + std::string(16, ' ') +
            Printf("(baseline corrected; largest change of a sample %.3g g)", r.baseline_change);
  } else {
    text += "\n" + std::string(16, ' ') + "(not baseline corrected; " +
            std::string(OptionOf(&RunChoices::baseline).name) + " corrects it)";
  }
  return text;
}

// The frequencies of one side of the band, wrapped under the match lines.
std::string WhereText(const char* side, float edge, const std::vector<float>& hz) {
  if (hz.empty()) return {};
  const std::string indent(16, ' ');
  std::string text = "\n" + indent + side + Printf(" %g at", static_cast<double>(edge));
  // Width of the current line without its newline: 16 blanks, "below" and " 0.9 at" make 28.
  std::size_t line = text.size() - 1;
  for (std::size_t k = 0; k < hz.size(); ++k) {
    std::string item =
        Printf(" %.4g", static_cast<double>(hz[k])) + (k + 1 < hz.size() ? "," : " Hz");
    // An item that would take the counted width past 100 moves to a new line and drops its leading
    // blank, as the new indent already ends in one.
    if (line + item.size() > 100) {
      text += "\n" + indent + " ";
      line = indent.size();
      item.erase(0, 1);
    }
    text += item;
    line += item.size();
  }
  return text;
}

// What the match did to the seed's build-up and duration.
std::string CharacterText(const RunResults& r) {
  std::string text =
      Printf("5-95 %% duration seed %.3f s, record %.3f s", r.seed_duration, r.record_duration);
  text += "\n" + std::string(16, ' ') +
          Printf("Arias intensity seed %.4g m/s, record %.4g m/s", r.seed_arias, r.record_arias);
  text += "\n" + std::string(16, ' ') +
          Printf("largest gap of the normalised Husid curves %.3f", r.husid_gap);
  const std::string preserve(OptionOf(&RunChoices::preserve_seed).name);
  text += r.preserve_seed ? " (seed envelope kept by " + preserve + ")"
                          : " (seed phase only; " + preserve + " keeps its envelope)";
  return text;
}

std::string MatchText(const RunResults& r, const MatchStats& s, const MatchWindow& w) {
  if (!r.has_target) return "no design spectrum was read";
  if (!r.synthesis) return "no time-domain spectrum (no synthesis)";
  // The whole list is the window of infinite periods: named only when limited.
  const std::string periods =
      w.all() ? std::string() : Printf("periods %g to %g s", w.tmin_s, w.tmax_s);
  if (s.count == 0) {
    return "no listed oscillator with a design value" + (w.all() ? "" : " at " + periods);
  }
  const std::string name =
      std::string(r.pair ? "pair RotD" + std::to_string(r.rotd_percent) + " " : "") +
      (r.kind == SpectrumKind::kSa ? "SA" : "SV");
  const std::string hz =
      Printf("%.4g to %.4g Hz", static_cast<double>(s.first_hz), static_cast<double>(s.last_hz));
  std::string text =
      "time-domain " + name + " / target over " +
      (w.all() ? "all " + std::to_string(s.count) + " listed oscillators, " + hz
               : std::to_string(s.count) + " oscillators, " + periods + " (" + hz + ")") +
      ":\n";
  text += std::string(16, ' ') + Printf("smallest %.4f, largest %.4f, mean %.4f; ",
                                        static_cast<double>(s.min), static_cast<double>(s.max),
                                        static_cast<double>(s.mean));
  text +=
      std::to_string(s.below + s.above) +
      Printf(" outside %g to %g ", static_cast<double>(w.band_lo), static_cast<double>(w.band_hi)) +
      "(" + std::to_string(s.below) + " below, " + std::to_string(s.above) + " above)";
  if (s.undefined > 0) {
    text += "; " + std::to_string(s.undefined) + " without a design value";
  }
  text += WhereText("below", w.band_lo, s.below_hz);
  text += WhereText("above", w.band_hi, s.above_hz);
  return text;
}

// The smallest, largest and mean of value / ref over the oscillators where
// both are defined.
std::string RatioRangeText(const std::vector<float>& value, const std::vector<float>& ref) {
  double lo = 0.0, hi = 0.0, sum = 0.0;
  int32_t n = 0;
  for (std::size_t k = 0; k < value.size() && k < ref.size(); ++k) {
    if (!(ref[k] > 0.0f)) continue;
    const double q = static_cast<double>(value[k]) / static_cast<double>(ref[k]);
    lo = n == 0 ? q : std::min(lo, q);
    hi = n == 0 ? q : std::max(hi, q);
    sum += q;
    ++n;
  }
  if (n == 0) return "none defined";
  return Printf("smallest %.4f, largest %.4f, mean %.4f", lo, hi, sum / n);
}

// The pair: the second component's record and character, the pair's
// orientation-independent spectra and the correlation of its components.
std::string PairText(const RunResults& r) {
  const std::string indent = "\n" + std::string(16, ' ');
  std::string text = "second component " + PrintableText(r.seed2) +
                     "; the design spectrum is the " + "target of RotD" +
                     std::to_string(r.rotd_percent);
  text += indent + Printf("second record: PGA %.4f g", static_cast<double>(r.PKA2));
  if (!r.vel2.empty()) text += Printf(", PGV %.4f cm/s", static_cast<double>(r.PKV2));
  if (!r.dis2.empty()) text += Printf(", PGD %.4f cm", static_cast<double>(r.PKD2));
  text += indent + Printf("second record integrated from rest ends at %.4g cm/s, %.4g cm",
                          r.rest2_end_velocity, r.rest2_end_displacement);
  if (r.baseline) text += Printf(" (largest change of a sample %.3g g)", r.baseline_change2);
  text += indent + Printf("5-95 %% duration seed %.3f s, record %.3f s; largest Husid gap %.3f",
                          r.seed2_duration, r.record2_duration, r.husid_gap2);
  if (r.has_target) {
    text += indent + "RotD100 / target: " + RatioRangeText(r.rotd100, r.target);
    text += indent + "RotD50 / target:  " + RatioRangeText(r.rotd50, r.target);
  }
  text += indent +
          "RotD100 / RotD50 of the seed pair: " + RatioRangeText(r.seed_rotd100, r.seed_rotd50);
  text += indent + "RotD100 / RotD50 of the records:   " + RatioRangeText(r.rotd100, r.rotd50);
  text += indent + Printf("correlation coefficient of the components: seed pair %.3f, records %.3f",
                          r.seed_correlation, r.record_correlation);
  return text;
}

std::string FilesText(const RunResults& r) {
  std::string text;
  for (const std::string& f : r.files) {
    if (!text.empty()) text += ' ';
    text += PrintableText(f);
  }
  return text;
}

}  // namespace

std::vector<float> SpectralRatios(std::span<const float> value, std::span<const float> target) {
  const std::size_t n = std::min(value.size(), target.size());
  // Filled with NaN first, so that entries the loop skips for a zero target are later counted as
  // undefined by MatchStatistics.
  std::vector<float> ratio(n, std::numeric_limits<float>::quiet_NaN());
  for (std::size_t i = 0; i < n; ++i) {
    if (target[i] != 0.0f) ratio[i] = value[i] / target[i];
  }
  return ratio;
}

MatchStats MatchStatistics(std::span<const float> freq, std::span<const float> ratio,
                           const MatchWindow& window) {
  MatchStats s;
  double sum = 0.0;
  const std::size_t n = std::min(freq.size(), ratio.size());
  // The limits are widened because 1 / freq is rarely exact: 3.333333 Hz gives about 0.30000003 s,
  // above tmax_s = 0.3 but within 0.3000003. An infinite tmax_s stays infinite and sets no limit.
  constexpr double kEdge = 1e-6;
  for (std::size_t i = 0; i < n; ++i) {
    const double period = 1.0 / static_cast<double>(freq[i]);
    if (period < window.tmin_s * (1.0 - kEdge) || period > window.tmax_s * (1.0 + kEdge)) continue;
    const float q = ratio[i];
    // Sorted out before the sum and the comparisons: one NaN would make the mean NaN, yet fail
    // both band tests and so appear in neither list.
    if (std::isnan(q)) {
      ++s.undefined;
      continue;
    }
    // The first defined ratio seeds the extremes; starting from the default 0 would hold min at 0
    // for positive ratios.
    if (s.count == 0) {
      s.first_hz = freq[i];
      s.last_hz = freq[i];
      s.min = q;
      s.max = q;
    }
    // freq may be in any order, so the lowest and highest frequency are searched for and not taken
    // from the ends.
    s.first_hz = std::min(s.first_hz, freq[i]);
    s.last_hz = std::max(s.last_hz, freq[i]);
    s.min = std::min(s.min, q);
    s.max = std::max(s.max, q);
    sum += static_cast<double>(q);
    if (q < window.band_lo) s.below_hz.push_back(freq[i]);
    if (q > window.band_hi) s.above_hz.push_back(freq[i]);
    ++s.count;
  }
  if (s.count > 0) s.mean = sum / s.count;
  // Taken from the lists, so that counts and listed frequencies agree.
  s.below = static_cast<int32_t>(s.below_hz.size());
  s.above = static_cast<int32_t>(s.above_hz.size());
  return s;
}

std::string SummaryText(const RunResults& results, const MatchStats& stats,
                        const MatchWindow& window) {
  std::string text = "Summary of the run: " + results.title + "\n";
  text += Item("scenario", ScenarioText(results));
  text += Item("seed", results.synthesis ? PrintableText(results.seed) : "none (no synthesis)");
  text += Item("output peaks", PeaksText(results));
  if (results.synthesis) text += Item("from rest", RestText(results));
  if (results.synthesis) text += Item("seed kept", CharacterText(results));
  if (results.pair && results.synthesis) text += Item("pair", PairText(results));
  text += Item("match", MatchText(results, stats, window));
  if (results.check.asked) {
    text += Item("check", CheckSummaryText(results.check));
  }
  text += Item("files", FilesText(results));
  return text;
}

}  // namespace rvtmatch
