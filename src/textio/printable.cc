#include "textio/printable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace rvtmatch {
namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at text[i] (RFC 3629: the
// second byte's range depends on the first), or 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) -> unsigned char {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  unsigned char lo = 0x80, hi = 0xBF;
  std::size_t length = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong form
    if (c == 0xED) hi = 0x9F;  // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) lo = 0x90;  // no overlong form
    if (c == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (byte(1) < lo || byte(1) > hi) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!Continuation(byte(k))) return 0;
  }
  return length;
}

bool Unwanted(std::string_view sequence) {
  const auto c0 = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return c0 < 0x20 || c0 == 0x7F;
  const auto c1 = static_cast<unsigned char>(sequence[1]);
  if (sequence.size() == 2) return c0 == 0xC2 && c1 < 0xA0;  // C1 controls
  // U+FFFE and U+FFFF, which XML excludes.
  return sequence.size() == 3 && c0 == 0xEF && c1 == 0xBF &&
         static_cast<unsigned char>(sequence[2]) >= 0xBE;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out(text);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      out[i++] = '?';
      continue;
    }
    if (text[i] == '\t') {
      out[i] = ' ';
    } else if (Unwanted(text.substr(i, length))) {
      for (std::size_t k = 0; k < length; ++k) out[i + k] = '?';
    }
    i += length;
  }
  return out;
}

std::string ConsoleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = SequenceLength(text, i);
    const bool kept = length > 0 && !Unwanted(text.substr(i, length));
    const std::size_t bytes = length == 0 ? 1 : length;
    for (std::size_t k = 0; k < bytes; ++k) {
      if (kept) {
        out += text[i + k];
        continue;
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(text[i + k])));
      out += hex;
    }
    i += bytes;
  }
  return out;
}

std::string Quoted(std::string_view path) {
  std::string shown = "'";
  for (char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return shown + "'";
}

}  // namespace rvtmatch
