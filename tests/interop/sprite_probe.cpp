// The sprite file's reader and writer, for tests that check them against
// other programs' readers and writers (web/tests/interop.test.mjs).
//
//   sprite_probe write DIR   writes a set of sprite files made with
//                            WriteAseFile into DIR, NAME.aseprite each, and
//                            beside each NAME.json: what the sprite holds.
//   sprite_probe read FILE   reads FILE with ReadAseFile and prints the
//                            same description of what it read.
//
// A description is JSON: the size, the frames (duration, and the frame's
// composed RGBA as hex, eight digits a pixel, a pixel of alpha 0 always
// 00000000), the layers (name, visible, opacity), the tags, and for each
// cel that is a link (and shows something) the frame it is linked to. `read` adds the reader's
// notes. Exit status 1 with the message on standard error when a file
// cannot be read.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/color.h"
#include "core/picture.h"
#include "core/sprite.h"
#include "statements/ase_file.h"

namespace tessaline {
namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Whether any pixel of the cel shows: one that does not is no cel in a
// file, nor linked.
bool Shows(const SpriteCel& cel, ColorValue transparent) {
  const std::span<const ColorValue> pixels = cel.picture.Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != transparent && (cel.alpha.empty() || cel.alpha[i] != 0)) return true;
  }
  return false;
}

std::string Describe(const Sprite& sprite, const std::vector<AseTag>& tags, ColorValue transparent,
                     const std::vector<std::string>* notes) {
  std::string out = "{\n  \"width\": " + std::to_string(sprite.Width()) +
                    ",\n  \"height\": " + std::to_string(sprite.Height()) + ",\n  \"layers\": [";
  for (int l = 0; l < sprite.LayerCount(); ++l) {
    const SpriteLayer& layer = sprite.Layer(l);
    out += std::string(l ? "," : "") + "\n    {\"name\": " + JsonString(layer.name) +
           ", \"visible\": " + (layer.visible ? "true" : "false") +
           ", \"opacity\": " + std::to_string(layer.opacity) + "}";
  }
  out += "\n  ],\n  \"frames\": [";
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    std::vector<std::uint8_t> rgba = sprite.ComposeRgba(f, transparent);
    // A pixel that does not show has no colour.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
    }
    std::string links;
    for (int l = 0; l < sprite.LayerCount(); ++l) {
      for (int earlier = 0; earlier < f; ++earlier) {
        if (sprite.Linked(earlier, f, l) && Shows(*sprite.Cel(f, l), transparent)) {
          links += std::string(links.empty() ? "" : ", ") + "{\"layer\": " + std::to_string(l) +
                   ", \"frame\": " + std::to_string(earlier) + "}";
          break;
        }
      }
    }
    out += std::string(f ? "," : "") + "\n    {\"duration\": " + std::to_string(sprite.Frame(f).durationMs) +
           ", \"links\": [" + links + "], \"rgba\": \"" + Hex(rgba) + "\"}";
  }
  out += "\n  ],\n  \"tags\": [";
  for (std::size_t t = 0; t < tags.size(); ++t) {
    const AseTag& tag = tags[t];
    out += std::string(t ? "," : "") + "\n    {\"name\": " + JsonString(tag.name) +
           ", \"from\": " + std::to_string(tag.from) + ", \"to\": " + std::to_string(tag.to) +
           ", \"direction\": " + std::to_string(tag.direction) + ", \"repeat\": " + std::to_string(tag.repeat) + "}";
  }
  out += "\n  ]";
  if (notes != nullptr) {
    out += ",\n  \"notes\": [";
    for (std::size_t n = 0; n < notes->size(); ++n) out += std::string(n ? ", " : "") + JsonString((*notes)[n]);
    out += "]";
  }
  return out + "\n}\n";
}

// --- The sprites `write` makes. Pixels not painted are TransparentMarker.

constexpr ColorValue kClear = TransparentMarker;

struct Made {
  std::string name;
  Sprite sprite;
  std::vector<AseTag> tags;
};

// A cel of the sprite's size: `paint(x, y)` gives each pixel's colour and
// alpha (alpha 0: transparent).
struct Px {
  ColorValue color;
  std::uint8_t alpha;
};
SpriteCel MakeCel(std::int32_t width, std::int32_t height, const std::function<Px(std::int32_t, std::int32_t)>& paint,
                  std::uint8_t opacity = 255) {
  std::vector<ColorValue> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kClear);
  std::vector<std::uint8_t> alpha(pixels.size(), 0);
  bool partly = false;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const Px p = paint(x, y);
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      if (p.alpha == 0) continue;
      pixels[i] = p.color;
      alpha[i] = p.alpha;
      partly |= p.alpha != 255;
    }
  }
  SpriteCel cel;
  cel.picture.ReplaceResolved(width, height, std::move(pixels));
  if (partly) cel.alpha = std::move(alpha);
  cel.opacity = opacity;
  return cel;
}

// A small number from a position and a seed, the same on every machine.
std::uint32_t Noise(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

std::vector<Made> Sprites() {
  std::vector<Made> made;

  // One frame, one opaque layer filling the canvas.
  {
    Sprite sprite(5, 3);
    sprite.SetCel(0, 0, MakeCel(5, 3, [](std::int32_t x, std::int32_t y) {
      return Px{RgbToColor(static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100), 7), 255};
    }));
    made.push_back({"single", std::move(sprite), {}});
  }

  // Frames of several durations; an opaque background, a layer at opacity
  // 200 whose cel covers part of the canvas and is linked into the last
  // frame, a hidden layer, a layer at opacity 128 of partly transparent
  // pixels with a cel at opacity 180 and an empty cel; tags.
  {
    const std::int32_t w = 12, h = 9;
    Sprite sprite(w, h);
    sprite.Layer(0).name = "Background";
    sprite.InsertLayer(1, SpriteLayer{"Body", true, false, 200});
    sprite.InsertLayer(2, SpriteLayer{"Shadow", false, false, 255});
    sprite.InsertLayer(3, SpriteLayer{"Glow \xC3\xA9t\xC3\xA9", true, true, 128});
    sprite.InsertFrame(1);
    sprite.InsertFrame(2);
    sprite.Frame(0).durationMs = 80;
    sprite.Frame(1).durationMs = 150;
    sprite.Frame(2).durationMs = 1000;
    for (int f = 0; f < 3; ++f) {
      sprite.SetCel(f, 0, MakeCel(w, h, [f](std::int32_t x, std::int32_t y) {
        return Px{RgbToColor(static_cast<std::uint8_t>(20 * x), static_cast<std::uint8_t>(25 * y), static_cast<std::uint8_t>(60 * f)), 255};
      }));
      sprite.SetCel(f, 2, MakeCel(w, h, [](std::int32_t, std::int32_t y) {
        return Px{kBlack, static_cast<std::uint8_t>(y > 6 ? 255 : 0)};
      }));
    }
    // Body: a box at (3, 2)-(8, 7) that moves one pixel in frame 1.
    for (int f = 0; f < 2; ++f) {
      sprite.SetCel(f, 1, MakeCel(w, h, [f](std::int32_t x, std::int32_t y) {
        const bool in = x >= 3 + f && x < 8 + f && y >= 2 && y < 7;
        return Px{(x + y) % 2 ? RgbToColor(250, 10, 10) : RgbToColor(10, 10, 250), static_cast<std::uint8_t>(in ? 255 : 0)};
      }));
    }
    sprite.LinkCel(0, 2, 1);
    // Glow in frames 0 and 2 only, partly transparent, frame 2's cel at
    // opacity 180.
    for (int f : {0, 2}) {
      sprite.SetCel(f, 3, MakeCel(w, h, [f](std::int32_t x, std::int32_t y) {
        static constexpr std::uint8_t kAlpha[] = {0, 1, 64, 127, 128, 200, 254, 255};
        return Px{RgbToColor(255, static_cast<std::uint8_t>(200 - 10 * x), static_cast<std::uint8_t>(30 * f)),
                  kAlpha[static_cast<std::size_t>(x + y) % 8]};
      }, f == 2 ? 180 : 255));
    }
    std::vector<AseTag> tags = {
        {0, 1, 2, 0, {255, 0, 0}, "run"},
        {2, 2, 0, 3, {0, 128, 255}, "idle"},
    };
    made.push_back({"layers", std::move(sprite), std::move(tags)});
  }

  // Partly transparent pixels over partly transparent pixels, with layer
  // and cel opacity: the blending's rounding where it matters.
  {
    const std::int32_t w = 16, h = 16;
    Sprite sprite(w, h);
    sprite.Layer(0).name = "Under";
    sprite.InsertLayer(1, SpriteLayer{"Over", true, false, 77});
    sprite.InsertLayer(2, SpriteLayer{"Top", true, false, 255});
    sprite.SetCel(0, 0, MakeCel(w, h, [](std::int32_t x, std::int32_t y) {
      const std::uint32_t n = Noise(x, y, 1);
      return Px{n & kRgbMask, static_cast<std::uint8_t>(16 * x + (y & 15))};
    }, 230));
    sprite.SetCel(0, 1, MakeCel(w, h, [](std::int32_t x, std::int32_t y) {
      const std::uint32_t n = Noise(x, y, 2);
      return Px{n & kRgbMask, static_cast<std::uint8_t>(16 * y + x)};
    }, 201));
    // The top layer's cel in the canvas's lower right corner only.
    sprite.SetCel(0, 2, MakeCel(w, h, [](std::int32_t x, std::int32_t y) {
      return Px{RgbToColor(1, 2, 3), static_cast<std::uint8_t>(x >= 11 && y >= 13 ? 99 : 0)};
    }));
    made.push_back({"alpha", std::move(sprite), {}});
  }

  // Frames whose cels are all empty but one: an empty layer, an empty
  // frame, the first frame empty.
  {
    Sprite sprite(7, 4);
    sprite.Layer(0).name = "Nothing";
    sprite.InsertLayer(1, SpriteLayer{"Dot", true, false, 255});
    sprite.InsertFrame(1);
    sprite.InsertFrame(2);
    sprite.Frame(1).durationMs = 33;
    sprite.SetCel(1, 1, MakeCel(7, 4, [](std::int32_t x, std::int32_t y) {
      return Px{RgbToColor(9, 99, 199), static_cast<std::uint8_t>(x == 6 && y == 3 ? 255 : 0)};
    }));
    // A cel whose pixels are all transparent is no cel in the file, nor in
    // the frame it is linked into.
    sprite.SetCel(0, 0, MakeCel(7, 4, [](std::int32_t, std::int32_t) { return Px{kWhite, 0}; }));
    sprite.LinkCel(0, 2, 0);
    made.push_back({"empty", std::move(sprite), {{0, 2, 1, 0, {0, 0, 0}, "all"}}});
  }

  // A larger animation: several frames of noise in several layers, so that
  // the cels' compressed data spans many deflate blocks.
  {
    const std::int32_t w = 96, h = 64;
    Sprite sprite(w, h);
    sprite.Layer(0).name = "Sky";
    sprite.InsertLayer(1, SpriteLayer{"Hills", true, false, 255});
    sprite.InsertLayer(2, SpriteLayer{"Rain", true, false, 160});
    for (int f = 1; f < 5; ++f) sprite.InsertFrame(f);
    for (int f = 0; f < 5; ++f) {
      sprite.Frame(f).durationMs = 40 + 10 * f;
      sprite.SetCel(f, 0, MakeCel(w, h, [](std::int32_t x, std::int32_t y) {
        return Px{RgbToColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 3), 200), 255};
      }));
      sprite.SetCel(f, 2, MakeCel(w, h, [f](std::int32_t x, std::int32_t y) {
        const std::uint32_t n = Noise(x, y + 7 * f, 3);
        return Px{RgbToColor(180, 200, 255), static_cast<std::uint8_t>(n % 7 == 0 ? (n >> 8) & 0xFF : 0)};
      }));
    }
    sprite.SetCel(0, 1, MakeCel(w, h, [](std::int32_t x, std::int32_t y) {
      return Px{Noise(x, y, 4) & kRgbMask, static_cast<std::uint8_t>(y > 40 + (x % 9) ? 255 : 0)};
    }));
    for (int f = 1; f < 5; ++f) sprite.LinkCel(0, f, 1);
    made.push_back({"rain", std::move(sprite), {{0, 4, 0, 0, {10, 20, 30}, "loop"}}});
  }
  return made;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

int Main(int argc, char** argv) {
  const std::string command = argc == 3 ? argv[1] : "";
  if (command == "write") {
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    for (const Made& m : Sprites()) {
      const std::vector<std::uint8_t> bytes = WriteAseFile(m.sprite, m.tags, kClear);
      WriteAll(dir / (m.name + ".aseprite"), std::string(bytes.begin(), bytes.end()));
      WriteAll(dir / (m.name + ".json"), Describe(m.sprite, m.tags, kClear, nullptr));
    }
    return 0;
  }
  if (command == "read") {
    const std::vector<std::uint8_t> bytes = ReadAll(argv[2]);
    const AseDocument document = ReadAseFile(bytes);
    std::fputs(Describe(document.sprite, document.tags, document.transparentColor, &document.notes).c_str(), stdout);
    return 0;
  }
  std::fputs("usage: sprite_probe write DIR | sprite_probe read FILE\n", stderr);
  return 2;
}

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  try {
    return tessaline::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sprite_probe: %s\n", e.what());
    return 1;
  }
}
