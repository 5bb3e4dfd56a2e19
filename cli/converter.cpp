#include "cli/converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "statements/image_files.h"
#include "cli/io.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "core/failure.h"
#include "core/picture_rows.h"
#include "core/tile_grid.h"
#include "statements/conversion.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "statements/sprite_conversion.h"
#include "statements/statement_names.h"
#include "statements/tile_statements.h"

namespace tessaline::cli {
namespace {

constexpr std::string_view kProgram = "tessaline-cli";

constexpr std::string_view kUsage =
    "Usage:\n"
    "  tessaline-cli dimgrob [--transparent '#RRGGBB'] [--crlf] [--name GRAPHIC]\n"
    "                        [--tile WxH[+GAP][@X,Y] [--skip-empty]]\n"
    "                        [--frames A-B] [--layer NAME] [-o DIR] IMAGE...\n"
    "  tessaline-cli icon    [--transparent '#RRGGBB'] [--name NAME]\n"
    "                        [--tile WxH[+GAP][@X,Y] [--skip-empty]]\n"
    "                        [--frames A-B] [--layer NAME] [-o DIR] IMAGE...\n"
    "  tessaline-cli image   -o OUT STATEMENT\n"
    "\n"
    "Converts pictures to and from the calculator's DIMGROB_P and ICON statements.\n"
    "  dimgrob  print the DIMGROB_P statement of each IMAGE, a BMP or PNG file\n"
    "           or a sprite of frames and layers (.aseprite, .ase, or an animated\n"
    "           .gif)\n"
    "  icon     print the ICON statement of each IMAGE\n"
    "  image    read the DIMGROB_P or ICON statement in STATEMENT, as the editor's\n"
    "           \"Get Picture From Text\" does, and write its picture to OUT\n"
    "           (PNG or BMP, by OUT's extension)\n"
    "IMAGE and STATEMENT may be - for standard input (- once at most).\n"
    "With several IMAGEs the statements follow one another in order, each after\n"
    "a comment line naming its file: // sprite.png\n"
    "A bad IMAGE is reported on standard error and the others are still done.\n"
    "With --tile each IMAGE is a sprite sheet, and every tile's statement comes\n"
    "after a comment line naming its file and the tile, numbered from 0 in\n"
    "reading order as the editor's Export Tiles numbers them:\n"
    "  // sheet.png tile 5 (row 0, column 5)\n"
    "A sprite of several frames gives a statement for each frame, of its layers\n"
    "composed, after a comment line naming its file and the frame, numbered\n"
    "from 0; a sprite of one frame gives what its picture as a PNG gives:\n"
    "  // walk.aseprite frame 3\n"
    "\n"
    "Options:\n"
    "  --transparent '#RRGGBB'  in a BMP, pixels of this colour are transparent\n"
    "                           (default #FEFFFF); in a PNG, pixels with alpha\n"
    "                           below 128 are\n"
    "  --crlf                   end the statement's lines (and the comment\n"
    "                           lines) with CR LF, not LF\n"
    "  --name GRAPHIC           dimgrob: the graphic variable, G0 to G9, or G?\n"
    "                           (the default) for the user to fill in\n"
    "  --name NAME              icon: the ICON's name, 1 to 32 letters, digits\n"
    "                           or underscores (default name)\n"
    "  --tile WxH[+GAP][@X,Y]   a statement for each whole tile of W x H pixels\n"
    "                           (1 to 256), GAP pixels apart, the first one's\n"
    "                           top left at X,Y (default 0 and 0,0); the\n"
    "                           partial tiles at the right and bottom are left\n"
    "                           out, and said so on standard error\n"
    "  --skip-empty             with --tile: leave out tiles that are all\n"
    "                           transparent\n"
    "  --frames A-B             a sprite's frames A to B only (A alone: one frame)\n"
    "  --layer NAME             a sprite's layer NAME alone, shown or hidden,\n"
    "                           instead of its shown layers composed\n"
    "  -o DIR                   dimgrob and icon: write each statement, alone,\n"
    "                           to a file in the existing folder DIR named\n"
    "                           after its IMAGE: sprite.png gives DIR/sprite.txt;\n"
    "                           with --tile each tile's, alone, to DIR/sheet-N.txt\n"
    "                           for tile N of sheet.png, and each frame's to\n"
    "                           DIR/walk-N.txt for frame N of walk.aseprite\n"
    "  -o OUT                   image: the picture file to write\n"
    "  -h, --help               print this help\n"
    "\n"
    "Exit status: 0 done, 1 bad input (any IMAGE failed), 2 usage error (also an\n"
    "IMAGE without a whole tile, a sprite without the frames or the layer asked\n"
    "for, or --frames or --layer for a picture, found once the IMAGE is read: it\n"
    "gets its line on standard error and the other IMAGEs are still done).\n";

struct UsageError {
  std::string message;
};

// A failure that belongs to another file than the input (the output). A
// message that names its file itself ("OUT is read-only", as cp words it)
// comes with no file.
struct FileFailure {
  std::string file;
  std::string message;
};

// Standard output can no longer be written: no later input could be either.
struct StandardOutputFailure {
  std::string message;
};

// An option that does not fit the input (--tile's tile larger than the
// picture, --frames beyond the sprite's frames): a usage error, found only
// once the input is read, so it belongs to the input.
struct InputMisfit {
  std::string message;
};

// How one input ended, the worse the larger; the exit status of the run is
// the worst of its inputs'.
enum ExitStatus { kDone = 0, kFailed = 1, kMisused = 2 };

struct Options {
  std::string command;
  std::optional<ColorValue> transparent;
  bool crlf = false;
  // image: the picture file; dimgrob and icon: the folder of the statement
  // files (nothing: standard output).
  std::optional<std::string> output;
  // The graphic variable (dimgrob) or the ICON name; the command's default
  // unless --name gave one.
  std::string name;
  std::vector<std::string> operands;
  bool help = false;
  // dimgrob and icon: the sheet's tiles, a statement each.
  std::optional<TileLayout> tiles;
  bool skipEmpty = false;
  // dimgrob and icon, for sprites: the frames (every one when none) and the
  // one layer (the shown layers composed when none).
  std::optional<FrameRange> frames;
  std::optional<std::string> layer;
};

// Where one input's statement goes: its text a piece at a time.
using Sink = StatementSink;

// What -o DIR names the input `path`'s files after: the input's own file
// name without its extension ("sprite.png" -> "sprite"). A name that
// starts with its only dot (".hidden") has no extension.
std::string_view StemOf(std::string_view path) {
  std::string_view name = path.substr(path.find_last_of(kPathSeparators) + 1);  // npos + 1 is 0: the whole path
  if (name.empty() || name == "." || name == "..") {
    throw UsageError{"'" + std::string(path) + "' names no file to name a statement file after"};
  }
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

// "DIR/" + `name`.
std::string InFolder(std::string_view folder, std::string_view name) {
  std::string file(folder);
  if (file.empty() || kPathSeparators.find(file.back()) == std::string_view::npos) file += '/';
  return file.append(name);
}

// "DIR/" + the stem.
std::string StemIn(std::string_view folder, std::string_view path) { return InFolder(folder, StemOf(path)); }

// The file -o DIR gets for the input `path`: DIR/sprite.txt for sprite.png.
std::string StatementFileIn(std::string_view folder, std::string_view path) {
  return StemIn(folder, path).append(".txt");
}

// The file -o DIR gets for tile `index` of the sheet `path`: sheet.png's
// tile 5 goes to DIR/sheet-5.txt. The tile number is the last dash's
// digits, so two sheets of different names never share a file.
std::string TileFileIn(std::string_view folder, std::string_view path, std::int64_t index) {
  return StemIn(folder, path).append("-").append(std::to_string(index)).append(".txt");
}

// The stem of a tile file's name, "sheet" for "sheet-5.txt"; nothing for a
// name of another form.
std::optional<std::string_view> TileFileStem(std::string_view name) {
  if (!name.ends_with(".txt")) return std::nullopt;
  name.remove_suffix(4);
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || dash + 1 == name.size()) return std::nullopt;
  const std::string_view digits = name.substr(dash + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // never written with leading zeros
  return name.substr(0, dash);
}

std::string DisplayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// Whether the input's name is a sprite file's (.aseprite, .ase, .gif): what
// -o DIR expects of it before it is read.
bool HasSpriteFileName(std::string_view path) {
  const std::string lower = Lower(path);
  return lower.ends_with(".aseprite") || lower.ends_with(".ase") || lower.ends_with(".gif");
}

// No output may replace an input, under whatever name or link it is
// reached: `-o .` would otherwise write pic.txt's statement over a BMP
// named pic.txt, and a hard link to an input is that input too. Only
// outputs that exist can be inputs; checked before anything is read or
// written.
class InputFiles {
 public:
  explicit InputFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      const std::optional<FileIdentity> identity = path == "-" ? IdentityOfStandardInput() : IdentityOf(path);
      if (identity) inputs_.emplace(*identity, &path);
    }
  }

  void CheckIsNone(const std::string& output) const {
    if (inputs_.empty()) return;
    const std::optional<FileIdentity> identity = IdentityOf(output);
    if (!identity) return;
    if (const auto input = inputs_.find(*identity); input != inputs_.end()) {
      throw UsageError{"'" + output + "' is the same file as the input '" + DisplayName(*input->second) +
                       "': an output never replaces an input"};
    }
  }

 private:
  struct Less {
    bool operator()(const FileIdentity& a, const FileIdentity& b) const {
      return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
    }
  };
  std::map<FileIdentity, const std::string*, Less> inputs_;
};

// -o DIR for dimgrob and icon: DIR must be a folder that exists, no two
// inputs may give the same statement file, so that a later input never
// replaces an earlier one's file, and no statement file may be an input.
// All of it is checked before anything is read or written.
void CheckStatementFiles(const Options& options) {
  const std::string& folder = *options.output;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(folder), error);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw UsageError{"-o names no folder: '" + folder + "': " + std::strerror(ENOENT)};
  }
  if (error) throw UsageError{"-o names no folder: '" + folder + "': " + error.message()};
  if (!std::filesystem::is_directory(status)) {
    throw UsageError{"-o names no folder: '" + folder + "' is not a directory"};
  }
  // With tiles the files are DIR/STEM-N.txt: two inputs of one stem would
  // share every file, and inputs of different stems none. A sprite file
  // (by its name: what it holds is known only once it is read) may give
  // DIR/STEM.txt, with one frame, or DIR/STEM-N.txt, and claims both; a
  // picture's DIR/walk-3.txt is then one of walk.aseprite's files too.
  const bool tiles = options.tiles.has_value();
  std::map<std::string, const std::string*> inputOf;  // file names in DIR
  std::set<std::string, std::less<>> stems;           // of the inputs that may give STEM-N.txt
  const auto claim = [&](const std::string& name, const std::string& path) {
    const auto [at, added] = inputOf.emplace(name, &path);
    if (!added) {
      throw UsageError{"'" + *at->second + "' and '" + path + "' would both be written to '" +
                       InFolder(folder, at->first) + "'"};
    }
  };
  for (const std::string& path : options.operands) {
    if (path == "-") throw UsageError{"standard input (-) has no file name to name a statement file in -o DIR after"};
    const std::string stem(StemOf(path));
    if (tiles || HasSpriteFileName(path)) {
      claim(stem + "-N.txt", path);
      stems.insert(stem);
    }
    if (!tiles) claim(stem + ".txt", path);
  }
  for (const auto& [name, path] : inputOf) {
    const auto stem = TileFileStem(name);
    if (!stem || !stems.contains(*stem) || StemOf(*path) == *stem) continue;
    const std::string& numbered = *inputOf.at(std::string(*stem) + "-N.txt");
    throw UsageError{"'" + numbered + "' and '" + *path + "' would both be written to '" + InFolder(folder, name) +
                     "'"};
  }
  const InputFiles inputs(options.operands);
  for (const auto& [name, path] : inputOf)
    if (!name.ends_with("-N.txt")) inputs.CheckIsNone(InFolder(folder, name));
  if (stems.empty()) return;
  // How many tiles a sheet or frames a sprite has is known only once it is
  // read: every file in DIR that one could be written to is looked at
  // instead.
  for (std::filesystem::directory_iterator entry(PathFromUtf8(folder), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::u8string name8 = entry->path().filename().u8string();
    const std::string name(name8.begin(), name8.end());
    const auto stem = TileFileStem(name);
    if (stem && stems.contains(*stem)) inputs.CheckIsNone(InFolder(folder, name));
  }
  if (error) throw UsageError{"-o names a folder that cannot be read: '" + folder + "': " + error.message()};
}

// "WxH[+GAP][@X,Y]" as a layout; a usage error naming the text otherwise.
TileLayout ParseTileLayout(std::string_view text) {
  const std::string form = "--tile takes WxH[+GAP][@X,Y], as 16x16 or 16x24+2@1,1, not '" + std::string(text) + "'";
  std::string_view rest = text;
  // A number of up to six digits: anything longer is out of every range.
  auto number = [&]() -> std::int32_t {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    if (n == 0 || n > 6) throw UsageError{form};
    std::int32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value * 10 + (rest[i] - '0');
    rest.remove_prefix(n);
    return value;
  };
  auto skip = [&](char c) {
    if (rest.empty() || rest[0] != c) return false;
    rest.remove_prefix(1);
    return true;
  };
  TileLayout layout;
  layout.width = number();
  if (!skip('x')) throw UsageError{form};
  layout.height = number();
  layout.gap = skip('+') ? number() : 0;
  if (skip('@')) {
    layout.offsetX = number();
    if (!skip(',')) throw UsageError{form};
    layout.offsetY = number();
  } else {
    layout.offsetX = layout.offsetY = 0;
  }
  if (!rest.empty()) throw UsageError{form};
  const auto side = [](std::int32_t v) { return v >= TileLayout::kMinSide && v <= TileLayout::kMaxSide; };
  if (!side(layout.width) || !side(layout.height)) {
    throw UsageError{"--tile: a tile is 1 to 256 pixels wide and high, not " + std::to_string(layout.width) + " x " +
                     std::to_string(layout.height)};
  }
  if (!layout.IsValid()) {
    throw UsageError{"--tile: the gap and the first tile's position are 0 to " + std::to_string(TileLayout::kMaxGap) +
                     " pixels, not '" + std::string(text) + "'"};
  }
  return layout;
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool operandsOnly = false;
  bool named = false;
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
    } else if (arg == "--name" || arg.starts_with("--name=")) {
      options.name = arg == "--name" ? value(arg) : std::string(arg.substr(std::strlen("--name=")));
      named = true;
    } else if (arg == "--tile" || arg.starts_with("--tile=")) {
      const std::string text = arg == "--tile" ? value(arg) : std::string(arg.substr(std::strlen("--tile=")));
      options.tiles = ParseTileLayout(text);
    } else if (arg == "--skip-empty") {
      options.skipEmpty = true;
    } else if (arg == "--frames" || arg.starts_with("--frames=")) {
      const std::string text = arg == "--frames" ? value(arg) : std::string(arg.substr(std::strlen("--frames=")));
      options.frames = ParseFrameRange(text);
      if (!options.frames) {
        throw UsageError{"--frames takes A-B or A, frames counted from 0, as 0-7 or 3, not '" + text + "'"};
      }
    } else if (arg == "--layer" || arg.starts_with("--layer=")) {
      options.layer = arg == "--layer" ? value(arg) : std::string(arg.substr(std::strlen("--layer=")));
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
  if (options.operands.empty()) throw UsageError{"no input file given"};
  if (c == "image") {
    if (options.operands.size() > 1) throw UsageError{"image reads one statement: more than one input file given"};
    if (!options.output || options.output->empty()) throw UsageError{"image needs -o OUT"};
    if (options.transparent || options.crlf) throw UsageError{"image takes no --transparent or --crlf"};
    if (named) throw UsageError{"image takes no --name"};
    if (options.tiles || options.skipEmpty) throw UsageError{"image takes no --tile or --skip-empty"};
    if (options.frames || options.layer) throw UsageError{"image takes no --frames or --layer"};
    InputFiles(options.operands).CheckIsNone(*options.output);
    return options;
  }
  if (c == "icon" && options.crlf) throw UsageError{"icon takes no --crlf"};
  if (options.skipEmpty && !options.tiles) throw UsageError{"--skip-empty is for --tile: it leaves out empty tiles"};
  // Standard input can be read only once.
  if (std::count(options.operands.begin(), options.operands.end(), "-") > 1) {
    throw UsageError{"standard input (-) is given more than once"};
  }
  if (c == "dimgrob") {
    if (!named) options.name = kAnyGraphic;
    if (!IsGraphicName(options.name)) {
      throw UsageError{"--name for dimgrob takes G? or G0 to G9, not '" + options.name + "'"};
    }
  } else {
    if (!named) options.name = kIconName;
    if (!IsConverterIconName(options.name)) {
      throw UsageError{"--name for icon takes 1 to 32 letters, digits or underscores, not '" + options.name + "'"};
    }
  }
  if (options.output) CheckStatementFiles(options);
  return options;
}

enum class OutputKind { Png, Bmp };

OutputKind OutputKindOf(const std::string& path) {
  const std::string lower = Lower(path);
  if (lower.ends_with(".png")) return OutputKind::Png;
  if (lower.ends_with(".bmp")) return OutputKind::Bmp;
  throw UsageError{"OUT must end in .png or .bmp: '" + path + "'"};
}

void WriteStdout(std::string_view text) {
  if (const int error = WriteStandardOutput(text); error != 0) throw StandardOutputFailure{std::strerror(error)};
}

// The whole input file; an empty one is bad input for every command.
InputBytes ReadNonEmptyInput(const std::string& path) {
  InputBytes bytes = ReadInput(path);
  CheckNotEmpty(bytes.Span());
  return bytes;
}

std::string_view LineBreak(const Options& options) { return options.crlf ? "\r\n" : "\n"; }

void Image(const Options& options) {
  const OutputKind kind = OutputKindOf(*options.output);
  ImageFileBytes file(std::vector<std::uint8_t>{});
  {
    // One output buffer besides the picture: the PNG as the encoder made
    // it, or the BMP; the input goes once the picture is read.
    const InputBytes bytes = ReadNonEmptyInput(options.operands[0]);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const Picture picture = ReadStatementPicture(text);
    file = MakeImageFile(picture, kind == OutputKind::Png ? ImageFormat::Png : ImageFormat::Bmp);
  }
  const std::span<const std::uint8_t> out = file.Span();
  try {
    WriteFileAtomically(*options.output, out);
  } catch (const ReadOnlyFile& f) {
    throw FileFailure{"", f.what()};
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

// Runs the conversion of the input `path`. A failure prints its one line,
// naming the input or the output file it belongs to, and gives kFailed
// (kMisused for an option that does not fit it), so that the caller can go on with
// the next input. Standard output failing passes through: no later input
// could be written either.
ExitStatus Convert(const std::string& path, const std::function<void()>& convert) {
  try {
    convert();
    return kDone;
  } catch (const InputMisfit& m) {
    PrintError(DisplayName(path), m.message);
    return kMisused;
  } catch (const FileFailure& f) {
    PrintError(f.file, f.message);
  } catch (const std::exception& e) {
    PrintError(DisplayName(path), ConversionFailureText(e));
  }
  return kFailed;
}

// The pixels at the right and bottom of a sheet that belong to no whole
// tile, in words; nothing when there are none. Only the partial tiles
// count: a gap after the last tile is no tile.
std::optional<std::string> PartialTilesText(const TileGrid& grid, std::int32_t width, std::int32_t height) {
  const TileLayout& layout = grid.Layout();
  const auto pixels = [](std::int64_t n) { return std::to_string(n) + (n == 1 ? " pixel" : " pixels"); };
  const std::int64_t right =
      grid.HasPartialColumn() ? width - (layout.offsetX + grid.Columns() * (layout.width + layout.gap)) : 0;
  const std::int64_t bottom =
      grid.HasPartialRow() ? height - (layout.offsetY + grid.Rows() * (layout.height + layout.gap)) : 0;
  std::string text;
  if (right > 0 && bottom > 0) {
    text = pixels(right) + " at the right and " + std::to_string(bottom) + " at the bottom are";
  } else if (right > 0) {
    text = pixels(right) + " at the right " + (right == 1 ? "is" : "are");
  } else if (bottom > 0) {
    text = pixels(bottom) + " at the bottom " + (bottom == 1 ? "is" : "are");
  } else {
    return std::nullopt;
  }
  return text + " no whole tile; left out";
}

// An input read and checked whole before anything of it is written (see
// OpenConverterRows and ReadSpriteInput), so that a damaged file fails with
// its one line and no part of a statement: a picture's rows, read from the
// file's bytes, or a sprite of several frames with the frames and the
// layer asked of it. A sprite of one frame is that frame's picture.
struct Input {
  InputBytes bytes;
  std::unique_ptr<PictureRows> rows;
  std::optional<SpriteInput> sprite;
  FrameRange frames;
  std::optional<int> layer;
};

Input ReadImage(const Options& options, const std::string& path) {
  Input input;
  input.bytes = ReadNonEmptyInput(path);
  if (!LooksLikeSpriteFile(input.bytes.Span())) {
    if (options.frames || options.layer) {
      throw InputMisfit{"--frames and --layer are for sprite files (.aseprite, .ase, .gif); this is a picture"};
    }
    input.rows = OpenConverterRows(input.bytes.Span(), options.transparent.value_or(kDefaultTransparent));
    return input;
  }
  // The frames are composed from the file's bytes, which stay.
  SpriteInput sprite = ReadSpriteInput(input.bytes.Span());
  try {
    input.frames = ChooseFrames(sprite.FrameCount(), options.frames);
    if (options.layer) input.layer = FindLayer(sprite, *options.layer);
  } catch (const Failure& misfit) {
    throw InputMisfit{misfit.what()};
  }
  const int frames = sprite.FrameCount();
  if (options.tiles && frames > 1) {
    throw InputMisfit{"--tile cuts one picture into tiles; the sprite has " + std::to_string(frames) + " frames"};
  }
  // What the frames show otherwise than the file means, once the file is
  // known to be converted.
  for (const std::string& note : sprite.Notes()) PrintError(DisplayName(path), note);
  if (frames == 1) {
    input.rows = FrameRows(sprite, 0, input.layer);
  } else {
    input.sprite = std::move(sprite);
  }
  return input;
}

// One statement of an input, handed to a StatementVisitor: its number
// among the input's statements (a tile's or a frame's), none for an
// input's only statement, and a function that hands its text, the comment
// line that goes with it included, to a sink a piece at a time.
using StatementText = std::function<void(const Sink&)>;
using StatementVisitor = std::function<void(std::optional<std::int64_t> index, const StatementText& text)>;

// A picture's statement. It is written out a piece at a time while the
// rows are read, so the converter holds the input file, a row and one piece
// of text, never the picture or the whole text. The rows cannot fail on the
// input once ReadImage has them; what can still fail after the first piece
// went out is the writing itself (standard output closed or full), which
// ends the converter with exit status 1 and its one line after the pieces
// written.
void PictureStatement(const Options& options, Input input, const StatementVisitor& visit) {
  if (options.command == "dimgrob") {
    visit(std::nullopt, [&](const Sink& out) { WriteConverterDimgrob(*input.rows, LineBreak(options), options.name, out); });
    return;
  }
  // The encoder reads the rows a row at a time; the input goes before the
  // text is written.
  const EncodedPng png = EncodeIconPng(*input.rows);
  input = {};
  visit(std::nullopt, [&](const Sink& out) { WriteConverterIcon(png, options.name, out); });
}

// Each chosen frame's statement, after its comment line on standard output
// (a file of its own names the frame already).
void FrameStatements(const Options& options, const std::string& path, const Input& input,
                     const StatementVisitor& visit) {
  FrameStatementOptions frameOptions;
  frameOptions.icon = options.command == "icon";
  frameOptions.name = options.name;
  frameOptions.lineBreak = LineBreak(options);
  frameOptions.documentName = Printable(DisplayName(path));
  frameOptions.commentLines = !options.output;
  VisitFrameStatements(*input.sprite, input.frames, input.layer, frameOptions,
                       [&](int frame, const StatementText& text) { visit(frame, text); });
}

// The sheet `path`'s tiles, each handed to `visit` to be written, read a
// row of tiles at a time (see WriteTileStatements): the converter holds the
// file, one row of tiles' pixels and one piece of text. A picture without a
// whole tile is an InputMisfit, found before anything is written; partial
// tiles are said once on standard error, before the first tile.
void TileStatements(const Options& options, const std::string& path, const PictureRows& rows,
                    const StatementVisitor& visit) {
  const std::int32_t width = rows.Width();
  const std::int32_t height = rows.Height();
  const TileLayout& layout = *options.tiles;
  const TileGrid grid(layout, width, height);
  if (grid.Count() == 0) {
    std::string at;
    if (layout.offsetX != 0 || layout.offsetY != 0)
      at = " at " + std::to_string(layout.offsetX) + "," + std::to_string(layout.offsetY);
    throw InputMisfit{"The picture is " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; it holds no whole tile of " + std::to_string(layout.width) + " x " +
                      std::to_string(layout.height) + " pixels" + at};
  }
  if (const auto partial = PartialTilesText(grid, width, height)) PrintError(DisplayName(path), *partial);

  TileStatementOptions tileOptions;
  tileOptions.kind = options.command == "icon" ? TileStatementKind::kIcon : TileStatementKind::kDimgrob;
  tileOptions.documentName = Printable(DisplayName(path));
  tileOptions.graphic = options.name;
  tileOptions.iconName = options.name;
  tileOptions.skipEmpty = options.skipEmpty;
  tileOptions.lineBreak = LineBreak(options);
  // A file of its own names the tile already.
  tileOptions.commentLines = !options.output;
  const TileStatementsWritten done = WriteTileStatements(rows, layout, tileOptions, [&](const TileText& tile) {
    visit(tile.Index(), [&](const Sink& out) { tile.WriteTo(out); });
  });
  // Nothing on standard output and no file is no sign of success on its own:
  // say why there is nothing.
  if (done.written == 0 && done.skipped > 0) {
    const std::string count = done.skipped == 1 ? "the only tile is" : "all " + std::to_string(done.skipped) + " tiles are";
    PrintError(DisplayName(path), count + " empty; no tile was written");
  }
}

// The input `path`'s statements, in order, each handed to `visit`.
void ConvertInput(const Options& options, const std::string& path, const StatementVisitor& visit) {
  Input input = ReadImage(options, path);
  if (input.sprite) {
    FrameStatements(options, path, input, visit);
  } else if (options.tiles) {
    TileStatements(options, path, *input.rows, visit);
  } else {
    PictureStatement(options, std::move(input), visit);
  }
}

// Pieces of text for standard output, gathered into pieces of a useful
// size: a tile of 16 x 16 is a comment line and a statement of a kilobyte,
// and a write for each would cost more than making it.
class Gatherer {
 public:
  explicit Gatherer(const Sink& out) : out_(out) {}
  void operator()(std::string_view piece) {
    if (gathered_.size() + piece.size() > kGathered) Flush();
    if (piece.size() >= kGathered) {
      out_(piece);
    } else {
      gathered_.append(piece);
    }
  }
  void Flush() {
    if (gathered_.empty()) return;
    out_(gathered_);
    gathered_.clear();
  }

 private:
  static constexpr std::size_t kGathered = 256 * 1024;
  const Sink& out_;
  std::string gathered_;
};

// The inputs' statements on standard output, in order. With several inputs
// an input's only statement comes after a comment line naming its input as
// the command line gave it, escaped as in messages, so that a line break in
// a file name cannot end the comment early (tiles and frames have comment
// lines of their own, which name the input too). The comment goes out with
// the statement's first piece: an input that fails before it has a
// statement leaves no trace in the output. One that fails part way through
// its statement gets that last line ended, so the next comment still starts
// a line of its own; what was gathered of its tiles or frames goes out
// before. Gives the worst of the inputs' ends.
ExitStatus PrintStatements(const Options& options) {
  const bool several = options.operands.size() > 1;
  ExitStatus worst = kDone;
  for (const std::string& path : options.operands) {
    std::string comment;
    bool lineOpen = false;
    const Sink out = [&](std::string_view piece) {
      if (piece.empty()) return;
      if (!comment.empty()) {
        WriteStdout(comment);
        comment.clear();
      }
      WriteStdout(piece);
      lineOpen = piece.back() != '\n';
    };
    Gatherer gathered(out);
    const Sink gather = [&](std::string_view piece) { gathered(piece); };
    const ExitStatus status = Convert(path, [&] {
      try {
        ConvertInput(options, path, [&](std::optional<std::int64_t> index, const StatementText& text) {
          if (index) {
            text(gather);
            return;
          }
          if (several) comment.append("// ").append(Printable(DisplayName(path))).append(LineBreak(options));
          text(out);
        });
      } catch (const StandardOutputFailure&) {
        throw;
      } catch (...) {
        gathered.Flush();
        throw;
      }
      gathered.Flush();
    });
    if (status != kDone && lineOpen) WriteStdout(LineBreak(options));
    worst = std::max(worst, status);
  }
  return worst;
}

// One statement file, made by `produce`: the statement goes into the
// file's temporary twin a piece at a time as it is made, and the file is
// replaced only once it is complete, so a failure leaves the file as it
// was, or absent. A failure of the input passes on as it is, to be reported
// under the input's name; one of the file as a FileFailure under the
// file's.
void WriteStatementFile(const std::string& file, const StatementText& produce) {
  // What the input threw, as against the file's own failures (making,
  // writing, replacing it).
  std::exception_ptr inputFailure;
  try {
    WriteFileAtomically(file, [&](const AtomicFilePieces& put) {
      bool writing = false;
      try {
        produce([&](std::string_view piece) {
          writing = true;
          put(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
          writing = false;
        });
      } catch (...) {
        if (!writing) inputFailure = std::current_exception();
        throw;
      }
    });
  } catch (const ReadOnlyFile& f) {
    throw FileFailure{"", f.what()};  // found before the input was read
  } catch (const Failure& f) {
    if (inputFailure) std::rethrow_exception(inputFailure);
    throw FileFailure{file, f.what()};
  }
}

// Each input's statement alone in its file in the -o folder, or each of
// its tiles' or frames' alone in a file of its own. The files a sprite
// that is not named as one gives were not looked at beforehand: each is
// checked before it is written, so that it neither replaces an input nor a
// file this run wrote for another input. Gives the worst of the inputs'
// ends.
ExitStatus WriteStatementFiles(const Options& options) {
  const InputFiles inputs(options.operands);
  std::map<std::string, const std::string*> writtenFor;
  ExitStatus worst = kDone;
  for (const std::string& path : options.operands) {
    const ExitStatus status = Convert(path, [&] {
      ConvertInput(options, path, [&](std::optional<std::int64_t> index, const StatementText& text) {
        const std::string file =
            index ? TileFileIn(*options.output, path, *index) : StatementFileIn(*options.output, path);
        const auto [at, added] = writtenFor.emplace(file, &path);
        if (!added && at->second != &path) {
          throw InputMisfit{"'" + file + "' was written for '" + DisplayName(*at->second) +
                            "' already; it is not replaced"};
        }
        if (index && !options.tiles && !HasSpriteFileName(path)) {
          try {
            inputs.CheckIsNone(file);
          } catch (const UsageError& e) {
            throw InputMisfit{e.message};
          }
        }
        WriteStatementFile(file, text);
      });
    });
    worst = std::max(worst, status);
  }
  return worst;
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
    if (options.command == "image") return Convert(options.operands[0], [&] { Image(options); });
    return options.output ? WriteStatementFiles(options) : PrintStatements(options);
  } catch (const StandardOutputFailure& f) {
    PrintError("standard output", f.message);
    return 1;
  }
}

}  // namespace tessaline::cli
