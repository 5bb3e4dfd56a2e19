// The converter's --tile: a sprite sheet's tiles, each tile's statement
// held against what the converter gives for that tile cut out and saved as
// a file of its own, so that the two ways can never drift apart.

#include "core/selection.h"
#include "core/tile_grid.h"
#include "tests/cli/cli_test_support.h"

namespace tessaline::cli {
namespace {

// A sheet of 23 x 14 pixels in many colours, with a transparent block at
// the top right (the 4 x 3 tile 4 of the layouts below is all transparent)
// and some transparent pixels scattered.
Picture Sheet() {
  Picture sheet;
  std::vector<ColorValue> pixels;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 23; ++x) {
      const bool clear = (x >= 17 && x < 21 && y < 3) || (x * 7 + y * 3) % 11 == 0;
      pixels.push_back(clear ? TransparentMarker
                             : RgbToColor(static_cast<std::uint8_t>(x * 11), static_cast<std::uint8_t>(y * 17),
                                          static_cast<std::uint8_t>(x * y)));
    }
  }
  sheet.Replace(23, 14, std::move(pixels));
  return sheet;
}

enum class Format { Png, Bmp };

std::string FileBytes(const Picture& picture, Format format) {
  return AsString(format == Format::Png ? EncodePng(picture) : EncodeBmp24(picture));
}

class CliTiles : public Cli {
 protected:
  // What the converter prints for `picture` saved as a file of its own
  // (the tile cut out), with `options`.
  std::string StatementOfItsOwn(const Picture& picture, Format format, std::vector<std::string> options) const {
    const TestPath file = File(format == Format::Png ? "cut.png" : "cut.bmp");
    WriteAll(file, FileBytes(picture, format));
    options.push_back(file);
    const Result r = Run(options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }

  // Each of `tiles` of the sheet after its comment line, as --tile should
  // print them, built from the tiles cut out.
  std::string ExpectedTiles(const Picture& sheet, Format format, const TileLayout& layout, const std::string& name,
                            const std::vector<std::int64_t>& tiles, const std::vector<std::string>& options,
                            const std::string& lineBreak) const {
    const TileGrid grid(layout, sheet.GetWidth(), sheet.GetHeight());
    std::string text;
    for (const std::int64_t index : tiles) {
      const TileCell cell = *grid.CellOf(index);
      text += "// " + name + " tile " + std::to_string(index) + " (row " + std::to_string(cell.row) + ", column " +
              std::to_string(cell.column) + ")" + lineBreak;
      text += StatementOfItsOwn(CopyArea(sheet, *grid.Rect(index)), format, options);
    }
    return text;
  }
};

std::vector<std::int64_t> Upto(std::int64_t count) {
  std::vector<std::int64_t> all;
  for (std::int64_t i = 0; i < count; ++i) all.push_back(i);
  return all;
}

// Every tile, in reading order, is exactly the statement of that tile cut
// out, for sizes, gaps and offsets, both statements, both file kinds, and
// the options that reach the statement. Partial tiles are left out with
// one line on standard error and exit status 0.
TEST_F(CliTiles, EachTileIsTheStatementOfThatTileCutOut) {
  const Picture sheet = Sheet();
  struct Case {
    std::string tile;
    TileLayout layout;
    std::int64_t count;
    std::string partial;  // standard error's text after the file's name
  };
  const Case cases[] = {
      {"4x3", {4, 3, 0, 0, 0}, 5 * 4, "3 pixels at the right and 2 at the bottom are no whole tile; left out"},
      {"23x7", {23, 7, 0, 0, 0}, 2, ""},
      {"5x4+1@0,1", {5, 4, 0, 1, 1}, 4 * 2, "3 pixels at the bottom are no whole tile; left out"},
      {"5x4+1@4,0", {5, 4, 4, 0, 1}, 3 * 3, "1 pixel at the right is no whole tile; left out"},
      {"5x4+1@3,2", {5, 4, 3, 2, 1}, 3 * 2, "2 pixels at the right and 2 at the bottom are no whole tile; left out"},
      // A gap after the last column, at the edge, is no partial tile.
      {"7x14+1@7,0", {7, 14, 7, 0, 1}, 2, ""},
      {"1x1@22,13", {1, 1, 22, 13, 0}, 1, ""},
      {"11x14+1", {11, 14, 0, 0, 1}, 2, ""},
  };
  const std::vector<std::string> optionSets[] = {
      {"dimgrob"}, {"dimgrob", "--crlf", "--name", "G2"}, {"icon", "--name", "walk"}};
  for (const Format format : {Format::Png, Format::Bmp}) {
    const std::string name = format == Format::Png ? "sheet.png" : "sheet.bmp";
    WriteAll(File(name), FileBytes(sheet, format));
    for (const Case& c : cases) {
      for (const auto& options : optionSets) {
        SCOPED_TRACE(name + " --tile " + c.tile + " " + options.back());
        const std::string lineBreak = options.size() > 1 && options[1] == "--crlf" ? "\r\n" : "\n";
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--tile", c.tile, File(name)});
        const Result r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, ExpectedTiles(sheet, format, c.layout, File(name), Upto(c.count), options, lineBreak));
        EXPECT_EQ(r.err, c.partial.empty() ? "" : "tessaline-cli: " + File(name).string() + ": " + c.partial + "\n");
      }
    }
  }
}

// --skip-empty leaves out the tiles that are all transparent, by the
// file's own transparency (--transparent for a BMP), and the tiles that
// are left keep their numbers; several sheets follow one another, each
// tile's comment naming its sheet.
TEST_F(CliTiles, SkipEmptyAndSeveralSheets) {
  const Picture sheet = Sheet();
  WriteAll(File("a.png"), FileBytes(sheet, Format::Png));
  Picture black = sheet;  // the transparent block black in the BMP
  for (int y = 0; y < 3; ++y)
    for (int x = 17; x < 21; ++x) black.SetPixel(x, y, kBlack);
  WriteAll(File("b.bmp"), FileBytes(black, Format::Bmp));
  const TileLayout layout{4, 3, 1, 0, 0};
  std::vector<std::int64_t> notFour = Upto(5 * 4);
  notFour.erase(notFour.begin() + 4);

  Result r = Run({"dimgrob", "--tile=4x3@1,0", "--skip-empty", File("a.png"), File("b.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedTiles(sheet, Format::Png, layout, File("a.png"), notFour, {"dimgrob"}, "\n") +
                       ExpectedTiles(black, Format::Bmp, layout, File("b.bmp"), Upto(5 * 4), {"dimgrob"}, "\n"));
  EXPECT_EQ(r.err, "tessaline-cli: " + File("a.png").string() + ": 2 pixels at the right and 2 at the bottom are " +
                       "no whole tile; left out\n" + "tessaline-cli: " + File("b.bmp").string() +
                       ": 2 pixels at the right and 2 at the bottom are no whole tile; left out\n");

  // Black transparent: the BMP's tile 4 is empty now (and its transparent
  // pixels elsewhere ordinary near-white ones).
  r = Run({"icon", "--tile", "4x3@1,0", "--skip-empty", "--transparent", "#000000", File("b.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            ExpectedTiles(black, Format::Bmp, layout, File("b.bmp"), notFour, {"icon", "--transparent", "#000000"}, "\n"));
}

// A sheet whose tiles are all empty gives no statement; the converter says
// so rather than end in silence, and still ends well (nothing went wrong).
TEST_F(CliTiles, SkipEmptyWithEveryTileEmptySaysSo) {
  Picture clear;
  clear.Replace(8, 3, std::vector<ColorValue>(24, TransparentMarker));
  WriteAll(File("clear.png"), FileBytes(clear, Format::Png));
  fs::create_directories(File("out"));
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"dimgrob", "--tile", "4x3", "--skip-empty", File("clear.png")}, "all 2 tiles are empty"},
      {{"icon", "--tile", "8x3", "--skip-empty", "-o", File("out"), File("clear.png")}, "the only tile is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tessaline-cli: " + File("clear.png").string() + ": " + c.said + "; no tile was written\n");
  }
  EXPECT_TRUE(fs::is_empty(File("out")));
}

// The tiles' comment lines name the file as the batch's comment lines do:
// escaped, so that a line break in a name cannot end the line early, and
// standard input as <stdin>.
TEST_F(CliTiles, CommentLinesNameTheFileEscaped) {
  const Picture sheet = Sheet();
  const std::string png = FileBytes(sheet, Format::Png);
  const std::string name = SystemTakesName("two\nlines.png") ? "two\nlines.png" : "two lines.png";
  const std::string shown = SystemTakesName("two\nlines.png") ? "two\\nlines.png" : "two lines.png";
  WriteAll(File(name), png);
  const Result r = Run({"dimgrob", "--tile", "23x7", File(name), "-"}, png);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedTiles(sheet, Format::Png, {23, 7, 0, 0, 0}, File(shown), {0, 1}, {"dimgrob"}, "\n") +
                       ExpectedTiles(sheet, Format::Png, {23, 7, 0, 0, 0}, "<stdin>", {0, 1}, {"dimgrob"}, "\n"));
}

// -o DIR: each tile alone, with no comment line, in DIR/STEM-N.txt, N the
// tile's number; skipped tiles get no file. A sheet without a whole tile is
// the file's usage error, and the other sheets are still done.
TEST_F(CliTiles, OutputFolderGetsAFilePerTile) {
  const Picture sheet = Sheet();
  Picture cleared = sheet;  // its tile 3 all transparent
  FillArea(cleared, PixelRect{12, 7, 23, 13}, TransparentMarker);
  fs::create_directories(File("out"));
  WriteAll(File("a.png"), FileBytes(cleared, Format::Png));
  WriteAll(File("b.v2.bmp"), FileBytes(sheet, Format::Bmp));
  Picture small;
  small.Replace(3, 20, std::vector<ColorValue>(60, kBlack));
  WriteAll(File("small.bmp"), FileBytes(small, Format::Bmp));

  const Result r = Run({"dimgrob", "--crlf", "--tile", "11x6+1", "--skip-empty", "-o", File("out"), File("a.png"),
                        File("small.bmp"), File("b.v2.bmp")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tessaline-cli: " + File("small.bmp").string() +
                       ": The picture is 3 x 20 pixels; it holds no whole tile of 11 x 6 pixels\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(File("out"))) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Tile 1 (the top right) holds the transparent block and scattered
  // transparent pixels, but not only those.
  EXPECT_EQ(names, (std::vector<std::string>{"a-0.txt", "a-1.txt", "a-2.txt", "b.v2-0.txt", "b.v2-1.txt",
                                             "b.v2-2.txt", "b.v2-3.txt"}));
  const TileGrid grid({11, 6, 0, 0, 1}, 23, 14);
  for (const std::int64_t index : Upto(4)) {
    const std::string n = std::to_string(index);
    if (index < 3) {
      EXPECT_EQ(ReadAll(File("out/a-" + n + ".txt")),
                StatementOfItsOwn(CopyArea(cleared, *grid.Rect(index)), Format::Png, {"dimgrob", "--crlf"}))
          << n;
    }
    EXPECT_EQ(ReadAll(File("out/b.v2-" + n + ".txt")),
              StatementOfItsOwn(CopyArea(sheet, *grid.Rect(index)), Format::Bmp, {"dimgrob", "--crlf"}))
        << n;
  }

  // ICON statements, and an existing file replaced.
  WriteAll(File("out/a-0.txt"), "old");
  const Result icon = Run({"icon", "--tile", "23x14", "-o", File("out"), File("a.png")});
  EXPECT_EQ(icon.exitCode, 0) << icon.err;
  EXPECT_EQ(ReadAll(File("out/a-0.txt")), StatementOfItsOwn(cleared, Format::Png, {"icon"}));
}

// Wrong tiles, and options that do not go together, are usage errors found
// before anything is read: exit status 2, the reason and the usage.
TEST_F(CliTiles, UsageErrors) {
  WriteAll(File("a.png"), FileBytes(Sheet(), Format::Png));
  const std::string form = "--tile takes WxH[+GAP][@X,Y], as 16x16 or 16x24+2@1,1, not ";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"dimgrob", "--tile", "0x16"}, "--tile: a tile is 1 to 256 pixels wide and high, not 0 x 16"},
      {{"dimgrob", "--tile", "16x0"}, "--tile: a tile is 1 to 256 pixels wide and high, not 16 x 0"},
      {{"icon", "--tile=257x16"}, "--tile: a tile is 1 to 256 pixels wide and high, not 257 x 16"},
      {{"dimgrob", "--tile", "16x16+8193"},
       "--tile: the gap and the first tile's position are 0 to 8192 pixels, not '16x16+8193'"},
      {{"dimgrob", "--tile", "16x16@0,9000"},
       "--tile: the gap and the first tile's position are 0 to 8192 pixels, not '16x16@0,9000'"},
      {{"dimgrob", "--tile", "16"}, form + "'16'"},
      {{"dimgrob", "--tile", "16x"}, form + "'16x'"},
      {{"dimgrob", "--tile", "x16"}, form + "'x16'"},
      {{"dimgrob", "--tile", "-1x16"}, form + "'-1x16'"},
      {{"dimgrob", "--tile", "16X16"}, form + "'16X16'"},
      {{"dimgrob", "--tile", "16 x 16"}, form + "'16 x 16'"},
      {{"dimgrob", "--tile", "16x16+"}, form + "'16x16+'"},
      {{"dimgrob", "--tile", "16x16@1"}, form + "'16x16@1'"},
      {{"dimgrob", "--tile", "16x16@1,"}, form + "'16x16@1,'"},
      {{"dimgrob", "--tile", "16x16@1,1+2"}, form + "'16x16@1,1+2'"},
      {{"dimgrob", "--tile", "16x16 "}, form + "'16x16 '"},
      {{"dimgrob", "--tile", "99999999999999999999x1"}, form + "'99999999999999999999x1'"},
      {{"dimgrob", "--tile="}, form + "''"},
      {{"dimgrob", "--skip-empty"}, "--skip-empty is for --tile: it leaves out empty tiles"},
      {{"image", "--tile", "4x4", "-o", File("out.png")}, "image takes no --tile or --skip-empty"},
      {{"image", "--skip-empty", "-o", File("out.png")}, "image takes no --tile or --skip-empty"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(File("a.png"));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.err.rfind("tessaline-cli: " + c.message + "\nUsage:\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const Result r = Run({"dimgrob", File("a.png"), "--tile"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tessaline-cli: --tile needs a value\nUsage:\n", 0), 0u) << r.err;
}

// A tile that does not fit in the picture is found once the picture's size
// is read: the file's one line and exit status 2, nothing of that file
// printed, the other files still done.
TEST_F(CliTiles, ATileThatDoesNotFitIsTheFilesUsageError) {
  const Picture sheet = Sheet();
  WriteAll(File("a.png"), FileBytes(sheet, Format::Png));
  WriteAll(File("bad.bmp"), "BM not a picture");
  struct Case {
    std::string tile;
    std::string message;
  };
  const Case cases[] = {
      {"24x2", "The picture is 23 x 14 pixels; it holds no whole tile of 24 x 2 pixels"},
      {"2x15", "The picture is 23 x 14 pixels; it holds no whole tile of 2 x 15 pixels"},
      {"256x256", "The picture is 23 x 14 pixels; it holds no whole tile of 256 x 256 pixels"},
      {"4x4@20,0", "The picture is 23 x 14 pixels; it holds no whole tile of 4 x 4 pixels at 20,0"},
      {"4x4@0,8192", "The picture is 23 x 14 pixels; it holds no whole tile of 4 x 4 pixels at 0,8192"},
  };
  for (const Case& c : cases) {
    const Result r = Run({"dimgrob", "--tile", c.tile, File("a.png")});
    EXPECT_EQ(r.exitCode, 2) << c.tile;
    EXPECT_EQ(r.err, "tessaline-cli: " + File("a.png").string() + ": " + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
  // Among other sheets: a bad file (1) and a misfit (2) give 2.
  WriteAll(File("wide.png"), FileBytes(CopyArea(sheet, {0, 0, 23, 1}), Format::Png));
  const Result r = Run({"dimgrob", "--tile", "23x2", File("wide.png"), File("bad.bmp"), File("a.png")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, ExpectedTiles(sheet, Format::Png, {23, 2, 0, 0, 0}, File("a.png"), Upto(7), {"dimgrob"}, "\n"));
  EXPECT_EQ(r.err, "tessaline-cli: " + File("wide.png").string() +
                       ": The picture is 23 x 1 pixels; it holds no whole tile of 23 x 2 pixels\n" + "tessaline-cli: " +
                       File("bad.bmp").string() + ": Stream read error\n");
}

// -o DIR's refusals reach the tiles' files, before anything is written: two
// sheets of one name would write the same tile files, and a file in DIR
// that a tile would be written to may not be an input, by its name or by
// another (a hard link).
TEST_F(CliTiles, OutputFolderRefusals) {
  const std::string png = FileBytes(Sheet(), Format::Png);
  fs::create_directories(File("out"));
  fs::create_directories(File("other"));
  WriteAll(File("a.png"), png);
  WriteAll(File("other/a.bmp"), FileBytes(Sheet(), Format::Bmp));
  WriteAll(File("out/a-12.txt"), png);  // a picture that happens to have a tile's name
  WriteAll(File("b.png"), png);
  fs::create_hard_link(File("b.png"), File("out/b-0.txt"));
  const std::string out = File("out");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const auto quoted = [](const std::string& text) {
    std::string q = "'";
    return q.append(text).append("'");
  };
  const std::string sameFile = " is the same file as the input ";
  const std::string never = ": an output never replaces an input";
  const Case cases[] = {
      {{File("a.png"), File("other/a.bmp")},
       quoted(File("a.png")) + " and " + quoted(File("other/a.bmp")) + " would both be written to " +
           quoted(out + "/a-N.txt")},
      {{File("a.png"), File("out/a-12.txt")}, quoted(out + "/a-12.txt") + sameFile + quoted(File("out/a-12.txt")) + never},
      {{File("b.png")}, quoted(out + "/b-0.txt") + sameFile + quoted(File("b.png")) + never},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"dimgrob", "--tile", "4x4", "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.err.rfind("tessaline-cli: " + c.message + "\nUsage:\n", 0), 0u) << r.err;
  }
  EXPECT_EQ(ReadAll(File("out/a-12.txt")), png);
  EXPECT_EQ(ReadAll(File("out/b-0.txt")), png);
  EXPECT_FALSE(fs::exists(File("out/a-0.txt")));

  // Names no tile is written to are no outputs: the input may be there.
  fs::rename(File("out/a-12.txt"), File("out/a-012.txt"));
  const Result r = Run({"dimgrob", "--tile", "23x14", "-o", out, File("out/a-012.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(File("out/a-012-0.txt")));
}

}  // namespace
}  // namespace tessaline::cli
