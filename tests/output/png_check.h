// A reader of the PNG images a browser writes as screenshots (8-bit RGB or
// RGBA, not interlaced), for checking that a rendering is not blank. The
// zlib stream of the image data is inflated by the system's zlib, loaded at
// run time so that the tests need no link option for it.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rvtmatch::testing {

// The red byte of pixel (x, y) is rgb[3 * (y * width + x)]. An alpha channel in the file is
// dropped, so the layout is the same for RGB and RGBA input.
struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};

namespace png_detail {

// PNG integers have their high byte first. The cast to uint8_t comes before the widening because a
// plain char may be signed, and a byte such as 0x89 would then fill the upper bits with ones. The
// caller makes sure that s reaches to at + 3.
inline uint32_t Be32(const std::string& s, size_t at) {
  return (uint32_t{static_cast<uint8_t>(s[at])} << 24) |
         (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) |
         uint32_t{static_cast<uint8_t>(s[at + 3])};
}

using Uncompress = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);

// The cast of the dlsym result checks nothing, so Uncompress has to match zlib's own signature.
// The library is left open because the returned pointer is used after this function ends.
inline Uncompress LoadUncompress(std::string* error) {
  void* zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  if (zlib == nullptr) {
    *error = "cannot load libz.so.1";
    return nullptr;
  }
  auto f = reinterpret_cast<Uncompress>(dlsym(zlib, "uncompress"));
  if (f == nullptr) *error = "libz.so.1 has no uncompress";
  return f;
}

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c; a tie goes to a, then
// to b. For a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b is
// returned.
inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes the per-row filters in place; raw holds (1 + stride) bytes a row.
inline bool Unfilter(std::vector<uint8_t>& raw, uint32_t height, size_t stride, size_t bpp,
                     std::vector<uint8_t>& out) {
  out.assign(static_cast<size_t>(height) * stride, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* row = &out[y * stride];
    // The first row has nothing above it; the null pointer makes b and c count as 0 there.
    const uint8_t* up = y > 0 ? &out[(y - 1) * stride] : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // The neighbours are bytes already restored in out, not filtered input, so the rows must run
      // downwards and the bytes from left to right. Stepping back by bpp reaches the same channel
      // of the pixel to the left.
      const int a = i >= bpp ? row[i - bpp] : 0;
      const int b = up ? up[i] : 0;
      const int c = (up && i >= bpp) ? up[i - bpp] : 0;
      int pred = 0;
      switch (filter) {
        case 0:
          pred = 0;
          break;
        case 1:
          pred = a;
          break;
        case 2:
          pred = b;
          break;
        case 3:
          pred = (a + b) / 2;
          break;
        case 4:
          pred = Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The sum wraps modulo 256, which undoes a subtraction that wrapped too: 250 + 10 is stored
      // as 4.
      row[i] = static_cast<uint8_t>(in[i] + pred);
    }
  }
  return true;
}

}  // namespace png_detail

// The image, or nullopt with *error saying why it cannot be read.
inline std::optional<PngImage> DecodePng(const std::string& bytes, std::string* error) {
  using namespace png_detail;
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    *error = "not a PNG file";
    return std::nullopt;
  }
  PngImage image;
  int color = -1;
  std::string idat;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
  // the data.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = Be32(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    // A chunk that runs past the end stops the scan without an error of its own; the checks below
    // decide whether what was gathered is enough.
    if (at + 12 + length > bytes.size()) break;
    if (type == "IHDR") {
      image.width = Be32(bytes, at + 8);
      image.height = Be32(bytes, at + 12);
      const int depth = static_cast<uint8_t>(bytes[at + 16]);
      color = static_cast<uint8_t>(bytes[at + 17]);
      const int interlace = static_cast<uint8_t>(bytes[at + 20]);
      // Colour type 2 is RGB and 6 is RGBA.
      if (depth != 8 || (color != 2 && color != 6) || interlace != 0) {
        *error = "unsupported PNG layout";
        return std::nullopt;
      }
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks at any byte, so the pieces are
      // joined before inflating.
      idat += bytes.substr(at + 8, length);
    }
    at += 12 + length;
  }
  if (color < 0 || idat.empty()) {
    *error = "PNG without header or image data";
    return std::nullopt;
  }
  const Uncompress uncompress = LoadUncompress(error);
  if (uncompress == nullptr) return std::nullopt;
  const size_t bpp = color == 6 ? 4 : 3;
  const size_t stride = image.width * bpp;
  // One filter byte goes before each row: 7 RGB pixels make a stride of 21 and 22 bytes a row.
  std::vector<uint8_t> raw(image.height * (stride + 1));
  // Goes in as the room in raw and comes back as the bytes written, so a stream shorter than the
  // header promises is caught by the comparison below.
  unsigned long size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const unsigned char*>(idat.data()),
                 idat.size()) != 0 ||
      size != raw.size()) {
    *error = "cannot inflate the image data";
    return std::nullopt;
  }
  std::vector<uint8_t> pixels;
  if (!Unfilter(raw, image.height, stride, bpp, pixels)) {
    *error = "unknown row filter";
    return std::nullopt;
  }
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t p = 0; p < static_cast<size_t>(image.width) * image.height; ++p) {
    for (size_t k = 0; k < 3; ++k) image.rgb[3 * p + k] = pixels[bpp * p + k];
  }
  return image;
}

}  // namespace rvtmatch::testing
