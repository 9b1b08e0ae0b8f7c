#include "timedomain/record_check.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "common/mathfns.h"
#include "model/interp.h"
#include "spectrum/response_spectrum.h"
#include "timedomain/cool.h"
#include "timedomain/husid.h"

namespace rvtmatch {
namespace {

// Ends of a range that meet to this relative amount are the same frequency.
constexpr double kSameFrequency = 1e-9;
// A record as long as the rule asks, to the rounding of its float step.
constexpr double kLengthRounding = 1e-6;
// The padded transform of the strong motion spans at least this long (s):
// bins of 0.01 Hz or finer, so that ±20 % about 0.3 Hz holds a dozen bins.
constexpr double kPaddedSpan = 100.0;

// The maximal stretches of adjacent points where `outside` holds, each with
// its worst ratio: the smallest when `low`, the largest otherwise.
std::vector<CheckStretch> Stretches(std::span<const double> freqs, std::span<const double> ratios,
                                    const std::function<bool(double)>& outside, bool low) {
  std::vector<CheckStretch> found;
  bool open = false;
  for (size_t k = 0; k < ratios.size(); ++k) {
    const double q = ratios[k];
    if (!outside(q)) {
      open = false;
      continue;
    }
    if (!open) found.push_back({freqs[k], freqs[k], 0, q, freqs[k]});
    open = true;
    CheckStretch& s = found.back();
    s.to_hz = freqs[k];
    ++s.points;
    if (low ? q < s.worst : q > s.worst) {
      s.worst = q;
      s.worst_hz = freqs[k];
    }
  }
  return found;
}

// The smallest power of two of at least n.
int32_t PowerOfTwoExponent(int64_t n) {
  int32_t e = 1;
  while ((int64_t{1} << e) < n) ++e;
  return e;
}

// One-sided PSD (g²/Hz) of samples [first, last] at every bin of a padded
// transform: bin i stands for i·df.
std::vector<double> PeriodogramOf(std::span<const float> acc_g, float DT, int64_t first,
                                  int64_t last, double& df) {
  const double dt = static_cast<double>(DT);
  const int64_t m = last - first + 1;
  const auto span_samples = static_cast<int64_t>(std::ceil(kPaddedSpan / dt));
  const int32_t NN = PowerOfTwoExponent(std::max(m, span_samples));
  const int64_t n = int64_t{1} << NN;
  std::vector<float> X(static_cast<size_t>(2 * n), 0.0f);
  for (int64_t j = 0; j < m; ++j)
    X[static_cast<size_t>(2 * j)] = acc_g[static_cast<size_t>(first + j)];
  COOL(NN, X.data(), -1.0f);
  df = 1.0 / (static_cast<double>(n) * dt);
  const double duration = static_cast<double>(m) * dt;
  std::vector<double> G(static_cast<size_t>(n / 2 + 1));
  for (size_t i = 0; i < G.size(); ++i) {
    const double re = dt * static_cast<double>(X[2 * i]);
    const double im = dt * static_cast<double>(X[2 * i + 1]);
    G[i] = 2.0 * (re * re + im * im) / duration;
  }
  return G;
}

}  // namespace

CheckRule CheckRuleOf(CheckName name, double band_lo, double band_hi) {
  CheckRule rule;
  rule.name = name;
  rule.band_lo = band_lo;
  rule.band_hi = band_hi;
  if (name == CheckName::kSrp371) {
    rule.band_lo = 0.90;
    rule.band_hi = 1.30;
    rule.max_points_below_target = 9;
    rule.max_dt = 0.01;
    rule.min_length = 20.0;
    rule.range_lo_hz = 0.1;
    rule.range_hi_hz = 50.0;
  }
  return rule;
}

MatchAim MatchAimOf(const CheckRule& rule) {
  constexpr double kMargin = 1.015;
  const auto lo = static_cast<float>(rule.band_lo), hi = static_cast<float>(rule.band_hi);
  if (rule.max_points_below_target > 0) {
    return {lo, hi, static_cast<float>(std::max(kMargin, rule.band_lo * kMargin))};
  }
  const double inner_lo = rule.band_lo * kMargin, inner_hi = rule.band_hi / kMargin;
  const double level = inner_lo > inner_hi ? std::sqrt(rule.band_lo * rule.band_hi)
                                           : std::clamp(1.0, inner_lo, inner_hi);
  return {lo, hi, static_cast<float>(level)};
}

CheckRange CheckRangeOf(const CheckRule& rule, const CheckRangeInputs& in) {
  CheckRange r;
  if (rule.range_hi_hz > 0.0) {
    r.lo_hz = rule.range_lo_hz;
    r.hi_hz = std::min(rule.range_hi_hz, 0.5 / in.dt);
  } else {
    r.lo_hz = std::max(in.listed_lo_hz, in.design_lo_hz);
    r.hi_hz = std::min(in.listed_hi_hz, in.design_hi_hz);
  }
  if (in.tmax_s > 0.0 && std::isfinite(in.tmax_s)) r.lo_hz = std::max(r.lo_hz, 1.0 / in.tmax_s);
  if (in.tmin_s > 0.0) r.hi_hz = std::min(r.hi_hz, 1.0 / in.tmin_s);
  return r;
}

std::vector<double> DenseFrequencies(const CheckRange& range, int32_t per_decade) {
  std::vector<double> f;
  if (range.empty()) return f;
  const double top = range.hi_hz * (1.0 - kSameFrequency);
  for (int32_t k = 0;; ++k) {
    const double fk =
        range.lo_hz * std::pow(10.0, static_cast<double>(k) / static_cast<double>(per_decade));
    if (k > 0 && !(fk < top)) break;
    f.push_back(fk);
    if (!(fk < top)) return f;  // a range of one point
  }
  f.push_back(range.hi_hz);
  return f;
}

std::vector<double> DenseTargets(const DesignTable& design, std::span<const double> freqs) {
  std::vector<double> t;
  t.reserve(freqs.size());
  for (const double f : freqs) {
    float v = 0.0f;
    INTERP(design.TFREQ, design.TVAL, design.count, static_cast<float>(f), v);
    t.push_back(static_cast<double>(v));
  }
  return t;
}

std::vector<double> DenseRecordSpectrum(std::span<const double> acc_g, double dt, double damping,
                                        bool sv, std::span<const double> freqs) {
  const std::vector<double> acc(acc_g.begin(), acc_g.end());
  const std::vector<double> f(freqs.begin(), freqs.end());
  std::vector<double> values;
  values.reserve(f.size());
  for (const ResponseSpectrumPoint& p : ResponseSpectrum(acc, dt, damping, f)) {
    values.push_back(sv ? p.psv : p.psa);
  }
  return values;
}

std::vector<double> DensePairSpectrum(std::span<const double> acc1_g,
                                      std::span<const double> acc2_g, double dt, double damping,
                                      bool sv, bool rotd50, std::span<const double> freqs) {
  std::vector<SpectrumOscillator> osc;
  osc.reserve(freqs.size());
  for (const double f : freqs) osc.push_back({f, damping});
  const std::vector<ResponsePeaks> peaks = ResponsePeaksOf(GroundMotion{acc1_g, acc2_g, dt}, osc);
  std::vector<double> values;
  values.reserve(freqs.size());
  for (size_t k = 0; k < freqs.size(); ++k) {
    const ResponseSpectrumPoint p =
        SpectrumPointOf(freqs[k], rotd50 ? peaks[k].rotd50 : peaks[k].rotd100);
    values.push_back(sv ? p.psv : p.psa);
  }
  return values;
}

void JudgeSpectrum(const CheckRule& rule, std::span<const double> freqs,
                   std::span<const double> ratios, CheckVerdict& v) {
  const size_t n = std::min(freqs.size(), ratios.size());
  freqs = freqs.first(n);
  ratios = ratios.first(n);
  v.points = static_cast<int32_t>(n);
  if (n == 0) return;
  v.lo_hz = freqs.front();
  v.hi_hz = freqs.back();
  const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
  v.min_ratio = *lo;
  v.min_hz = freqs[static_cast<size_t>(lo - ratios.begin())];
  v.max_ratio = *hi;
  v.max_hz = freqs[static_cast<size_t>(hi - ratios.begin())];
  const double band_lo = rule.band_lo;
  const double band_hi = rule.band_hi;
  v.below_band = Stretches(
      freqs, ratios, [&](double q) { return q < band_lo; }, true);
  v.above_band = Stretches(
      freqs, ratios, [&](double q) { return q > band_hi; }, false);
  v.longest_below_target = {};
  v.long_below_target.clear();
  for (const CheckStretch& s : Stretches(
           freqs, ratios, [](double q) { return q < 1.0; }, true)) {
    if (s.points > v.longest_below_target.points) v.longest_below_target = s;
    if (rule.max_points_below_target > 0 && s.points > rule.max_points_below_target) {
      v.long_below_target.push_back(s);
    }
  }
}

void JudgeRecordLength(const CheckRule& rule, int64_t NPT, double DT, CheckVerdict& v) {
  v.dt = DT;
  v.length = static_cast<double>(std::max<int64_t>(NPT - 1, 0)) * DT;
  v.dt_passed = !(rule.max_dt > 0.0) || DT <= rule.max_dt * (1.0 + kLengthRounding);
  v.length_passed =
      !(rule.min_length > 0.0) || v.length >= rule.min_length * (1.0 - kLengthRounding);
}

double PsdTableAt(const PsdTable& table, double f) {
  const std::vector<double>& x = table.freq;
  const std::vector<double>& y = table.psd;
  if (x.empty()) return 0.0;
  if (!(f > x.front())) return y.front();
  if (f >= x.back()) return y.back();
  const size_t i = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), f) - x.begin());
  const double u = std::log(f / x[i - 1]) / std::log(x[i] / x[i - 1]);
  return std::exp(std::log(y[i - 1]) + u * std::log(y[i] / y[i - 1]));
}

StrongMotionPsd StrongMotionPsdOf(const CheckRule& rule, std::span<const float> acc_g, float DT,
                                  std::span<const double> freqs) {
  StrongMotionPsd out;
  const auto N = static_cast<int32_t>(acc_g.size());
  out.psd.assign(freqs.size(), 0.0);
  if (N < 2) return out;
  const double dt = static_cast<double>(DT);
  out.from_s = TimeAtHusidLevel(acc_g.data(), N, DT, rule.strong_from);
  out.to_s = TimeAtHusidLevel(acc_g.data(), N, DT, rule.strong_to);
  const auto first = static_cast<int64_t>(std::floor(out.from_s / dt));
  const int64_t last = std::min<int64_t>(N - 1, static_cast<int64_t>(std::ceil(out.to_s / dt)));
  if (last <= first) return out;
  double df = 0.0;
  const std::vector<double> G = PeriodogramOf(acc_g, DT, first, last, df);
  for (size_t k = 0; k < freqs.size(); ++k) {
    const double lo = (1.0 - rule.psd_window) * freqs[k];
    const double hi = (1.0 + rule.psd_window) * freqs[k];
    const auto i0 = static_cast<size_t>(std::ceil(lo / df));
    const size_t i1 = std::min(G.size() - 1, static_cast<size_t>(std::floor(hi / df)));
    double sum = 0.0;
    for (size_t i = i0; i <= i1; ++i) sum += G[i];
    if (i1 >= i0) out.psd[k] = sum / static_cast<double>(i1 - i0 + 1);
  }
  return out;
}

void JudgePsd(const CheckRule& rule, std::span<const double> freqs, std::span<const double> psd,
              const PsdTable& table, CheckVerdict& v) {
  v.psd_checked = true;
  std::vector<double> f, q;
  for (size_t k = 0; k < std::min(freqs.size(), psd.size()); ++k) {
    const bool in_table =
        !table.freq.empty() && freqs[k] >= table.freq.front() && freqs[k] <= table.freq.back();
    if (freqs[k] < rule.psd_from_hz * (1.0 - kSameFrequency) || !in_table) continue;
    f.push_back(freqs[k]);
    q.push_back(psd[k] / PsdTableAt(table, freqs[k]));
  }
  v.psd_points = static_cast<int32_t>(f.size());
  v.psd_below = Stretches(
      f, q, [](double r) { return r < 1.0; }, true);
  v.psd_passed = v.psd_below.empty() && !f.empty();  // a table that judges nothing fails
  if (q.empty()) return;
  const auto worst = std::min_element(q.begin(), q.end());
  v.psd_min_ratio = *worst;
  v.psd_min_hz = f[static_cast<size_t>(worst - q.begin())];
}

void ConcludeVerdict(CheckVerdict& v) {
  v.passed = v.spectrum_passed() && v.dt_passed && v.length_passed && v.psd_passed;
}

CheckVerdict CheckRecord(const CheckRule& rule, const RecordUnderCheck& record,
                         const PsdTable* psd) {
  CheckVerdict v;
  v.asked = true;
  v.rule = rule;
  v.name = rule.name == CheckName::kSrp371 ? "srp371" : "band";
  v.per_decade = kCheckPointsPerDecade;
  v.quantity = record.design.sv ? "SV" : "SA";
  if (!record.acc2_g.empty()) v.pair_rotd = record.rotd50 ? "RotD50" : "RotD100";
  v.damping = record.damping;
  const double dt = static_cast<double>(record.DT);
  const std::vector<double> freqs = DenseFrequencies(CheckRangeOf(rule, record.range));
  const std::vector<double> values =
      record.acc2_g.empty()
          ? DenseRecordSpectrum(record.acc_g, dt, record.damping, record.design.sv, freqs)
          : DensePairSpectrum(record.acc_g, record.acc2_g, dt, record.damping, record.design.sv,
                              record.rotd50, freqs);
  const std::vector<double> targets = DenseTargets(record.design, freqs);
  std::vector<double> ratios(freqs.size());
  for (size_t k = 0; k < freqs.size(); ++k) {
    ratios[k] = targets[k] > 0.0 ? values[k] / targets[k] : std::numeric_limits<double>::max();
  }
  JudgeSpectrum(rule, freqs, ratios, v);
  v.dense_freq = freqs;
  v.dense_target = targets;
  v.dense_value = values;
  JudgeRecordLength(rule, static_cast<int64_t>(record.acc_g.size()), dt, v);
  if (psd != nullptr) {
    std::vector<float> acc(record.acc_g.size());
    for (size_t j = 0; j < acc.size(); ++j) acc[j] = static_cast<float>(record.acc_g[j]);
    const StrongMotionPsd g = StrongMotionPsdOf(rule, acc, record.DT, freqs);
    v.strong_from_s = g.from_s;
    v.strong_to_s = g.to_s;
    JudgePsd(rule, freqs, g.psd, *psd, v);
  }
  ConcludeVerdict(v);
  return v;
}

}  // namespace rvtmatch
