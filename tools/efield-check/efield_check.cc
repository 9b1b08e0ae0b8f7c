// The exhaustive check of the E-field digits of the time-history files:
// every positive finite float (bit patterns 0x00000001 to 0x7f7fffff, about
// 2.1e9 values) written as E12.5, the field of the .A, .V and .D files, must
// be the field built from the C++ library's exact conversion (std::to_chars,
// rounded to nearest with ties to even), and the line writer must lay out
// six such fields a line exactly as they are. The test suite checks samples
// of the same properties (tests/textio/efield_digits_test.cc); this tool
// runs them all, which takes minutes, and is run by hand:
//
//   efield_check [THREADS [FIRST_BITS LAST_BITS]]
//
// THREADS defaults to the number of cores; the bit range (hexadecimal or
// decimal) to the whole positive range. Prints the first mismatches and the
// count checked; exit status 0 when every value agrees.
#include <atomic>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "textio/format.h"

namespace {

constexpr int32_t kWidth = 12;
constexpr int32_t kDigits = 5;
constexpr int32_t kPerLine = 6;
constexpr uint32_t kChunk = uint32_t{1} << 20;

// Ew.d of value from std::to_chars: blanks, sign, "0.", the d digits rounded
// to nearest with ties to even, "E", the exponent's sign and two digits.
std::string ExactField(float value) {
  char sci[64];
  const double ax = std::fabs(static_cast<double>(value));
  const std::to_chars_result r =
      std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific, kDigits - 1);
  const std::string printed(sci, r.ptr);
  const size_t e = printed.find('e');
  std::string digits(1, printed[0]);
  if (printed[1] == '.') digits += printed.substr(2, e - 2);
  const int exponent = ax == 0.0 ? 0 : std::stoi(printed.substr(e + 1)) + 1;
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  const std::string body = (std::signbit(value) ? "-0." : "0.") + digits + tail;
  if (body.size() > static_cast<size_t>(kWidth)) return std::string(kWidth, '*');
  return std::string(static_cast<size_t>(kWidth) - body.size(), ' ') + body;
}

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

struct Check {
  uint32_t first, last;  // inclusive bit patterns
  std::atomic<uint64_t> next_chunk{0};
  std::atomic<uint64_t> checked{0};
  std::atomic<uint64_t> mismatches{0};
  std::mutex print;
};

void Report(Check& c, uint32_t bits, const std::string& got, const std::string& expected) {
  if (c.mismatches.fetch_add(1) >= 20) return;
  std::lock_guard<std::mutex> lock(c.print);
  std::printf("0x%08" PRIx32 " (%.9g): got |%s| expected |%s|\n", bits,
              static_cast<double>(FromBits(bits)), got.c_str(), expected.c_str());
}

// Values bits..end−1: each field alone, then the six-a-line text of them all.
void CheckRange(Check& c, uint32_t bits, uint32_t end) {
  std::vector<float> values;
  std::string expected_lines, got_lines;
  for (uint32_t b = bits; b < end; ++b) {
    const float value = FromBits(b);
    const std::string expected = ExactField(value);
    const std::string got = rvtmatch::FormatE(value, kWidth, kDigits);
    if (got != expected) Report(c, b, got, expected);
    values.push_back(value);
    expected_lines += expected;
    if (values.size() % kPerLine == 0 || b + 1 == end) expected_lines += '\n';
  }
  rvtmatch::AppendEFieldLines(got_lines, std::span<const float>(values), kPerLine, kWidth, kDigits);
  if (got_lines != expected_lines) Report(c, bits, "(line writer)", "(the fields, six a line)");
  c.checked.fetch_add(end - bits);
}

void Work(Check& c) {
  const uint64_t count = uint64_t{c.last} - c.first + 1;
  for (uint64_t k = c.next_chunk.fetch_add(1); k * kChunk < count; k = c.next_chunk.fetch_add(1)) {
    const uint64_t begin = c.first + k * kChunk;
    const uint64_t end = std::min<uint64_t>(begin + kChunk, uint64_t{c.last} + 1);
    for (uint64_t b = begin; b < end; b += 6000) {
      CheckRange(c, static_cast<uint32_t>(b), static_cast<uint32_t>(std::min(b + 6000, end)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::thread::hardware_concurrency();
  Check c;
  c.first = 0x00000001u;
  c.last = 0x7f7fffffu;  // the largest finite float
  if (argc > 1) threads = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 0));
  if (argc > 3) {
    c.first = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    c.last = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0));
  }
  if (threads == 0 || c.first == 0 || c.last > 0x7f7fffffu || c.first > c.last) {
    std::fputs("usage: efield_check [THREADS [FIRST_BITS LAST_BITS]] (positive finite floats)\n",
               stderr);
    return 2;
  }
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back([&c] { Work(c); });
  for (std::thread& t : pool) t.join();
  std::printf("E%d.%d: %" PRIu64 " positive floats from 0x%08" PRIx32 " to 0x%08" PRIx32
              " checked, %" PRIu64 " mismatches\n",
              kWidth, kDigits, c.checked.load(), c.first, c.last, c.mismatches.load());
  return c.mismatches.load() == 0 ? 0 : 1;
}
