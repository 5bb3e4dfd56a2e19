// The ICON reader, driven through the editor model, with the PNG codec
// behind it.
//
// The first input byte picks what the rest is:
// - bits 0-1 = 0: the bytes of a PNG, written into a statement as
//   hexadecimal (bit 2: lower-case digits; bit 3: each chunk's checksum put
//   right first, so that changed bytes reach the image data instead of
//   failing the checksum).
// - bits 0-1 = 1: a pasted text that begins with "ICON" or "icon" (bit 2).
// - bits 0-1 = 2 or 3: a small picture made from the rest, written by
//   WriteIconStatement and read back: the same size and pixels, the
//   transparent ones in the reading editor's transparent colour.
//
// For a pasted statement: a read succeeds exactly when the codec on its own
// decodes the PNG less its colour profiles (which the reader skips); a read
// that fails changes nothing; one that succeeds gives the Picture the PNG's
// size and the pixels of that decode; and while reading, no single
// allocation is larger than what a picture of the size the PNG's header
// announces needs (and never one for a picture beyond the Picture's bound).

#include <sanitizer/allocator_interface.h>

#include <lodepng.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/picture.h"
#include "core/system_colors.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/watched_editor.h"
#include "statements/hex.h"
#include "statements/icon_reader.h"
#include "statements/icon_writer.h"

namespace tessaline::fuzz {
namespace {

std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargestAllocation{0};

void OnMalloc(const volatile void*, std::size_t size) {
  if (!gWatching.load(std::memory_order_relaxed)) return;
  std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
  }
}
void OnFree(const volatile void*) {}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The PNG bytes of a statement, found the plain way: the name from the
// sixth character to the first space, the spaces after it, then two digits
// a byte.
std::vector<unsigned char> PlainPngBytes(std::string_view text) {
  std::size_t p = 5;
  while (p < text.size() && text[p] != ' ') ++p;
  while (p < text.size() && text[p] == ' ') ++p;
  std::vector<unsigned char> bytes;
  for (; p < text.size() && DigitValue(text[p]) >= 0; p += 2) {
    const int low = p + 1 < text.size() ? DigitValue(text[p + 1]) : -1;
    bytes.push_back(static_cast<unsigned char>(DigitValue(text[p]) * 16 + (low < 0 ? 0 : low)));
    if (low < 0) break;
  }
  return bytes;
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The largest single allocation a read of this PNG may make: its bytes a
// few times over, and for a picture the editor can hold, its samples at up
// to 16 bits each with filter bytes, as the codec keeps them while
// decoding.
std::size_t AllocationBound(const std::vector<unsigned char>& png, std::size_t textSize) {
  std::size_t bound = (std::size_t{1} << 16) + 4 * textSize;
  if (png.size() >= 24) {
    const std::uint64_t w = BigEndian32(png.data() + 16);
    const std::uint64_t h = BigEndian32(png.data() + 20);
    if (w <= Picture::kMaxSide && h <= Picture::kMaxSide) bound += 2 * (8 * w + 16) * (h + 8);
  }
  return bound;
}

// Puts every chunk's CRC right, as far as the chunks are whole.
void FixChecksums(std::vector<unsigned char>& png) {
  if (png.size() < 8) return;
  unsigned char* chunk = png.data() + 8;
  unsigned char* const end = png.data() + png.size();
  while (end - chunk >= 12) {
    const std::uint32_t length = BigEndian32(chunk);
    if (length > static_cast<std::size_t>(end - chunk) - 12) break;
    lodepng_chunk_generate_crc(chunk);
    chunk += 12 + length;
  }
}

// The PNG without its colour profile chunks, walked by the chunks' lengths
// as far as they are whole; the rest is kept as it is. The first chunk
// stays whatever it is: a PNG that does not begin with its header is no
// PNG, with or without profiles.
std::vector<unsigned char> WithoutProfiles(const std::vector<unsigned char>& png) {
  if (png.size() < 8) return png;
  std::vector<unsigned char> out(png.begin(), png.begin() + 8);
  std::size_t at = 8;
  while (png.size() - at >= 12) {
    const std::size_t length = BigEndian32(png.data() + at);
    if (length > png.size() - at - 12) break;
    if (at == 8 || std::memcmp(png.data() + at + 4, "iCCP", 4) != 0)
      out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                 png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
    at += 12 + length;
  }
  out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
  return out;
}

std::string Statement(std::string_view head, const std::vector<unsigned char>& png, bool lowerCase) {
  std::string text(head);
  for (const unsigned char b : png) text.append(kHexPairs[b].data(), 2);
  if (lowerCase)
    for (std::size_t i = head.size(); i < text.size(); ++i) text[i] = static_cast<char>(std::tolower(text[i]));
  text += ';';
  return text;
}

// The PNG decoded by the codec directly, to 8-bit RGBA, without its text
// chunks (which the reader does not ask for either). Only for a size the
// editor can hold: a larger one counts as refused, as the reader refuses it.
struct DirectDecode {
  explicit DirectDecode(const std::vector<unsigned char>& png) {
    if (png.size() >= 24 && (BigEndian32(png.data() + 16) > Picture::kMaxSide ||
                             BigEndian32(png.data() + 20) > Picture::kMaxSide))
      return;
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.decoder.read_text_chunks = 0;
    error = lodepng_decode(&rgba, &width, &height, &state, png.data(), png.size());
    lodepng_state_cleanup(&state);
  }
  ~DirectDecode() { std::free(rgba); }
  DirectDecode(const DirectDecode&) = delete;
  DirectDecode& operator=(const DirectDecode&) = delete;

  unsigned error = 1;
  unsigned char* rgba = nullptr;
  unsigned width = 0;
  unsigned height = 0;
};

void ReadPastedStatement(std::string_view text) {
  WatchedEditor editor;
  const PictureCopy start = PictureCopy::Of(editor.GetPicture());
  const std::vector<unsigned char> png = PlainPngBytes(text);

  gLargestAllocation = 0;
  gWatching = true;
  const bool read = ReadIconStatement(text, editor).pictureRead;
  gWatching = false;
  FUZZ_CHECK(gLargestAllocation.load() <= AllocationBound(png, text.size()));
  FUZZ_CHECK(!editor.Importing());

  // The codec on its own, with the reader's settings, on the PNG without
  // its profiles: the same outcome.
  const DirectDecode direct(WithoutProfiles(png));
  if (!read) {
    FUZZ_CHECK(editor.WidthText() == "10" && editor.HeightText() == "10");
    FUZZ_CHECK(editor.sizeChanges == 0 && editor.importStarts == 0);
    FUZZ_CHECK(start.SameAs(editor.GetPicture()));
    FUZZ_CHECK(direct.error != 0);
    return;
  }
  FUZZ_CHECK(direct.error == 0);
  const unsigned w = direct.width;
  const unsigned h = direct.height;
  FUZZ_CHECK(w >= 1 && h >= 1 && w <= Picture::kMaxSide && h <= Picture::kMaxSide);
  FUZZ_CHECK(editor.WidthText() == std::to_string(w) && editor.HeightText() == std::to_string(h));
  FUZZ_CHECK(editor.importStarts == 1);
  const Picture& picture = editor.GetPicture();
  FUZZ_CHECK(picture.GetWidth() == static_cast<std::int32_t>(w));
  FUZZ_CHECK(picture.GetHeight() == static_cast<std::int32_t>(h));
  const unsigned char* px = direct.rgba;
  for (const ColorValue c : picture.Pixels()) {
    const ColorValue v = ColorValue{px[0]} | ColorValue{px[1]} << 8 | ColorValue{px[2]} << 16 |
                         ColorValue{px[3]} << 24;
    FUZZ_CHECK(c == (v == 0xFF000000u ? TransparentMarker : ResolveColor(v)));
    px += 4;
  }
}

void WriteAndReadBack(unsigned options, InputBytes& in) {
  const std::int32_t width = 1 + in.Byte() % 16;
  const std::int32_t height = 1 + in.Byte() % 16;
  Picture picture;
  picture.SetWidth(width);
  picture.SetHeight(height);
  const bool fewColours = options & 4;  // a palette's worth, so the codec may pick a palette
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const ColorValue c = fewColours ? (in.Byte() % 5) * 0x3F3F3Fu : RgbToColor(in.Byte(), in.Byte(), in.Byte());
      picture.SetPixel(x, y, c);
    }
  }
  const ColorValue transparent =
      options & 8 ? picture.Pixels()[in.Byte() % picture.Pixels().size()] : TransparentMarker;
  const std::string text = WriteIconStatement(picture, transparent);

  // Read with the same transparent swatch (bit 4), the picture comes back
  // as it was; with the start colour, its transparent pixels as the marker.
  WatchedEditor editor;
  const ColorValue readTransparent = options & 16 ? transparent : TransparentMarker;
  editor.SetTransparentColor(readTransparent);
  FUZZ_CHECK(ReadIconStatement(text, editor).pictureRead);
  const Picture& read = editor.GetPicture();
  FUZZ_CHECK(read.GetWidth() == width && read.GetHeight() == height);
  for (std::size_t i = 0; i < picture.Pixels().size(); ++i) {
    const ColorValue c = picture.Pixels()[i];
    FUZZ_CHECK(read.Pixels()[i] == (c == transparent ? readTransparent : c));
  }
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(tessaline::fuzz::OnMalloc, tessaline::fuzz::OnFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::fuzz;
  InputBytes in(data, size);
  const unsigned options = in.Byte();
  switch (options & 3) {
    case 0: {
      const auto rest = in.Rest();
      std::vector<unsigned char> png(rest.begin(), rest.end());
      if (options & 8) FixChecksums(png);
      ReadPastedStatement(Statement("ICON name ", png, options & 4));
      break;
    }
    case 1:
      ReadPastedStatement(std::string(options & 4 ? "icon" : "ICON") + std::string(in.RestAsText()));
      break;
    default:
      WriteAndReadBack(options, in);
      break;
  }
  return 0;
}
