#include "cli/converter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statements/image_files.h"
#include "cli/io.h"
#include "platform/atomic_file.h"
#include "core/failure.h"
#include "core/int_text.h"
#include "core/picture_rows.h"
#include "statements/dimgrob_reader.h"
#include "statements/dimgrob_writer.h"
#include "statements/editor_model.h"
#include "statements/hex.h"
#include "statements/icon_writer.h"
#include "statements/statement_reader.h"

namespace tessaline::cli {
namespace {

constexpr std::string_view kProgram = "tessaline-cli";

constexpr std::string_view kUsage =
    "Usage:\n"
    "  tessaline-cli dimgrob [--transparent '#RRGGBB'] [--crlf] IMAGE\n"
    "  tessaline-cli icon    [--transparent '#RRGGBB'] IMAGE\n"
    "  tessaline-cli image   -o OUT STATEMENT\n"
    "\n"
    "Converts pictures to and from the calculator's DIMGROB_P and ICON statements.\n"
    "  dimgrob  print the DIMGROB_P statement of IMAGE, a BMP or PNG file\n"
    "  icon     print the ICON statement of IMAGE\n"
    "  image    read the DIMGROB_P or ICON statement in STATEMENT, as the editor's\n"
    "           \"Get Picture From Text\" does, and write its picture to OUT\n"
    "           (PNG or BMP, by OUT's extension)\n"
    "IMAGE and STATEMENT may be - for standard input.\n"
    "\n"
    "Options:\n"
    "  --transparent '#RRGGBB'  in a BMP, pixels of this colour are transparent\n"
    "                           (default #FEFFFF); in a PNG, pixels with alpha\n"
    "                           below 128 are\n"
    "  --crlf                   end the statement's lines with CR LF, not LF\n"
    "  -o OUT                   the picture file to write\n"
    "  -h, --help               print this help\n"
    "\n"
    "Exit status: 0 done, 1 bad input, 2 usage error.\n";

// The default transparent colour of a BMP, #FEFFFF: the editor's marker.
constexpr ColorValue kDefaultTransparent = TransparentMarker;

struct UsageError {
  std::string message;
};

// A failure that belongs to another file than the input (the output).
struct FileFailure {
  std::string file;
  std::string message;
};

struct Options {
  std::string command;
  std::optional<ColorValue> transparent;
  bool crlf = false;
  std::optional<std::string> output;
  std::vector<std::string> operands;
  bool help = false;
};

// "#RRGGBB" (the "#" may be left out) as a ColorValue.
std::optional<ColorValue> ParseHtmlColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  ColorValue rgb = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<ColorValue>(d);
  }
  return RgbToColor(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb));
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view name) -> std::string {
      if (i + 1 >= argc) throw UsageError{std::string(name) + " needs a value"};
      return argv[++i];
    };
    if (operandsOnly || arg == "-" || arg.empty() || arg[0] != '-') {
      if (options.command.empty()) {
        options.command = arg;
      } else {
        options.operands.emplace_back(arg);
      }
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--crlf") {
      options.crlf = true;
    } else if (arg == "--transparent" || arg.starts_with("--transparent=")) {
      const std::string text =
          arg == "--transparent" ? value(arg) : std::string(arg.substr(std::strlen("--transparent=")));
      options.transparent = ParseHtmlColor(text);
      if (!options.transparent) throw UsageError{"--transparent takes a colour as '#RRGGBB', not '" + text + "'"};
    } else if (arg == "-o") {
      options.output = value(arg);
    } else if (arg.starts_with("-o")) {
      options.output = std::string(arg.substr(2));
    } else {
      throw UsageError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  if (options.help) return options;

  const std::string& c = options.command;
  if (c.empty()) throw UsageError{"no command given"};
  if (c != "dimgrob" && c != "icon" && c != "image") throw UsageError{"unknown command '" + c + "'"};
  if (options.operands.size() != 1) {
    throw UsageError{options.operands.empty() ? "no input file given" : "more than one input file given"};
  }
  if (c == "image") {
    if (!options.output || options.output->empty()) throw UsageError{"image needs -o OUT"};
    if (options.transparent || options.crlf) throw UsageError{"image takes no --transparent or --crlf"};
  } else {
    if (options.output) throw UsageError{c + " prints to standard output and takes no -o"};
    if (c == "icon" && options.crlf) throw UsageError{"icon takes no --crlf"};
  }
  return options;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

enum class OutputKind { Png, Bmp };

OutputKind OutputKindOf(const std::string& path) {
  const std::string lower = Lower(path);
  if (lower.ends_with(".png")) return OutputKind::Png;
  if (lower.ends_with(".bmp")) return OutputKind::Bmp;
  throw UsageError{"OUT must end in .png or .bmp: '" + path + "'"};
}

void WriteStdout(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(std::string("standard output: ") + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string DisplayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

// The whole input file. An empty one is bad input for every command: the
// core reads an empty file as a picture without pixels (the editor's load
// leaves such a picture), which makes no statement or picture file.
InputBytes ReadNonEmptyInput(const std::string& path) {
  InputBytes bytes = ReadInput(path);
  if (bytes.empty()) throw Failure("The file is empty");
  return bytes;
}

// A picture file's bytes and its rows, which read them.
struct ImageRows {
  InputBytes bytes;
  std::unique_ptr<PictureRows> rows;
};

// The picture in IMAGE, which has pixels, as rows read from the file's
// bytes: every check of the input is made here, before anything is written
// (see OpenImageRows), so that a damaged file fails with its one line and
// no part of a statement.
ImageRows ReadImage(const Options& options) {
  ImageRows image{ReadNonEmptyInput(options.operands[0]), nullptr};
  image.rows = OpenImageRows(image.bytes.Span(), options.transparent.value_or(kDefaultTransparent));
  if (image.rows->Width() == 0 || image.rows->Height() == 0) throw Failure("The picture is empty");
  return image;
}

// The statement is written out a piece at a time while the rows are read,
// so the converter holds the input file, a row and one piece of text, never
// the picture or the whole text. The rows cannot fail on the input once
// ReadImage has them; what can still fail after the first piece went out
// is the writing itself (standard output closed or full), which ends the
// converter with exit status 1 and its one line after the pieces written.
void Dimgrob(const Options& options) {
  const ImageRows image = ReadImage(options);
  const PictureRows& rows = *image.rows;
  WriteDimgrobStatementTo(std::to_string(rows.Width()), std::to_string(rows.Height()), rows,
                          options.crlf ? "\r\n" : "\n", [](std::string_view piece) { WriteStdout(piece); });
}

void Icon(const Options& options) {
  EncodedPng png;
  {
    // The encoder reads the rows from the input a row at a time; the input
    // goes before the text is written.
    const ImageRows image = ReadImage(options);
    png = EncodeIconPng(*image.rows);
  }
  // The statement goes out a piece at a time, never as one text twice the
  // PNG's size.
  constexpr std::size_t kChunk = 1 << 20;
  std::string buffer(kIconHead);
  buffer.reserve(2 * kChunk + 16);
  for (std::size_t i = 0; i < png.size; ++i) {
    buffer.append(kHexPairs[png.bytes[i]].data(), 2);
    if (buffer.size() >= 2 * kChunk) {
      WriteStdout(buffer);
      buffer.clear();
    }
  }
  buffer += ";\n";
  WriteStdout(buffer);
}

// The statement's own width and height, as the reader finds them; nothing
// when a field is no number.
std::optional<std::pair<std::int32_t, std::int32_t>> DimgrobSize(std::string_view text) {
  const std::size_t comma = text.find(',');
  const std::size_t from = comma == std::string_view::npos ? 1 : comma + 2;
  const auto width = TextToInt(GetNumberField(text, from, 1));
  const auto height = TextToInt(GetNumberField(text, from, 2));
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

void Image(const Options& options) {
  const OutputKind kind = OutputKindOf(*options.output);
  const InputBytes bytes = ReadNonEmptyInput(options.operands[0]);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  EditorModel editor;
  const StatementReadResult result = ReadStatement(text, editor);
  const Picture& picture = editor.GetPicture();
  if (result.kind == StatementKind::Icon) {
    if (!result.pictureRead) throw Failure("The ICON statement holds no PNG image that can be read");
  } else {
    const auto size = DimgrobSize(text);
    if (!size || size->first != picture.GetWidth() || size->second != picture.GetHeight()) {
      throw Failure("The DIMGROB_P statement has no valid width and height");
    }
    const std::size_t pixels = picture.Pixels().size();
    if (result.dimgrobPixelsRead < pixels) {
      throw Failure("The DIMGROB_P statement ends after " + std::to_string(result.dimgrobPixelsRead) +
                    " of its " + std::to_string(pixels) + " pixels");
    }
  }
  if (picture.IsEmpty()) throw Failure("The picture is empty");
  const std::vector<std::uint8_t> out = kind == OutputKind::Png ? EncodePng(picture) : EncodeBmp24(picture);
  try {
    WriteFileAtomically(*options.output, out);
  } catch (const Failure& f) {
    throw FileFailure{*options.output, f.what()};
  }
}

// The length of the UTF-8 sequence that starts `text`, or 0 when it starts
// with a byte that begins no valid sequence (a stray continuation byte, an
// overlong form, a surrogate, a code point beyond U+10FFFF, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (lead == 0xE0) low = 0xA0;   // no overlong three-byte forms
  if (lead == 0xED) high = 0x9F;  // no surrogates
  if (lead == 0xF0) low = 0x90;   // no overlong four-byte forms
  if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// The text as it may stand in a one-line message on a terminal: a file name
// may hold line breaks, escape sequences or bytes that are not UTF-8, which
// would split the message or drive the terminal. Those are written as \n,
// \r, \t or \xNN (the C1 controls, U+0080 to U+009F, as the \xNN of both of
// their bytes: some terminals act on them); all other text, UTF-8 included,
// stays as it is.
std::string Printable(std::string_view text) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char c) {
    out.append("\\x").push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0xF]);
  };
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    const std::size_t length = Utf8SequenceLength(text);
    if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (c < 0x20 || c == 0x7F || length == 0) {
      escape(c);
    } else if (c == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) {
      escape(c);
      escape(static_cast<unsigned char>(text[1]));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

void PrintError(std::string_view where, std::string_view message) {
  std::string line(kProgram);
  line.append(": ");
  if (!where.empty()) line.append(Printable(where)).append(": ");
  line.append(Printable(message)).append("\n");
  std::fputs(line.c_str(), stderr);
}

}  // namespace

int Run(int argc, char** argv) {
  Options options;
  try {
    options = ParseArguments(argc, argv);
    if (options.command == "image") OutputKindOf(*options.output);
  } catch (const UsageError& e) {
    PrintError("", e.message);
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage.data(), stdout);
    return 0;
  }
  try {
    if (options.command == "dimgrob") Dimgrob(options);
    if (options.command == "icon") Icon(options);
    if (options.command == "image") Image(options);
  } catch (const FileFailure& f) {
    PrintError(f.file, f.message);
    return 1;
  } catch (const PictureTooLarge& e) {
    PrintError(DisplayName(options.operands[0]), "The picture is " + std::to_string(e.width) + " x " +
                                                     std::to_string(e.height) + " pixels; the largest is " +
                                                     std::to_string(Picture::kMaxSide) + " x " +
                                                     std::to_string(Picture::kMaxSide));
    return 1;
  } catch (const std::bad_alloc&) {
    PrintError(DisplayName(options.operands[0]), "Out of memory");
    return 1;
  } catch (const std::exception& e) {
    PrintError(DisplayName(options.operands[0]), e.what());
    return 1;
  }
  return 0;
}

}  // namespace tessaline::cli
