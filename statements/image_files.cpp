#include "statements/image_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "core/bmp_reader.h"
#include "core/failure.h"
#include "core/picture_loading.h"
#include "core/picture_rows.h"
#include "core/size_text.h"
#include "statements/png_codec.h"
#include "statements/unused_color.h"

namespace tessaline {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kPngSignature &&
         std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool IsSavablePictureFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::string suffix = path.extension().string();
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (suffix != ".png" && suffix != ".bmp") return false;
  std::ifstream file(path, std::ios::binary);
  std::uint8_t head[sizeof kPngSignature] = {};
  file.read(reinterpret_cast<char*>(head), sizeof head);
  const std::span<const std::uint8_t> read(head, static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return suffix == ".png" ? LooksLikePng(read) : read.size() >= 2 && read[0] == 'B' && read[1] == 'M';
}

namespace {

// While a PNG is converted, its transparent pixels are this value, a flag
// above the colour channels that no stored colour has; the rows of a PNG
// keep it as their transparent colour.
constexpr ColorValue kTransparentFlag = 0x01000000u;

struct FlaggedPixels {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<ColorValue> pixels;  // colours, kTransparentFlag for the transparent ones
  bool anyTransparent = false;
};

// A PNG that cannot be read: too large is not broken, so that is said as a
// BMP of that size says it.
[[noreturn]] void RefusePng(std::span<const std::uint8_t> bytes) {
  if (const auto size = InspectPngSize(bytes.data(), bytes.size())) Picture::CheckSize(size->width, size->height);
  throw Failure("PNG image is not valid");
}

// RGBA bytes read as one little-endian word are the ColorValue with the
// alpha in the top byte; alpha below 128 (top bit clear) marks a
// transparent pixel. The words become the pixels in place, each
// transparent one kTransparentFlag alone; returns whether there are any.
bool FlagTransparent(std::uint32_t* words, std::size_t count) {
  ColorValue anyTransparent = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ColorValue opaque = words[i] >> 31;
    words[i] = opaque ? words[i] & kRgbMask : kTransparentFlag;
    anyTransparent |= opaque ^ 1;
  }
  return anyTransparent != 0;
}

FlaggedPixels DecodePng(std::span<const std::uint8_t> bytes) {
  auto png = DecodeRgbaPngWords(bytes.data(), bytes.size(), Picture::kMaxSide);
  if (!png) RefusePng(bytes);
  FlaggedPixels out;
  out.width = static_cast<std::int32_t>(png->width);
  out.height = static_cast<std::int32_t>(png->height);
  out.anyTransparent = FlagTransparent(png->words.data(), png->words.size());
  out.pixels = std::move(png->words);
  return out;
}

void ReplaceFlagged(std::vector<ColorValue>& pixels, ColorValue transparentColor) {
  for (ColorValue& c : pixels)
    if (c & kTransparentFlag) c = transparentColor;
}

// When every one of the 16.7 million colours is in use, nothing is left to
// mark transparency with.
constexpr char kNoColorLeft[] = "The PNG uses every colour; its transparent pixels cannot be marked";

// The colour to mark a PNG's transparent pixels with (unused_color.h).
ColorValue TransparentColorFor(const std::vector<ColorValue>& pixels, ColorValue preferred) {
  auto used = std::make_unique<UsedColors>();
  for (ColorValue c : pixels)
    if (!(c & kTransparentFlag)) used->set(c);
  if (const auto color = UnusedColor(*used, preferred)) return *color;
  throw Failure(kNoColorLeft);
}

// A PNG without interlacing, decoded a row at a time from its bytes each
// time the rows are read. Its transparent pixels are kTransparentFlag
// alone, a value no colour has.
class PngRows final : public PictureRows {
 public:
  explicit PngRows(std::unique_ptr<PngRowReader> reader)
      : PictureRows(static_cast<std::int32_t>(reader->Width()), static_cast<std::int32_t>(reader->Height()),
                    kTransparentFlag),
        reader_(std::move(reader)) {}

  const PngRowReader& Reader() const { return *reader_; }

  void ForEachRow(const RowVisitor& visit) const override {
    const auto width = static_cast<std::size_t>(Width());
    const bool read = reader_->ForEachRow([&](std::uint32_t* words) {
      FlagTransparent(words, width);
      return visit(words);
    });
    // OpenImageRows found the image data whole: what fails now is the
    // inflater's memory.
    if (!read) throw std::bad_alloc();
  }

 private:
  std::unique_ptr<PngRowReader> reader_;
};

// A picture decoded whole, for the inputs whose rows cannot be read one at
// a time.
class DecodedRows final : public PictureRows {
 public:
  explicit DecodedRows(InputImage image)
      : PictureRows(image.picture.GetWidth(), image.picture.GetHeight(), image.transparentColor),
        image_(std::move(image)),
        rows_(image_.picture, image_.transparentColor) {}

  void ForEachRow(const RowVisitor& visit) const override { rows_.ForEachRow(visit); }

 private:
  InputImage image_;
  PictureGridRows rows_;
};

// DecodeImage refuses a PNG with transparent pixels whose opaque pixels use
// every colour, which leaves no colour to mark the transparent ones with.
// Only a picture of more pixels than there are colours can do that, and
// only one whose pixels may be translucent: for those the rows are read
// once beforehand to say so before anything is written.
void CheckAColorIsLeft(const PngRows& rows) {
  const PngRowReader& reader = rows.Reader();
  if (std::uint64_t{reader.Width()} * reader.Height() <= (std::uint64_t{1} << 24) || !reader.MayBeTranslucent()) return;
  auto used = std::make_unique<UsedColors>();
  bool anyTransparent = false;
  const auto width = static_cast<std::size_t>(rows.Width());
  rows.ForEachRow([&](const ColorValue* row) {
    for (std::size_t x = 0; x < width; ++x) {
      if (row[x] == kTransparentFlag) {
        anyTransparent = true;
      } else {
        used->set(row[x]);
      }
    }
    return true;
  });
  if (anyTransparent && used->all()) throw Failure(kNoColorLeft);
}

}  // namespace

InputImage DecodeImage(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent) {
  InputImage image;
  if (!LooksLikePng(bytes)) {
    BmpImage bmp = DecodeBmp(bytes);
    image.picture.Replace(bmp.width, bmp.height, std::move(bmp.pixels));
    image.transparentColor = bmpTransparent;
    return image;
  }
  FlaggedPixels png = DecodePng(bytes);
  // A colour with a top byte matches no stored pixel: with no transparent
  // pixel in the PNG, nothing is written transparent.
  image.transparentColor = 0xFFFFFFFFu;
  if (png.anyTransparent) {
    image.transparentColor = TransparentColorFor(png.pixels, bmpTransparent);
    ReplaceFlagged(png.pixels, image.transparentColor);
  }
  image.picture.Replace(png.width, png.height, std::move(png.pixels));
  return image;
}

std::unique_ptr<PictureRows> OpenImageRows(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent) {
  if (!LooksLikePng(bytes)) {
    if (auto rows = OpenBmpRows(bytes, bmpTransparent)) return rows;
    return std::make_unique<DecodedRows>(DecodeImage(bytes, bmpTransparent));
  }
  auto reader = PngRowReader::Open(bytes.data(), bytes.size(), Picture::kMaxSide);
  if (!reader) RefusePng(bytes);
  if (reader->Interlaced()) return std::make_unique<DecodedRows>(DecodeImage(bytes, bmpTransparent));
  if (!reader->ImageDataHolds()) RefusePng(bytes);
  auto rows = std::make_unique<PngRows>(std::move(reader));
  CheckAColorIsLeft(*rows);
  return rows;
}

namespace {

// RGBA pixels made colours once, as a PNG's rows make them.
class RgbaPixelRows final : public PictureRows {
 public:
  RgbaPixelRows(std::vector<ColorValue> words, std::int32_t width, std::int32_t height)
      : PictureRows(width, height, kTransparentFlag), words_(std::move(words)) {
    FlagTransparent(words_.data(), words_.size());
  }

  void ForEachRow(const RowVisitor& visit) const override {
    const auto width = static_cast<std::size_t>(Width());
    for (std::size_t y = 0; y < static_cast<std::size_t>(Height()); ++y)
      if (!visit(&words_[y * width])) return;
  }

 private:
  std::vector<ColorValue> words_;
};

}  // namespace

std::unique_ptr<PictureRows> OpenRgbaRows(std::vector<std::uint8_t> rgba, std::int32_t width, std::int32_t height) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width < 0 || height < 0 || rgba.size() != 4 * count) throw Failure("The RGBA pixels are not width x height");
  std::vector<ColorValue> words(count);
  // The same words a PNG's rows hold: each pixel's bytes in memory order.
  std::memcpy(words.data(), rgba.data(), rgba.size());
  rgba = {};
  return std::make_unique<RgbaPixelRows>(std::move(words), width, height);
}

void LoadPictureBytes(Picture& picture, std::span<const std::uint8_t> bytes, ColorValue transparentColor) {
  try {
    if (!LooksLikePng(bytes)) {
      LoadFromMemory(picture, bytes);
      return;
    }
    FlaggedPixels png = DecodePng(bytes);
    if (png.anyTransparent) ReplaceFlagged(png.pixels, transparentColor);
    picture.Replace(png.width, png.height, std::move(png.pixels));
  } catch (const PictureTooLarge& tooLarge) {
    // The size refusal's own message is the one a size change gives; a
    // picture that is that large is told its size and the bound.
    throw Failure(PictureIsTooLargeText(tooLarge.width, tooLarge.height));
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

void LoadPictureFile(Picture& picture, const std::filesystem::path& path, ColorValue transparentColor) {
  const std::vector<std::uint8_t> bytes = ReadPictureFile(path);
  try {
    LoadPictureBytes(picture, bytes, transparentColor);
  } catch (const Failure& failure) {
    throw Failure(path.filename().string() + ": " + failure.what());
  }
}

namespace {

// A picture's rows as a picture file's RGBA: alpha 0 for the transparent
// colour, 255 for every other, made a row at a time as the encoder reads.
class PictureFileRows final : public RgbaRows {
 public:
  explicit PictureFileRows(const PictureRows& rows)
      : rows_(rows), row_(std::size_t{4} * static_cast<std::size_t>(rows.Width())) {}

  void ForEachRow(const std::function<bool(const unsigned char* rgba)>& row) const override {
    const auto width = static_cast<std::size_t>(rows_.Width());
    const ColorValue transparent = rows_.TransparentColor();
    rows_.ForEachRow([&](const ColorValue* pixels) {
      unsigned char* out = row_.data();
      for (std::size_t x = 0; x < width; ++x, out += 4) {
        const ColorValue c = pixels[x];
        out[0] = RedOf(c);
        out[1] = GreenOf(c);
        out[2] = BlueOf(c);
        out[3] = c == transparent ? 0 : 255;
      }
      return row(row_.data());
    });
  }

 private:
  const PictureRows& rows_;
  mutable std::vector<unsigned char> row_;
};

}  // namespace

EncodedPng EncodePngFile(const Picture& picture, ColorValue transparentColor) {
  if (picture.IsEmpty()) throw Failure("The picture is empty");
  // The encoder's failure is a Failure with its own message.
  const PictureGridRows rows(picture, transparentColor);
  return EncodeRgbaPng(PictureFileRows(rows), static_cast<unsigned>(picture.GetWidth()),
                       static_cast<unsigned>(picture.GetHeight()));
}

std::vector<std::uint8_t> EncodePng(const Picture& picture, ColorValue transparentColor) {
  const EncodedPng png = EncodePngFile(picture, transparentColor);
  return std::vector<std::uint8_t>(png.bytes.get(), png.bytes.get() + png.size);
}

std::vector<std::uint8_t> EncodeBmp24(const Picture& picture) {
  if (picture.IsEmpty()) throw Failure("The picture is empty");
  const auto w = static_cast<std::uint32_t>(picture.GetWidth());
  const auto h = static_cast<std::uint32_t>(picture.GetHeight());
  const std::uint32_t stride = (w * 3 + 3) & ~3u;
  const std::uint32_t dataSize = stride * h;
  std::vector<std::uint8_t> out;
  out.reserve(54 + dataSize);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, 54 + dataSize);  // file size
  PutLe32(out, 0);              // reserved
  PutLe32(out, 54);             // pixel data offset
  PutLe32(out, 40);             // information header
  PutLe32(out, w);
  PutLe32(out, h);  // positive: bottom-up rows
  PutLe16(out, 1);  // planes
  PutLe16(out, 24);
  PutLe32(out, 0);  // no compression
  PutLe32(out, dataSize);
  PutLe32(out, 2835);  // 72 dpi
  PutLe32(out, 2835);
  PutLe32(out, 0);
  PutLe32(out, 0);
  for (std::uint32_t row = 0; row < h; ++row) {
    const ColorValue* pixel = picture.Row(static_cast<std::int32_t>(h - 1 - row));
    for (std::uint32_t x = 0; x < w; ++x) {
      out.push_back(BlueOf(pixel[x]));
      out.push_back(GreenOf(pixel[x]));
      out.push_back(RedOf(pixel[x]));
    }
    out.resize(out.size() + (stride - w * 3), 0);
  }
  return out;
}

}  // namespace tessaline
