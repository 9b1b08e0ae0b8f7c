// The double-precision oscillators behind the `spectrum` command, on
// arbitrary records, steps, dampings and frequencies, alone and in pairs.
//
// Input layout (bytes):
//   0        flags: bit 0 a pair; bits 1-2 the number of dampings less one;
//            bit 3 values as raw doubles (8 bytes each) rather than scaled
//            bytes (dt and f = 10^((b − 128)/16), damping = b/256, a sample
//            = a signed 16-bit count of 1e-3 g)
//   then     dt, the dampings, a byte with the number of frequencies less
//            one (mod 8), the frequencies, then samples to the end (a pair
//            interleaved), at most kMaxSamples
// Values the command would refuse (a step, damping or frequency out of
// range, more sub-steps than the bound, non-finite samples) end the input,
// as does work beyond kMaxSteps oscillator steps.
//
// Properties checked: the fast path gives the peaks of the straightforward
// path bit for bit; a pair gives each component's peak as alone; a finite
// response has finite peaks, RotD50 ≤ RotD100 and RotD100 ≥ the first
// component's peak.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/kernel_path.h"
#include "spectrum/response_spectrum.h"
#include "support.h"

namespace rvtmatch::fuzz {
namespace {

// The peaks on one kernel path, whichever the thread had chosen.
std::vector<ResponsePeaks> PeaksOn(KernelPath path, const GroundMotion& motion,
                                   std::span<const SpectrumOscillator> oscillators) {
  const ScopedKernelPath chosen(path);
  return ResponsePeaksOf(motion, oscillators);
}

constexpr size_t kMaxSamples = 64;
constexpr int64_t kMaxSteps = int64_t{1} << 10;

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Has(size_t n) const { return size_ - pos_ >= n; }
  uint8_t Byte() { return Has(1) ? data_[pos_++] : 0; }
  double Raw() {
    uint64_t bits = 0;
    if (Has(8)) std::memcpy(&bits, data_ + pos_, 8);
    pos_ += Has(8) ? 8 : size_ - pos_;
    return std::bit_cast<double>(bits);
  }
  int16_t Count() {
    const uint8_t lo = Byte();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (Byte() << 8)));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct Case {
  bool pair = false;
  double dt = 0.0;
  std::vector<SpectrumOscillator> oscillators;
  std::vector<double> h1, h2;
};

// The case, or false when the command would refuse it.
bool ReadCase(Bytes& in, Case& c) {
  const uint8_t flags = in.Byte();
  const bool raw = flags & 8;
  auto scaled = [&] { return std::pow(10.0, (in.Byte() - 128.0) / 16.0); };
  c.pair = flags & 1;
  c.dt = raw ? in.Raw() : scaled();
  std::vector<double> dampings((flags >> 1 & 3) + 1);
  for (double& d : dampings) d = raw ? in.Raw() : in.Byte() / 256.0;
  std::vector<double> freqs(in.Byte() % 8 + 1);
  for (double& f : freqs) f = raw ? in.Raw() : scaled();
  while (c.h1.size() < kMaxSamples && in.Has(raw ? 8 : 2) && (!c.pair || in.Has(raw ? 16 : 4))) {
    c.h1.push_back(raw ? in.Raw() : 1e-3 * in.Count());
    if (c.pair) c.h2.push_back(raw ? in.Raw() : 1e-3 * in.Count());
  }
  if (!(c.dt > 0.0) || !std::isfinite(c.dt) || c.h1.size() < 2) return false;
  for (const std::vector<double>* acc : {&c.h1, &c.h2}) {
    for (const double a : *acc) {
      if (!std::isfinite(a)) return false;
    }
  }
  int64_t steps = 0;
  for (const double d : dampings) {
    if (!(d >= 0.0 && d < 1.0)) return false;
    for (const double f : freqs) {
      if (!(f > 0.0) || !std::isfinite(f) || !SubStepsWithinBound(c.dt, 1.0 / f)) return false;
      steps +=
          static_cast<int64_t>(c.h1.size() - 1) * SubStepsOf(c.dt, 1.0 / f, kMaxRecordSubSteps);
      c.oscillators.push_back({f, d});
    }
  }
  return steps <= kMaxSteps;
}

bool SameBits(const ResponsePeaks& a, const ResponsePeaks& b) {
  return std::bit_cast<uint64_t>(a.x1) == std::bit_cast<uint64_t>(b.x1) &&
         std::bit_cast<uint64_t>(a.x2) == std::bit_cast<uint64_t>(b.x2) &&
         std::bit_cast<uint64_t>(a.rotd50) == std::bit_cast<uint64_t>(b.rotd50) &&
         std::bit_cast<uint64_t>(a.rotd100) == std::bit_cast<uint64_t>(b.rotd100) &&
         a.finite == b.finite;
}

void CheckPeaks(const Case& c, const std::vector<ResponsePeaks>& peaks) {
  for (size_t i = 0; i < peaks.size(); ++i) {
    const ResponsePeaks& p = peaks[i];
    const std::string which = std::to_string(c.oscillators[i].freq) + " Hz";
    if (!p.finite) continue;
    if (!std::isfinite(p.x1) || !std::isfinite(p.x2) || !std::isfinite(p.rotd50) ||
        !std::isfinite(p.rotd100)) {
      Finding("a finite response with a peak that is not finite at " + which);
    }
    if (c.pair && !(p.rotd50 <= p.rotd100 && p.rotd100 >= p.x1)) {
      Finding("RotD out of order at " + which);
    }
  }
}

void Run(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  Case c;
  if (!ReadCase(in, c)) return;
  const GroundMotion motion{c.h1, c.h2, c.dt};
  const std::vector<ResponsePeaks> plain =
      PeaksOn(KernelPath::kStraightforward, motion, c.oscillators);
  const std::vector<ResponsePeaks> fast = PeaksOn(KernelPath::kFast, motion, c.oscillators);
  for (size_t i = 0; i < plain.size(); ++i) {
    if (!SameBits(plain[i], fast[i])) Finding("fast and straightforward peaks differ");
  }
  CheckPeaks(c, plain);
  if (!c.pair) return;
  const std::vector<ResponsePeaks> alone =
      PeaksOn(KernelPath::kStraightforward, {c.h1, {}, c.dt}, c.oscillators);
  for (size_t i = 0; i < plain.size(); ++i) {
    if (std::bit_cast<uint64_t>(alone[i].x1) != std::bit_cast<uint64_t>(plain[i].x1)) {
      Finding("a component's peak differs in a pair from alone");
    }
  }
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(data, size);
  return 0;
}
