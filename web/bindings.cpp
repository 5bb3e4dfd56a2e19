// The C API the page's JavaScript calls (web/site/tessaline.js): bytes in,
// text or bytes out, over the converter's own steps (statements/conversion.h)
// and the editor's picture (web_picture.h).
//
// Conventions, the same for every function:
// - Colours cross as 0xRRGGBB numbers, the page's form; inside they are
//   ColorValues (0x00BBGGRR).
// - Text and bytes going out are handed to the page a piece at a time
//   through tessaline_piece, so that a long statement never has to exist
//   whole in the module's memory besides its pieces in JavaScript.
// - A function that can fail returns 0 (or null) on failure and leaves the
//   one-line message for tl_error; nothing throws across the boundary.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/picture_rows.h"
#include "statements/conversion.h"
#include "statements/icon_writer.h"
#include "statements/image_files.h"
#include "statements/sprite_conversion.h"
#include "statements/dimgrob_writer.h"
#include "statements/statement_names.h"
#include "web/web_picture.h"

using namespace tessaline;
using tessaline::web::WebPicture;

// The page's receiver of output pieces: copies `size` bytes from `data`
// before the call returns (the module may reuse the memory after).
EM_JS(void, tessaline_piece, (const char* data, std::size_t size), {
  Module["tessalinePiece"](data, size);
});

namespace {

std::string lastError;

ColorValue FromRgb(std::uint32_t rgb) {
  return RgbToColor(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb));
}

std::uint32_t ToRgb(ColorValue color) {
  return std::uint32_t{RedOf(color)} << 16 | std::uint32_t{GreenOf(color)} << 8 | BlueOf(color);
}

void SendPiece(std::string_view piece) {
  if (!piece.empty()) tessaline_piece(piece.data(), piece.size());
}

void SendBytes(std::span<const std::uint8_t> bytes) {
  tessaline_piece(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Runs `call`, turning any failure into false and its message.
template <typename Call>
bool Guarded(Call&& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    lastError = ConversionFailureText(e);
  } catch (...) {
    lastError = "Unexpected failure";
  }
  return false;
}

std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }
std::string_view Text(const char* data, std::size_t size) { return {data, size}; }

ColorValue TransparentOption(const char* text) {
  const std::optional<ColorValue> color = ParseHtmlColor(text);
  if (!color) throw Failure("The transparent colour is written #RRGGBB, not '" + std::string(text) + "'");
  return *color;
}

void CheckGraphic(std::string_view name) {
  if (!IsGraphicName(name)) throw Failure("The graphic variable is G? or G0 to G9, not '" + std::string(name) + "'");
}

void CheckIconName(std::string_view name) {
  if (!IsConverterIconName(name)) {
    throw Failure("The ICON name is 1 to 32 letters, digits or underscores, not '" + std::string(name) + "'");
  }
}

// The longest string the page's browser holds: V8's bound on 64-bit
// systems, the smallest of the browsers'. An ICON statement of an 8192 x
// 8192 picture that compresses badly is longer, and would end in "Invalid
// string length" once the whole PNG was made and written out.
constexpr std::size_t kLongestPageText = (std::size_t{1} << 29) - 24;

ImageFormat FormatOf(int format) { return format == 1 ? ImageFormat::Bmp : ImageFormat::Png; }

// How many frames' statements the last tl_dimgrob or tl_icon wrote, each
// after its own comment line; 0 for a picture's one statement.
int lastFrames = 0;

// What is asked of a sprite file: the document's name for the comment
// lines, the frames ("A-B" or "A"; empty for all) and one layer (empty for
// the shown layers composed).
struct SpriteRequest {
  std::string_view document;
  std::string_view frames;
  std::string_view layer;
};

// The rows to convert: a picture's, or a sprite's only frame's. A sprite
// of several frames writes its frames' statements itself, through
// `frames`, and gives no rows.
std::unique_ptr<PictureRows> OpenRows(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent,
                                      const SpriteRequest& request, const FrameStatementOptions& frameOptions) {
  lastFrames = 0;
  if (!LooksLikeSpriteFile(bytes)) {
    if (!request.frames.empty() || !request.layer.empty()) {
      throw Failure("Frames and layers are for sprite files (.aseprite, .ase, .gif); this is a picture");
    }
    return OpenConverterRows(bytes, bmpTransparent);
  }
  std::optional<FrameRange> asked;
  if (!request.frames.empty()) {
    asked = ParseFrameRange(request.frames);
    if (!asked) {
      throw Failure("The frames are written A-B or A, counted from 0, as 0-7 or 3, not '" +
                    std::string(request.frames) + "'");
    }
  }
  const SpriteInput sprite = ReadSpriteInput(bytes);
  const FrameRange frames = ChooseFrames(sprite.FrameCount(), asked);
  std::optional<int> layer;
  if (!request.layer.empty()) layer = FindLayer(sprite, request.layer);
  if (sprite.FrameCount() == 1) return FrameRows(sprite, 0, layer);
  FrameStatementOptions options = frameOptions;
  options.documentName = request.document;
  VisitFrameStatements(sprite, frames, layer, options,
                       [](int, const std::function<void(const StatementSink&)>& text) { text(SendPiece); });
  lastFrames = frames.last - frames.first + 1;
  return nullptr;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tl_error() { return lastError.c_str(); }

EMSCRIPTEN_KEEPALIVE int tl_last_frames() { return lastFrames; }

// The converter's dimgrob: the statement of a BMP or PNG file, or one
// statement per frame of a sprite file (see SpriteRequest).
EMSCRIPTEN_KEEPALIVE int tl_dimgrob(const std::uint8_t* data, std::size_t size, const char* transparent, int crlf,
                                    const char* graphic, const char* document, const char* frames,
                                    const char* layer) {
  return Guarded([&] {
    const ColorValue bmpTransparent = TransparentOption(transparent);
    CheckGraphic(graphic);
    const std::string_view lineBreak = crlf ? "\r\n" : "\n";
    FrameStatementOptions options;
    options.name = graphic;
    options.lineBreak = lineBreak;
    const std::unique_ptr<PictureRows> rows =
        OpenRows(Bytes(data, size), bmpTransparent, {document, frames, layer}, options);
    if (rows) WriteConverterDimgrob(*rows, lineBreak, graphic, SendPiece);
  });
}

// The converter's icon.
EMSCRIPTEN_KEEPALIVE int tl_icon(const std::uint8_t* data, std::size_t size, const char* transparent,
                                 const char* name, const char* document, const char* frames, const char* layer) {
  return Guarded([&] {
    const ColorValue bmpTransparent = TransparentOption(transparent);
    CheckIconName(name);
    EncodedPng png;
    std::int32_t width = 0;
    std::int32_t height = 0;
    {
      FrameStatementOptions options;
      options.icon = true;
      options.name = name;
      options.longestIcon = kLongestPageText;
      const std::unique_ptr<PictureRows> rows =
          OpenRows(Bytes(data, size), bmpTransparent, {document, frames, layer}, options);
      if (!rows) return;
      width = rows->Width();
      height = rows->Height();
      png = EncodeIconPng(*rows);
    }
    CheckIconStatementLength(png, name, width, height, kLongestPageText);
    WriteConverterIcon(png, name, SendPiece);
  });
}

// The converter's image: a statement's picture as a PNG (format 0) or BMP
// (format 1) file.
EMSCRIPTEN_KEEPALIVE int tl_image(const char* text, std::size_t size, int format) {
  return Guarded([&] {
    CheckNotEmpty(Bytes(reinterpret_cast<const std::uint8_t*>(text), size));
    const ImageFileBytes file = MakeImageFile(ReadStatementPicture(Text(text, size)), FormatOf(format));
    SendBytes(file.Span());
  });
}

// The editor's picture. Every function taking a WebPicture* needs one the
// functions below made and tl_picture_delete has not freed.

EMSCRIPTEN_KEEPALIVE WebPicture* tl_picture_new(int width, int height, std::uint32_t rgb) {
  WebPicture* made = nullptr;
  Guarded([&] {
    Picture::CheckSize(width, height);
    if (width == 0 || height == 0) throw Failure("The picture is empty");
    Picture picture;
    picture.SetBrushColor(FromRgb(rgb));
    picture.SetSize(width, height);
    made = new WebPicture(std::move(picture));
  });
  return made;
}

EMSCRIPTEN_KEEPALIVE WebPicture* tl_picture_from_file(const std::uint8_t* data, std::size_t size,
                                                      std::uint32_t transparentRgb) {
  WebPicture* made = nullptr;
  Guarded([&] {
    CheckNotEmpty(Bytes(data, size));
    const ColorValue transparent = FromRgb(transparentRgb);
    Picture picture;
    LoadPictureBytes(picture, Bytes(data, size), transparent);
    if (picture.IsEmpty()) throw Failure("The picture is empty");
    made = new WebPicture(std::move(picture), transparent);
  });
  return made;
}

EMSCRIPTEN_KEEPALIVE WebPicture* tl_picture_from_statement(const char* text, std::size_t size,
                                                           std::uint32_t transparentRgb) {
  WebPicture* made = nullptr;
  Guarded([&] {
    CheckNotEmpty(Bytes(reinterpret_cast<const std::uint8_t*>(text), size));
    const ColorValue transparent = FromRgb(transparentRgb);
    made = new WebPicture(ReadStatementPicture(Text(text, size), transparent), transparent);
  });
  return made;
}

EMSCRIPTEN_KEEPALIVE void tl_picture_delete(WebPicture* picture) { delete picture; }

EMSCRIPTEN_KEEPALIVE int tl_picture_width(const WebPicture* p) { return p->Get().GetWidth(); }
EMSCRIPTEN_KEEPALIVE int tl_picture_height(const WebPicture* p) { return p->Get().GetHeight(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t tl_picture_transparent(const WebPicture* p) { return ToRgb(p->TransparentColor()); }
EMSCRIPTEN_KEEPALIVE void tl_picture_set_transparent(WebPicture* p, std::uint32_t rgb) {
  p->SetTransparentColor(FromRgb(rgb));
}
// Outside the picture: -1.
EMSCRIPTEN_KEEPALIVE int tl_picture_pixel(const WebPicture* p, int x, int y) {
  if (!p->Get().Contains(x, y)) return -1;
  return static_cast<int>(ToRgb(p->Get().GetPixel(x, y)));
}

// The pixels of the rectangle (which must lie in the picture) as RGBA into
// `out` (width x height x 4 bytes): the transparent colour's pixels at alpha
// 0, so that the view can show what lies under them, all others at 255.
EMSCRIPTEN_KEEPALIVE void tl_picture_rgba(const WebPicture* p, int left, int top, int width, int height,
                                          std::uint8_t* out) {
  const Picture& picture = p->Get();
  const ColorValue transparent = p->TransparentColor();
  for (int y = top; y < top + height; ++y) {
    const ColorValue* row = picture.Row(y) + left;
    for (int x = 0; x < width; ++x) {
      const ColorValue c = row[x];
      out[0] = RedOf(c);
      out[1] = GreenOf(c);
      out[2] = BlueOf(c);
      out[3] = c == transparent ? 0 : 255;
      out += 4;
    }
  }
}

EMSCRIPTEN_KEEPALIVE void tl_picture_begin(WebPicture* p) { p->Begin(); }
EMSCRIPTEN_KEEPALIVE void tl_picture_end(WebPicture* p) { p->End(); }

EMSCRIPTEN_KEEPALIVE int tl_picture_pen(WebPicture* p, int x, int y, std::uint32_t rgb) {
  return Guarded([&] { p->Pen({x, y}, FromRgb(rgb)); });
}
EMSCRIPTEN_KEEPALIVE int tl_picture_line(WebPicture* p, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  return Guarded([&] { p->Line({x0, y0}, {x1, y1}, FromRgb(rgb)); });
}
EMSCRIPTEN_KEEPALIVE int tl_picture_rectangle(WebPicture* p, int x0, int y0, int x1, int y1, std::uint32_t rgb,
                                              int filled) {
  return Guarded([&] { p->Rectangle({x0, y0}, {x1, y1}, FromRgb(rgb), filled != 0); });
}
EMSCRIPTEN_KEEPALIVE int tl_picture_fill(WebPicture* p, int x, int y, std::uint32_t rgb) {
  return Guarded([&] { p->Fill({x, y}, FromRgb(rgb)); });
}

EMSCRIPTEN_KEEPALIVE int tl_picture_undo(WebPicture* p) { return p->Undo() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int tl_picture_redo(WebPicture* p) { return p->Redo() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int tl_picture_can_undo(const WebPicture* p) { return p->CanUndo() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int tl_picture_can_redo(const WebPicture* p) { return p->CanRedo() ? 1 : 0; }

// Writes left, top, width, height into `out` and returns 1, or 0 when
// nothing changed.
EMSCRIPTEN_KEEPALIVE int tl_picture_changed(WebPicture* p, std::int32_t* out) {
  const std::optional<PixelRect> rect = p->TakeChanged();
  if (!rect) return 0;
  out[0] = rect->left;
  out[1] = rect->top;
  out[2] = rect->right - rect->left;
  out[3] = rect->bottom - rect->top;
  return 1;
}

// The editor's "Get DIMGROB From Picture": every line followed by its
// line break, the header with the picture's own size.
EMSCRIPTEN_KEEPALIVE int tl_picture_dimgrob(const WebPicture* p, int crlf, const char* graphic) {
  return Guarded([&] {
    CheckGraphic(graphic);
    const Picture& picture = p->Get();
    WriteDimgrobStatementTo(std::to_string(picture.GetWidth()), std::to_string(picture.GetHeight()), picture,
                            p->TransparentColor(), crlf ? "\r\n" : "\n", SendPiece, kDimgrobPiece, graphic);
  });
}

// The editor's ICON statement: one line, no line break after it.
EMSCRIPTEN_KEEPALIVE int tl_picture_icon(const WebPicture* p, const char* name) {
  return Guarded([&] {
    CheckIconName(name);
    // As WriteIconStatement writes it, in pieces, once it is known to fit.
    const Picture& picture = p->Get();
    EncodedPng png;
    if (!picture.IsEmpty()) {
      try {
        png = EncodeIconPng(PictureGridRows(picture, p->TransparentColor()));
      } catch (const std::bad_alloc&) {
        throw OutOfResources();
      }
    }
    CheckIconStatementLength(png, name, picture.GetWidth(), picture.GetHeight(), kLongestPageText);
    WriteConverterIcon(png, name, SendPiece, ";");
  });
}

EMSCRIPTEN_KEEPALIVE int tl_picture_file(const WebPicture* p, int format) {
  return Guarded([&] { SendBytes(MakeImageFile(p->Get(), FormatOf(format), p->TransparentColor()).Span()); });
}

}  // extern "C"
