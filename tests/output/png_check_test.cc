// The screenshot check of the plot is only as good as its PNG reader: a
// round trip through every row filter, with zlib's own compressor.
#include "output/png_check.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvtmatch::testing {
namespace {

// The inverse of Be32 in the reader: high byte first.
std::string Be32Text(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The reader does not check chunk CRCs, so they are left zero here.
std::string Chunk(const std::string& type, const std::string& data) {
  // The length counts the data alone, without type and CRC, as DecodePng expects when it steps by
  // 12 + length.
  return Be32Text(static_cast<uint32_t>(data.size())) + type + data + std::string(4, '\0');
}

// Row y filtered with filter y % 5 (None, Sub, Up, Average, Paeth).
std::string FilteredRows(const std::vector<uint8_t>& px, uint32_t w, uint32_t h, size_t bpp) {
  const size_t stride = w * bpp;
  std::string raw;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t filter = static_cast<uint8_t>(y % 5);
    raw += static_cast<char>(filter);
    for (size_t i = 0; i < stride; ++i) {
      // The neighbours come from the unfiltered pixels. The reader has restored the same values by
      // the time it needs them, so both sides form the same prediction.
      const int a = i >= bpp ? px[y * stride + i - bpp] : 0;
      const int b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const int c = (y > 0 && i >= bpp) ? px[(y - 1) * stride + i - bpp] : 0;
      const int pred = filter == 0   ? 0
                       : filter == 1 ? a
                       : filter == 2 ? b
                       : filter == 3 ? (a + b) / 2
                                     : png_detail::Paeth(a, b, c);
      // Negative differences wrap modulo 256: 3 - 10 is stored as 249, and the reader's 249 + 10
      // gives 3 again.
      raw += static_cast<char>(static_cast<uint8_t>(px[y * stride + i] - pred));
    }
  }
  return raw;
}

TEST(DecodePng, ReadsBackAnImageWrittenWithEveryRowFilter) {
  using Compress = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);
  void* zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(zlib, nullptr);
  auto compress = reinterpret_cast<Compress>(dlsym(zlib, "compress"));
  ASSERT_NE(compress, nullptr);

  // 3 bytes a pixel is written as RGB and 4 as RGBA, so the step to the left neighbour and the
  // dropping of alpha are both exercised.
  for (const size_t bpp : {size_t{3}, size_t{4}}) {
    // Ten rows use each of the five filters twice.
    constexpr uint32_t kW = 7, kH = 10;
    std::vector<uint8_t> px(kW * kH * bpp);
    // The i / 5 * 11 term breaks the even step of 37, so that differences between neighbours are
    // not all alike.
    for (size_t i = 0; i < px.size(); ++i)
      px[i] = static_cast<uint8_t>((i * 37 + i / 5 * 11) % 256);
    const std::string raw = FilteredRows(px, kW, kH, bpp);
    // Room for the compressed data even if it comes out slightly larger than the input; zsize then
    // receives the real length.
    std::vector<unsigned char> z(raw.size() * 2 + 64);
    unsigned long zsize = z.size();
    ASSERT_EQ(
        compress(z.data(), &zsize, reinterpret_cast<const unsigned char*>(raw.data()), raw.size()),
        0);
    std::string header = Be32Text(kW) + Be32Text(kH);
    // Bit depth 8, the colour type, then compression, filter method and interlace, all 0.
    header += {8, static_cast<char>(bpp == 4 ? 6 : 2), 0, 0, 0};
    const std::string zdata(reinterpret_cast<const char*>(z.data()), zsize);
    // The compressed stream is cut after 9 bytes into two IDAT chunks, which makes the reader join
    // them.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
                            Chunk("IDAT", zdata.substr(0, 9)) + Chunk("IDAT", zdata.substr(9)) +
                            Chunk("IEND", "");
    std::string error;
    const auto image = DecodePng(png, &error);
    ASSERT_TRUE(image.has_value()) << error;
    ASSERT_EQ(image->width, kW);
    ASSERT_EQ(image->height, kH);
    for (size_t p = 0; p < kW * kH; ++p) {
      for (size_t k = 0; k < 3; ++k) {
        // Three channels are compared for both pixel sizes, since the reader does not keep alpha.
        ASSERT_EQ(image->rgb[3 * p + k], px[bpp * p + k]) << "pixel " << p << " bpp " << bpp;
      }
    }
  }
}

TEST(DecodePng, RefusesWhatIsNotAPng) {
  std::string error;
  // Six bytes are fewer than the signature's eight, so the length test alone refuses this text.
  EXPECT_FALSE(DecodePng("GIF89a", &error).has_value());
  EXPECT_EQ(error, "not a PNG file");
}

}  // namespace
}  // namespace rvtmatch::testing
