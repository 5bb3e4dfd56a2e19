#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/failure.h"
#include "statements/editor_model.h"
#include "statements/hex.h"
#include "statements/icon_reader.h"
#include "statements/icon_writer.h"
#include "statements/png_codec.h"
#include "tests/statements/editor_test_support.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/peak_memory.h"

namespace tessaline {
namespace {

using testing_support::RandomPicture;
using testing_support::WatchedEditor;
using Bytes = std::vector<unsigned char>;
using Rgba = std::array<unsigned char, 4>;

std::string Hex(const Bytes& bytes) {
  std::string text;
  for (const unsigned char b : bytes) text.append(kHexPairs[b].data(), 2);
  return text;
}

std::string Statement(const Bytes& png) { return std::string(kIconHead) + Hex(png) + ";"; }

// The RGBA samples of the PNG inside a written statement.
Bytes SamplesOf(const std::string& statement) {
  EXPECT_EQ(statement.substr(0, kIconHead.size()), kIconHead);
  EXPECT_EQ(statement.back(), ';');
  const Bytes png = HexPairsToBytes(
      std::string_view(statement).substr(kIconHead.size(), statement.size() - kIconHead.size() - 1));
  const auto image = DecodeRgbaPng(png.data(), png.size(), Picture::kMaxSide);
  if (!image) return {};
  return Bytes(image->rgba.get(), image->rgba.get() + image->width * image->height * 4);
}

Bytes Encode(const Bytes& rgba, unsigned w, unsigned h) {
  const EncodedPng png = EncodeRgbaPng(rgba.data(), w, h);
  return Bytes(png.bytes.get(), png.bytes.get() + png.size);
}

Picture OnePixel(ColorValue c) {
  Picture p;
  p.SetWidth(1);
  p.SetHeight(1);
  p.SetPixel(0, 0, c);
  return p;
}

// A PNG built by hand around the given header fields and image data, each
// chunk with a correct checksum, for the cases the encoder never makes.
Bytes HandMadePng(std::uint32_t w, std::uint32_t h, const Bytes& imageData) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto put32 = [&png](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<unsigned char>(v >> shift));
  };
  auto chunk = [&](const char* type, const Bytes& data) {
    put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(lodepng_crc32(png.data() + start, png.size() - start));
  };
  Bytes header;
  for (const std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<unsigned char>(v >> shift));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
  chunk("IHDR", header);
  chunk("IDAT", imageData);
  chunk("IEND", {});
  return png;
}

TEST(WriteIconStatement, PixelSamples) {
  struct Case {
    ColorValue pixel;
    ColorValue transparent;
    Rgba samples;
  };
  const Case cases[] = {
      {0x123456, TransparentMarker, {0x56, 0x34, 0x12, 0x00}},
      {kBlack, TransparentMarker, {0x00, 0x00, 0x00, 0x00}},
      {TransparentMarker, TransparentMarker, {0x00, 0x00, 0x00, 0xFF}},
      {kWhite, TransparentMarker, {0xFF, 0xFF, 0xFF, 0x00}},  // white is not transparent
      // A recoloured transparent swatch: its colour is the transparent one
      // now, and the marker an ordinary colour.
      {0x00FF00, 0x00FF00, {0x00, 0x00, 0x00, 0xFF}},
      {TransparentMarker, 0x00FF00, {0xFE, 0xFF, 0xFF, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " / " << c.transparent);
    EXPECT_EQ(SamplesOf(WriteIconStatement(OnePixel(c.pixel), c.transparent)),
              Bytes(c.samples.begin(), c.samples.end()));
  }
}

TEST(WriteIconStatement, OneLineOfUpperCaseDigitsBetweenHeadAndTail) {
  Picture p;
  p.SetWidth(2);
  p.SetHeight(1);
  p.SetPixel(0, 0, 0x123456);
  p.SetPixel(1, 0, TransparentMarker);
  const std::string text = WriteIconStatement(p, TransparentMarker);
  const std::string head = "ICON name 89504E470D0A1A0A0000000D494844520000000200000001";
  const std::string tail = "0000000049454E44AE426082;";
  ASSERT_GT(text.size(), head.size() + tail.size());
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  const std::string body = text.substr(kIconHead.size(), text.size() - kIconHead.size() - 1);
  EXPECT_EQ(body.size() % 2, 0u);
  EXPECT_EQ(body.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// A PNG cannot have a width or height of 0: such a picture gets the head
// alone, not a failure.
TEST(WriteIconStatement, PictureWithoutPixelsGivesTheHeadAlone) {
  Picture noWidth;
  noWidth.SetHeight(10);
  Picture noHeight;
  noHeight.SetWidth(10);
  EXPECT_EQ(WriteIconStatement(noWidth, TransparentMarker), "ICON name ;");
  EXPECT_EQ(WriteIconStatement(noHeight, TransparentMarker), "ICON name ;");
  EXPECT_EQ(WriteIconStatement(Picture(), TransparentMarker), "ICON name ;");
}

// Memory runs out while the encoder encodes: the encoder reports it, and
// the writer hands back no statement, neither one with a cut PNG nor the
// head alone. The process may map only a little more than it holds, less
// than the encoder needs for a 2048 x 2048 picture of noise, whose PNG is
// as large as its samples: the encoder gets half of that, and fails after
// it has written the start of the PNG; the writer gets enough for its copy
// of the pixels as the encoder's input, and the encoder too little for
// the PNG.
TEST(WriteIconStatement, ReportsTheEncoderRunningOutOfMemory) {
  if (!test::kAddressSpaceLimitsWork) GTEST_SKIP() << "the address sanitizer takes over allocation failures";
  constexpr int kSide = 2048;
  constexpr std::size_t kMegabyte = std::size_t{1} << 20;
  constexpr std::size_t kSamples = std::size_t{kSide} * kSide * 4;
  Bytes rgba(kSamples);
  std::uint32_t noise = 1;
  for (unsigned char& b : rgba) {
    noise = noise * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(noise >> 24);
  }
  std::string encoderFailure;
  std::size_t encoded = 0;
  bool limited = false;
  {
    const test::AddressSpaceLimit limit(kSamples / 2);
    limited = limit.Active();
    try {
      encoded = EncodeRgbaPng(rgba.data(), kSide, kSide).size;
    } catch (const Failure& f) {
      encoderFailure = f.what();
    }
  }
  ASSERT_TRUE(limited) << "the address space could not be limited";
  EXPECT_EQ(encoderFailure, "The PNG encoder failed") << "handed back " << encoded << " bytes";

  const Picture picture = RandomPicture(kSide, kSide, 11, TransparentMarker, 9);
  rgba = Bytes();
  std::string writerFailure;
  std::string statement;
  {
    const test::AddressSpaceLimit limit(kSamples + kMegabyte);
    limited = limit.Active();
    try {
      statement = WriteIconStatement(picture, TransparentMarker);
    } catch (const Failure& f) {
      writerFailure = f.what();
    }
  }
  ASSERT_TRUE(limited) << "the address space could not be limited";
  EXPECT_EQ(writerFailure, "The ICON statement could not be made");
  EXPECT_EQ(statement, "");
}

// The encoder is free to pick a smaller colour type, but the PNG must give
// back every sample, in particular the colours of pixels whose alpha is 0,
// which is every ordinary pixel of the statement.
TEST(EncodeRgbaPng, DecodesBackToEverySample) {
  struct Case {
    const char* name;
    std::vector<Rgba> pixels;
  };
  std::vector<Case> cases = {
      {"one colour, alpha 0", {{10, 20, 30, 0}, {10, 20, 30, 0}, {10, 20, 30, 0}, {10, 20, 30, 0}}},
      {"colours at alpha 0 and opaque black",
       {{10, 20, 30, 0}, {0, 0, 0, 255}, {10, 20, 30, 0}, {0, 0, 0, 255}}},
      {"black at alpha 0 and opaque black", {{0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"several colours at alpha 0", {{1, 2, 3, 0}, {4, 5, 6, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}}},
      {"greys at alpha 0", {{7, 7, 7, 0}, {200, 200, 200, 0}, {0, 0, 0, 255}, {255, 255, 255, 0}}},
      {"opaque black only", {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}},
      {"other alphas", {{9, 8, 7, 128}, {9, 8, 7, 0}, {9, 8, 7, 255}, {1, 1, 1, 1}}},
  };
  // Palette-sized and beyond: 16, 256 and 300 colours at alpha 0 with
  // opaque black between them.
  for (const int colours : {16, 256, 300}) {
    Case c{"many colours", {}};
    for (int i = 0; i < 400; ++i) {
      const int k = i % colours;
      c.pixels.push_back(i % 7 == 0 ? Rgba{0, 0, 0, 255}
                                    : Rgba{static_cast<unsigned char>(k), static_cast<unsigned char>(k * 3),
                                           static_cast<unsigned char>(k >> 8), 0});
    }
    cases.push_back(c);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes rgba;
    for (const Rgba& px : c.pixels) rgba.insert(rgba.end(), px.begin(), px.end());
    const auto w = static_cast<unsigned>(c.pixels.size() / 4);
    const Bytes png = Encode(rgba, w, 4);
    const auto image = DecodeRgbaPng(png.data(), png.size(), Picture::kMaxSide);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, w);
    ASSERT_EQ(image->height, 4u);
    EXPECT_EQ(Bytes(image->rgba.get(), image->rgba.get() + rgba.size()), rgba);
  }
}

// Every statement the writer makes reads back to the same picture, its
// transparent pixels in the reading editor's transparent colour: the marker
// in a fresh editor, and the writer's own colour when the swatch still has
// it, so that the picture comes back exactly.
TEST(ReadIconStatement, ReadsBackWhatTheWriterWrote) {
  struct Case {
    int w, h;
    ColorValue transparent;
    int transparentEvery;
  };
  const Case cases[] = {
      {1, 1, TransparentMarker, 0}, {2, 1, TransparentMarker, 2}, {10, 10, TransparentMarker, 3},
      {37, 11, TransparentMarker, 5}, {64, 48, 0x00FF00, 4}, {5, 3, kBlack, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const Picture original = RandomPicture(c.w, c.h, static_cast<std::uint32_t>(c.w + 7 * c.h),
                                           c.transparent, c.transparentEvery);
    for (const ColorValue readTransparent : {TransparentMarker, c.transparent}) {
      EditorModel editor;
      editor.SetTransparentColor(readTransparent);
      ASSERT_TRUE(ReadIconStatement(WriteIconStatement(original, c.transparent), editor).pictureRead);
      EXPECT_EQ(editor.WidthText(), std::to_string(c.w));
      EXPECT_EQ(editor.HeightText(), std::to_string(c.h));
      const Picture& read = editor.GetPicture();
      ASSERT_EQ(read.GetWidth(), c.w);
      ASSERT_EQ(read.GetHeight(), c.h);
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const ColorValue was = original.GetPixel(x, y);
          ASSERT_EQ(read.GetPixel(x, y), was == c.transparent ? readTransparent : was) << x << ", " << y;
        }
      }
    }
  }
}

TEST(ReadIconStatement, PixelValues) {
  struct Case {
    Rgba samples;
    ColorValue pixel;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0xFF}, TransparentMarker},
      {{0x00, 0x00, 0x00, 0x00}, kBlack},
      {{0x56, 0x34, 0x12, 0x00}, 0x123456},
      {{0xFE, 0xFF, 0xFF, 0x00}, TransparentMarker},  // the marker written as a plain colour
  };
  for (const auto& c : cases) {
    EditorModel editor;
    ASSERT_TRUE(ReadIconStatement(Statement(Encode(Bytes(c.samples.begin(), c.samples.end()), 1, 1)), editor).pictureRead);
    EXPECT_EQ(editor.GetPicture().GetPixel(0, 0), c.pixel);
  }
}

TEST(ReadIconStatement, BoxesAlreadyAtTheSizeRunNoSizeChange) {
  const std::string statement = WriteIconStatement(RandomPicture(2, 1, 5, TransparentMarker, 0), TransparentMarker);

  WatchedEditor resized;  // from 10 x 10: both boxes change, no size change at the end
  ASSERT_TRUE(ReadIconStatement(statement, resized).pictureRead);
  EXPECT_EQ(resized.sizeChanges, 2);

  WatchedEditor sameSize;
  sameSize.SetWidthText("2");
  sameSize.SetHeightText("1");
  sameSize.sizeChanges = 0;
  sameSize.pixelWrites = 0;
  ASSERT_TRUE(ReadIconStatement(statement, sameSize).pictureRead);
  EXPECT_EQ(sameSize.sizeChanges, 0);
  EXPECT_EQ(sameSize.pixelWrites, 2);
  EXPECT_EQ(sameSize.writesOutsideImport, 0);
  EXPECT_FALSE(sameSize.Importing());
}

TEST(ReadIconStatement, ClearsImportingWhenAPixelWriteFails) {
  WatchedEditor editor;
  editor.throwAtWrite = 1;
  EXPECT_THROW(ReadIconStatement(WriteIconStatement(OnePixel(kBlack), TransparentMarker), editor),
               std::runtime_error);
  EXPECT_FALSE(editor.Importing());
}

TEST(HexPairsToBytes, TwoDigitsAByte) {
  const std::pair<std::string_view, Bytes> cases[] = {
      {"", {}},
      {"00", {0x00}},
      {"aB", {0xAB}},
      {"0fF0", {0x0F, 0xF0}},
      {"89504E47", {0x89, 0x50, 0x4E, 0x47}},
      {"A", {0xA0}},  // a lone last digit is the high half
      {"123", {0x12, 0x30}},
      {"0123456", {0x01, 0x23, 0x45, 0x60}},
      {"0123456789abcdefAB", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB}},
      {"0123456789ABCDEF1", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10}},
      {"01234567x9FfeE00", {0x01, 0x23, 0x45, 0x67, 0x09, 0xFF, 0xEE, 0x00}},  // a non-digit counts as 0
  };
  for (const auto& [digits, bytes] : cases) EXPECT_EQ(HexPairsToBytes(digits), bytes) << digits;
}

// A PNG announcing a side longer than the Picture allows is refused from its
// header alone: nothing changes, and nothing of that size is allocated.
TEST(ReadIconStatement, RefusesPicturesBeyondTheBound) {
  const Bytes someData = {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
      {Picture::kMaxSide + 1, 1}, {1, Picture::kMaxSide + 1}, {0x7FFFFFFF, 0x7FFFFFFF}, {100000, 100000}};
  for (const auto& [w, h] : sizes) {
    WatchedEditor editor;
    EXPECT_FALSE(ReadIconStatement(Statement(HandMadePng(w, h, someData)), editor).pictureRead) << w << " x " << h;
    EXPECT_EQ(editor.WidthText(), "10");
    EXPECT_EQ(editor.HeightText(), "10");
    EXPECT_EQ(editor.sizeChanges, 0);
  }

  // A good PNG one pixel beyond the bound is refused as well, before the
  // boxes see its size.
  const Bytes tooWide(static_cast<std::size_t>(Picture::kMaxSide + 1) * 4, 0);
  WatchedEditor refused;
  const ReadReport report = ReadIconStatement(Statement(Encode(tooWide, Picture::kMaxSide + 1, 1)), refused);
  EXPECT_FALSE(report.pictureRead);
  EXPECT_EQ(report.problem, "The picture would be 8193 x 1 pixels; the largest is 8192 x 8192");
  EXPECT_EQ(refused.WidthText(), "10");
  EXPECT_EQ(refused.sizeChanges, 0);

  // The bound itself is fine.
  const Bytes wide(static_cast<std::size_t>(Picture::kMaxSide) * 4, 0);
  EditorModel editor;
  ASSERT_TRUE(ReadIconStatement(Statement(Encode(wide, Picture::kMaxSide, 1)), editor).pictureRead);
  EXPECT_EQ(editor.WidthText(), std::to_string(Picture::kMaxSide));
  EXPECT_EQ(editor.GetPicture().GetWidth(), Picture::kMaxSide);
}

using test::PeakResidentKilobytes;

// Image data that inflates far beyond what its picture needs: a 1 x 1 PNG
// whose data is a 1.6 MB deflate stream of a quarter gigabyte of zeros. The
// codec alone would inflate all of it before noticing; the reader stops it
// at the few bytes a 1 x 1 picture needs.
TEST(ReadIconStatement, RefusesImageDataThatInflatesBeyondThePicture) {
  struct BitWriter {
    Bytes out = {0x78, 0x01};  // zlib header
    unsigned pending = 0;
    int count = 0;
    void Bit(unsigned b) {
      pending |= (b & 1u) << count;
      if (++count == 8) {
        out.push_back(static_cast<unsigned char>(pending));
        pending = 0;
        count = 0;
      }
    }
    void Code(unsigned code, int length) {  // Huffman codes go high bit first
      for (int i = length - 1; i >= 0; --i) Bit(code >> i);
    }
  } bits;
  bits.Bit(1);  // the last block,
  bits.Bit(1);  // with the fixed codes
  bits.Bit(0);
  bits.Code(0x30, 8);                             // a literal 0
  for (int i = 0; i < 1000000; ++i) {
    bits.Code(0xC5, 8);  // copy 258 bytes ...
    bits.Code(0, 5);     // ... from 1 back
  }
  bits.Code(0, 7);  // end of block
  bits.Code(0, 8);
  bits.out.insert(bits.out.end(), {0, 0, 0, 0});  // checksum, never reached

  const std::string statement = Statement(HandMadePng(1, 1, bits.out));
  const long before = PeakResidentKilobytes();
  EditorModel editor;
  EXPECT_FALSE(ReadIconStatement(statement, editor).pictureRead);
  EXPECT_LT(PeakResidentKilobytes() - before, 64 * 1024) << "kilobytes more at the peak";
  EXPECT_EQ(editor.WidthText(), "10");
}

// A damaged statement never crashes the reader nor leaves Importing set:
// every digit replaced in turn, and every shortened copy.
TEST(ReadIconStatement, SurvivesDamagedStatements) {
  const std::string good = WriteIconStatement(RandomPicture(3, 2, 7, TransparentMarker, 2), TransparentMarker);
  const std::size_t runEnd = good.size() - 1;
  for (std::size_t i = kIconHead.size(); i < runEnd; ++i) {
    std::string damaged = good;
    damaged[i] = damaged[i] == '0' ? '7' : '0';
    EditorModel editor;
    ReadIconStatement(damaged, editor);  // a flipped bit in a data byte may still decode
    ASSERT_FALSE(editor.Importing());
  }
  for (std::size_t length = 0; length < runEnd; ++length) {
    WatchedEditor editor;
    EXPECT_FALSE(ReadIconStatement(good.substr(0, length), editor).pictureRead) << length;
    EXPECT_EQ(editor.sizeChanges, 0);
  }
  EditorModel editor;
  EXPECT_TRUE(ReadIconStatement(good.substr(0, runEnd), editor).pictureRead);  // no ";" needed
}

}  // namespace
}  // namespace tessaline
