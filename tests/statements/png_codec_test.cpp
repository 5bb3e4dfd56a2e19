// The PNG decoder widens the common 8-bit modes itself; whatever path a
// PNG takes, the RGBA samples must be exactly the codec's own.

#include "statements/png_codec.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tessaline {
namespace {

struct Mode {
  std::string name;
  LodePNGColorType type;
  unsigned depth;
  bool key = false;          // a tRNS colour key (grey and RGB)
  unsigned paletteSize = 0;  // for palette images
};

// Encodes w x h raw samples in exactly `mode`, without the codec's choice.
std::vector<unsigned char> Encode(const Mode& mode, unsigned w, unsigned h,
                                  const std::vector<unsigned char>& raw) {
  LodePNGState state;
  lodepng_state_init(&state);
  state.encoder.auto_convert = 0;
  for (LodePNGColorMode* m : {&state.info_raw, &state.info_png.color}) {
    m->colortype = mode.type;
    m->bitdepth = mode.depth;
    m->key_defined = mode.key;
    m->key_r = m->key_g = m->key_b = 7;
    for (unsigned i = 0; i < mode.paletteSize; ++i) {
      const unsigned char rgba[4] = {static_cast<unsigned char>(i * 3), static_cast<unsigned char>(255 - i),
                                     static_cast<unsigned char>(i * 7), static_cast<unsigned char>(i % 3 ? 255 : i)};
      lodepng_palette_add(m, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
  }
  unsigned char* out = nullptr;
  std::size_t size = 0;
  const unsigned error = lodepng_encode(&out, &size, raw.data(), w, h, &state);
  lodepng_state_cleanup(&state);
  EXPECT_EQ(error, 0u) << mode.name << ": " << lodepng_error_text(error);
  std::vector<unsigned char> png(out, out + size);
  std::free(out);
  return png;
}

TEST(DecodeRgbaPng, GivesTheCodecsOwnSamplesInEveryMode) {
  const unsigned w = 13, h = 5;
  const Mode modes[] = {
      {"rgb8", LCT_RGB, 8},          {"rgb8 keyed", LCT_RGB, 8, true},
      {"grey8", LCT_GREY, 8},        {"grey8 keyed", LCT_GREY, 8, true},
      {"rgba8", LCT_RGBA, 8},        {"palette8", LCT_PALETTE, 8, false, 200},
      {"palette4", LCT_PALETTE, 4, false, 16}, {"palette2", LCT_PALETTE, 2, false, 4},
      {"palette1", LCT_PALETTE, 1, false, 2},  {"palette4 short", LCT_PALETTE, 4, false, 9},
      {"grey1", LCT_GREY, 1},
      {"grey-alpha8", LCT_GREY_ALPHA, 8},      {"rgba16", LCT_RGBA, 16},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    LodePNGColorMode m;
    lodepng_color_mode_init(&m);
    m.colortype = mode.type;
    m.bitdepth = mode.depth;
    std::vector<unsigned char> raw(lodepng_get_raw_size(w, h, &m));
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>((i * 37 + i / 5) % 251);
    if (mode.type == LCT_PALETTE && mode.depth == 8)
      for (auto& b : raw) b %= mode.paletteSize;
    if (mode.key) raw[0] = raw[1] = raw[2] = 7;  // some pixels match the key
    const std::vector<unsigned char> png = Encode(mode, w, h, raw);

    unsigned char* expected = nullptr;
    unsigned ew = 0, eh = 0;
    ASSERT_EQ(lodepng_decode32(&expected, &ew, &eh, png.data(), png.size()), 0u);
    const auto ours = DecodeRgbaPng(png.data(), png.size(), 8192);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->width, w);
    EXPECT_EQ(ours->height, h);
    EXPECT_EQ(std::memcmp(ours->rgba.get(), expected, w * h * 4), 0);
    std::free(expected);
  }
}

// The PNG with `chunks` (whole chunks, one after another) after its header.
std::vector<unsigned char> WithChunksAfterHeader(const std::vector<unsigned char>& png,
                                                 const std::vector<unsigned char>& chunks) {
  constexpr std::size_t kThroughHeader = 8 + 25;  // signature and IHDR
  std::vector<unsigned char> result(png.size() + chunks.size());
  std::memcpy(result.data(), png.data(), kThroughHeader);
  if (!chunks.empty()) std::memcpy(result.data() + kThroughHeader, chunks.data(), chunks.size());
  std::memcpy(result.data() + kThroughHeader + chunks.size(), png.data() + kThroughHeader, png.size() - kThroughHeader);
  return result;
}

// Appends a chunk of the given type and data, with its checksum.
void AddChunk(std::vector<unsigned char>& chunks, const char* type, const std::vector<unsigned char>& data) {
  unsigned char* out = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(lodepng_chunk_create(&out, &size, static_cast<unsigned>(data.size()), type, data.data()), 0u);
  chunks.insert(chunks.end(), out, out + size);
  std::free(out);
}

// A colour profile chunk's data: its name, the compression method, and the
// profile of `profileBytes` bytes, compressed.
std::vector<unsigned char> ProfileData(std::size_t profileBytes) {
  const std::vector<unsigned char> profile(profileBytes, 0x42);
  unsigned char* compressed = nullptr;
  std::size_t compressedSize = 0;
  LodePNGCompressSettings settings;
  lodepng_compress_settings_init(&settings);
  EXPECT_EQ(lodepng_zlib_compress(&compressed, &compressedSize, profile.data(), profile.size(), &settings), 0u);
  constexpr unsigned char kHead[] = {'I', 'C', 'C', 0, 0};  // name, its end, compression method 0
  std::vector<unsigned char> data(sizeof kHead + compressedSize);
  std::memcpy(data.data(), kHead, sizeof kHead);
  std::memcpy(data.data() + sizeof kHead, compressed, compressedSize);
  std::free(compressed);
  return data;
}

// The PNG with `count` colour profile chunks after its header, each
// inflating to `profileBytes` bytes.
std::vector<unsigned char> WithProfiles(const std::vector<unsigned char>& png, int count, std::size_t profileBytes) {
  const std::vector<unsigned char> data = ProfileData(profileBytes);
  std::vector<unsigned char> chunks;
  for (int i = 0; i < count; ++i) AddChunk(chunks, "iCCP", data);
  return WithChunksAfterHeader(png, chunks);
}

// Colour profiles play no part: a PNG carrying them, even more and larger
// ones than the codec takes on its own (one of 17 MB; several, where the
// format allows one), decodes to the same samples as without them.
TEST(DecodeRgbaPng, IgnoresColourProfiles) {
  const Mode rgba{"rgba8", LCT_RGBA, 8};
  std::vector<unsigned char> raw(7 * 3 * 4);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i * 11);
  const std::vector<unsigned char> plain = Encode(rgba, 7, 3, raw);

  struct Case {
    int count;
    std::size_t profileBytes;
  };
  for (const Case c : {Case{1, 3000}, Case{5, 3000}, Case{1, std::size_t{17} << 20}}) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.profileBytes);
    const std::vector<unsigned char> png = WithProfiles(plain, c.count, c.profileBytes);
    const auto ours = DecodeRgbaPng(png.data(), png.size(), 8192);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->width, 7u);
    EXPECT_EQ(std::memcmp(ours->rgba.get(), raw.data(), raw.size()), 0);
  }
  // Damage behind the profile is still found.
  std::vector<unsigned char> damaged = WithProfiles(plain, 2, 100);
  damaged[damaged.size() - 20] ^= 0xFF;
  EXPECT_FALSE(DecodeRgbaPng(damaged.data(), damaged.size(), 8192).has_value());
}

// A profile decides nothing: a PNG with one is read exactly when the same
// PNG without it is, whatever its other chunks hold, and a damaged profile
// does not stop a PNG that is whole otherwise.
TEST(DecodeRgbaPng, ReadsAPngWithAProfileAsWithoutIt) {
  const Mode rgba{"rgba8", LCT_RGBA, 8};
  std::vector<unsigned char> raw(5 * 4 * 4);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i * 13);
  const std::vector<unsigned char> plain = Encode(rgba, 5, 4, raw);

  std::vector<unsigned char> damagedProfile = ProfileData(300);
  damagedProfile.back() ^= 0xFF;  // the compressed profile's own checksum
  struct Case {
    const char* name;
    const char* type;  // a chunk beside the profile, if any
    std::vector<unsigned char> data;
    bool read;
  };
  const Case cases[] = {
      {"good profile alone", nullptr, {}, true},
      {"text beside it", "tEXt", {'k', 0, 'v'}, true},
      {"physical size of the wrong length", "pHYs", {0, 0, 1}, false},
      {"background of the wrong length", "bKGD", {0}, false},
  };
  for (const Case& c : cases) {
    for (const bool damaged : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (damaged ? ", damaged profile" : ""));
      std::vector<unsigned char> others;
      if (c.type != nullptr) AddChunk(others, c.type, c.data);
      std::vector<unsigned char> chunks;
      AddChunk(chunks, "iCCP", damaged ? damagedProfile : ProfileData(300));
      chunks.insert(chunks.end(), others.begin(), others.end());

      const std::vector<unsigned char> without = WithChunksAfterHeader(plain, others);
      const std::vector<unsigned char> with = WithChunksAfterHeader(plain, chunks);
      EXPECT_EQ(DecodeRgbaPng(without.data(), without.size(), 8192).has_value(), c.read);
      const auto ours = DecodeRgbaPng(with.data(), with.size(), 8192);
      ASSERT_EQ(ours.has_value(), c.read);
      if (ours) {
        EXPECT_EQ(std::memcmp(ours->rgba.get(), raw.data(), raw.size()), 0);
      }
    }
  }
}

}  // namespace
}  // namespace tessaline
