#include "target/design_target.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "common/error.h"
#include "common/mathfns.h"

namespace rvtmatch {
namespace {

// "NAME=VALUE,NAME=VALUE" into a map; a repeated or empty name refused.
std::map<std::string, std::string> ParameterList(std::string_view code, std::string_view text) {
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      throw ArgumentError("--target " + std::string(code) + ": '" + std::string(item) +
                          "' is not NAME=VALUE");
    }
    const std::string name(item.substr(0, eq));
    if (!values.emplace(name, std::string(item.substr(eq + 1))).second) {
      throw ArgumentError("--target " + std::string(code) + ": " + name + " given twice");
    }
    start = comma + 1;
  }
  return values;
}

double PositiveParameter(std::map<std::string, std::string>& values, std::string_view code,
                         const std::string& name) {
  const auto it = values.find(name);
  if (it == values.end()) {
    throw ArgumentError("--target " + std::string(code) + " needs " + name + "=VALUE");
  }
  char* end = nullptr;
  const double value = std::strtod(it->second.c_str(), &end);
  if (it->second.empty() || *end != '\0' || !(value > 0.0) || !std::isfinite(value)) {
    throw ArgumentError("--target " + std::string(code) + ": " + name +
                        " wants a positive number, got '" + it->second + "'");
  }
  values.erase(it);
  return value;
}

void RefuseLeftovers(const std::map<std::string, std::string>& values, std::string_view code,
                     std::string_view known) {
  if (values.empty()) return;
  throw ArgumentError("--target " + std::string(code) + ": unknown parameter '" +
                      values.begin()->first + "' (it takes " + std::string(known) + ")");
}

Ec8Parameters Ec8Of(std::map<std::string, std::string> values) {
  Ec8Parameters p;
  p.ag = PositiveParameter(values, "ec8", "ag");
  const auto ground = values.find("ground");
  if (ground == values.end()) throw ArgumentError("--target ec8 needs ground=A..E");
  const std::string g = ground->second;
  p.ground =
      g.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(g[0]))) : '?';
  values.erase(ground);
  if (values.count("type") != 0) {
    const std::string t = values["type"];
    p.type = t == "1" ? 1 : t == "2" ? 2 : 0;
    values.erase("type");
    if (p.type == 0) throw ArgumentError("--target ec8: type is 1 or 2, got '" + t + "'");
  }
  Ec8Shape shape;
  if (!Ec8RecommendedShape(p.ground, p.type, shape)) {
    throw ArgumentError("--target ec8: ground is one of A, B, C, D, E, got '" + g + "'");
  }
  RefuseLeftovers(values, "ec8", "ag, ground and type");
  return p;
}

Asce722Parameters AsceOf(std::map<std::string, std::string> values) {
  Asce722Parameters p;
  p.SDS = PositiveParameter(values, "asce7-22", "SDS");
  p.SD1 = PositiveParameter(values, "asce7-22", "SD1");
  p.TL = PositiveParameter(values, "asce7-22", "TL");
  RefuseLeftovers(values, "asce7-22", "SDS, SD1 and TL");
  return p;
}

std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Relative error of linear interpolation between two design points at the
// middle of their interval.
double MidpointError(const DesignTarget& t, const DesignPoint& a, const DesignPoint& b) {
  const double f = 0.5 * (a.freq_hz + b.freq_hz);
  const double exact = t.At(1.0 / f);
  return std::fabs(0.5 * (a.sa_g + b.sa_g) - exact) / exact;
}

}  // namespace

TargetChoice ParseTargetChoice(std::string_view text) {
  TargetChoice choice;
  const size_t colon = text.find(':');
  const std::string_view code = text.substr(0, colon);
  if (colon != std::string_view::npos && (code == "asce7-22" || code == "ec8")) {
    const auto values = ParameterList(code, text.substr(colon + 1));
    if (code == "ec8") {
      choice.kind = TargetKind::kEc8;
      choice.ec8 = Ec8Of(values);
    } else {
      choice.kind = TargetKind::kAsce722;
      choice.asce = AsceOf(values);
    }
    return choice;
  }
  if (text.empty()) throw ArgumentError("--target wants a code's spectrum or a file name");
  choice.file = std::string(text);
  return choice;
}

DesignTarget DesignTarget::OfCode(const TargetChoice& choice, double damping_percent) {
  DesignTarget t;
  t.choice_ = choice;
  if (choice.kind == TargetKind::kEc8) {
    Ec8RecommendedShape(choice.ec8.ground, choice.ec8.type, t.shape_);
    t.eta_ = Ec8Eta(damping_percent);
  }
  return t;
}

DesignTarget DesignTarget::OfTable(std::string name, std::vector<TargetPoint> points) {
  DesignTarget t;
  t.choice_.file = std::move(name);
  std::sort(points.begin(), points.end(),
            [](const TargetPoint& a, const TargetPoint& b) { return a.period_s > b.period_s; });
  for (const TargetPoint& p : points) {
    if (p.period_s > 0.0) t.table_.push_back(p);
  }
  const bool zero = !points.empty() && points.back().period_s == 0.0;
  t.zero_period_ = zero ? points.back().sa_g : t.table_.empty() ? 0.0 : t.table_.back().sa_g;
  return t;
}

double DesignTarget::At(double T) const {
  switch (choice_.kind) {
    case TargetKind::kAsce722:
      return factor_ * Asce722SA(choice_.asce, T);
    case TargetKind::kEc8:
      return factor_ * Ec8SA(choice_.ec8.ag, shape_, eta_, T);
    case TargetKind::kTable:
      break;
  }
  if (T <= 0.0 || table_.empty()) return factor_ * zero_period_;
  const double f = 1.0 / T;
  if (f <= 1.0 / table_.front().period_s) return factor_ * table_.front().sa_g;
  for (size_t i = 1; i < table_.size(); ++i) {
    const double f0 = 1.0 / table_[i - 1].period_s, f1 = 1.0 / table_[i].period_s;
    if (f <= f1) {
      const double w = (f - f0) / (f1 - f0);
      return factor_ * (table_[i - 1].sa_g + w * (table_[i].sa_g - table_[i - 1].sa_g));
    }
  }
  return factor_ * table_.back().sa_g;
}

DesignTarget DesignTarget::Raised(double factor) const {
  DesignTarget t = *this;
  t.factor_ *= factor;
  return t;
}

std::string DesignTarget::Description() const {
  std::string text;
  switch (choice_.kind) {
    case TargetKind::kAsce722:
      text = "ASCE 7-22 11.4.5.2 design spectrum, SDS = " + Shown(choice_.asce.SDS) +
             " g, SD1 = " + Shown(choice_.asce.SD1) + " g, TL = " + Shown(choice_.asce.TL) + " s";
      break;
    case TargetKind::kEc8:
      text = "EN 1998-1 3.2.2.2 elastic spectrum, ag = " + Shown(choice_.ec8.ag) + " g, ground " +
             choice_.ec8.ground + ", type " + std::to_string(choice_.ec8.type) +
             ", S = " + Shown(shape_.S) + ", TB = " + Shown(shape_.TB) +
             " s, TC = " + Shown(shape_.TC) + " s, TD = " + Shown(shape_.TD) +
             " s, eta = " + Shown(eta_);
      break;
    case TargetKind::kTable:
      text = "the table of " + choice_.file;
      break;
  }
  if (factor_ != 1.0) text += ", times " + Shown(factor_);
  return text;
}

std::vector<double> DesignTarget::Corners() const {
  switch (choice_.kind) {
    case TargetKind::kAsce722: {
      const double TS = choice_.asce.SD1 / choice_.asce.SDS;
      return {0.2 * TS, TS, choice_.asce.TL};
    }
    case TargetKind::kEc8:
      return {shape_.TB, shape_.TC, shape_.TD};
    case TargetKind::kTable:
      break;
  }
  std::vector<double> periods;
  for (const TargetPoint& p : table_) periods.push_back(p.period_s);
  return periods;
}

std::vector<DesignPoint> DesignPointsOf(const DesignTarget& target,
                                        std::span<const double> freqs_hz, int max_points) {
  std::vector<DesignPoint> points;
  if (target.is_table()) {
    for (const TargetPoint& p : target.table()) points.push_back({1.0 / p.period_s, p.sa_g});
    return points;
  }
  std::vector<double> f(freqs_hz.begin(), freqs_hz.end());
  std::sort(f.begin(), f.end());
  f.erase(std::unique(f.begin(), f.end()), f.end());
  if (f.empty()) return points;
  const double lo = f.front(), hi = f.back();
  std::vector<double> corners;
  for (const double T : target.Corners()) {
    if (1.0 / T > lo && 1.0 / T < hi) corners.push_back(1.0 / T);
  }
  const int room = max_points - static_cast<int>(corners.size());
  if (static_cast<int>(f.size()) > room) {
    // Too many oscillators to keep each: an even grid in log frequency.
    f.clear();
    for (int i = 0; i < room; ++i) f.push_back(lo * std::pow(hi / lo, i / (room - 1.0)));
  }
  f.insert(f.end(), corners.begin(), corners.end());
  std::sort(f.begin(), f.end());
  f.erase(std::unique(f.begin(), f.end()), f.end());
  for (const double x : f) points.push_back({x, target.At(1.0 / x)});
  while (static_cast<int>(points.size()) < max_points) {
    size_t worst = 0;
    double error = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
      const double e = MidpointError(target, points[i - 1], points[i]);
      if (e > error) error = e, worst = i;
    }
    if (error <= kDesignPointRelError) break;
    const double mid = 0.5 * (points[worst - 1].freq_hz + points[worst].freq_hz);
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(worst), {mid, target.At(1.0 / mid)});
  }
  return points;
}

}  // namespace rvtmatch
