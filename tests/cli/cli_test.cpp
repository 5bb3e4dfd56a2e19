// Runs the real tessaline-cli binary on files made here and looks at its
// output, its standard error and its exit code.

#include "tests/cli/cli_test_support.h"

namespace tessaline::cli {
namespace {

TEST_F(Cli, DimgrobWritesTheEditorsStatement) {
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  const std::string statement = "DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });";

  Result r = Run({"dimgrob", File("example.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, statement + "\n");
  EXPECT_EQ(r.err, "");

  r = Run({"dimgrob", "--crlf", File("example.bmp")});
  EXPECT_EQ(r.out, statement + "\r\n");

  // Another transparent colour: the marker is an ordinary near-white now,
  // and black is transparent.
  r = Run({"dimgrob", "--transparent", "#000000", File("example.bmp")});
  EXPECT_EQ(r.out, "DIMGROB_P(G?, 2, 3, {#7FFF7C007FFF8001:64h ,#1F03E0:64h });\n");

  // Standard input, and a longer picture whose lines all end.
  Picture big;
  big.SetWidth(10);
  big.SetHeight(10);
  r = Run({"dimgrob", "--crlf", "-"}, AsString(EncodeBmp24(big)));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.size(), 276u + 279u + 51u + 6u);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "});\r\n");
}

TEST_F(Cli, PngAlphaDecidesTransparency) {
  // Opaque #FEFFFF, alpha 127 (transparent), alpha 128 (opaque red), alpha 0.
  WriteAll(File("a.png"), Png(4, 1, {0xFE, 0xFF, 0xFF, 255, 1, 2, 3, 127, 0xFF, 0, 0, 128, 0, 0, 0, 0}));
  const Result r = Run({"dimgrob", File("a.png")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Groups from the first pixel up: 7FFF, 8001, 7C00, 8001.
  EXPECT_EQ(r.out, "DIMGROB_P(G?, 4, 1, {#80017C0080017FFF:64h });\n");
}

TEST_F(Cli, IconPrintsOneLine) {
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  const Result r = Run({"icon", File("example.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("ICON name 89504E470D0A1A0A0000000D49484452", 0), 0u);
  EXPECT_EQ(r.out.substr(r.out.size() - 26), "0000000049454E44AE426082;\n");
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

TEST_F(Cli, PicturesSurviveTheRoundTripThroughEitherStatement) {
  // Colours the calculator holds exactly, and transparent pixels.
  Picture original;
  std::vector<ColorValue> pixels;
  for (int i = 0; i < 7 * 5; ++i) {
    const unsigned c5 = static_cast<unsigned>(i * 7) % 32;
    const unsigned c8 = (c5 << 3) | (c5 >> 2);
    pixels.push_back(i % 6 == 0 ? TransparentMarker : RgbToColor(c8, 255 - c8, c8 / 2 & 0xF8));
  }
  for (auto& c : pixels) c = CalcColorToColor(ColorToCalcColor(c, TransparentMarker));
  original.Replace(7, 5, pixels);
  WriteAll(File("in.bmp"), AsString(EncodeBmp24(original)));

  for (const std::string statement : {"dimgrob", "icon"}) {
    for (const std::string ext : {".png", ".bmp"}) {
      SCOPED_TRACE(statement + ext);
      const Result written = Run({statement, File("in.bmp")});
      ASSERT_EQ(written.exitCode, 0) << written.err;
      WriteAll(File("statement.txt"), written.out);
      const TestPath out = File("out" + ext);
      const Result read = Run({"image", "-o", out, File("statement.txt")});
      ASSERT_EQ(read.exitCode, 0) << read.err;
      const std::string bytes = ReadAll(out);
      const InputImage back =
          DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), TransparentMarker);
      EXPECT_EQ(back.picture.GetWidth(), 7);
      EXPECT_EQ(back.picture.GetHeight(), 5);
      std::vector<ColorValue> got = PixelsOf(back.picture);
      // A PNG marks transparency by alpha: count those as the marker.
      for (auto& c : got)
        if (c == back.transparentColor) c = TransparentMarker;
      EXPECT_EQ(got, pixels);
    }
  }
}

TEST_F(Cli, BadInputFailsWithOneLineNamingTheFile) {
  std::string badPlanes = AsString(EncodeBmp24(Example()));
  badPlanes[26] = 2;  // planes
  WriteAll(File("bad.bmp"), badPlanes);
  WriteAll(File("cut.txt"), "DIMGROB_P(G?");
  WriteAll(File("short.txt"), "DIMGROB_P(G?, 3, 3, {#0:64h ,#0:64h");
  WriteAll(File("noicon.txt"), "ICON name 0123;");
  WriteAll(File("text.bmp"), "hello");
  {
    // One pixel wider than the largest picture, as a PNG and as a BMP.
    const std::vector<unsigned char> rgba(std::size_t{Picture::kMaxSide + 1} * 4, 0x80);
    const EncodedPng png = EncodeRgbaPng(rgba.data(), Picture::kMaxSide + 1, 1);
    WriteAll(File("wide.png"), std::string(reinterpret_cast<const char*>(png.bytes.get()), png.size));
    std::string bmp = AsString(EncodeBmp24(Example()));
    bmp[18] = static_cast<char>((Picture::kMaxSide + 1) & 0xFF);  // width, little-endian
    bmp[19] = static_cast<char>((Picture::kMaxSide + 1) >> 8);
    WriteAll(File("wide.bmp"), bmp);
  }
  WriteAll(File("empty"), "");

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"dimgrob", File("bad.bmp")}, "tessaline-cli: " + File("bad.bmp").string() + ": Bitmap image is not valid\n"},
      {{"icon", File("text.bmp")}, "tessaline-cli: " + File("text.bmp").string() + ": Stream read error\n"},
      {{"dimgrob", File("missing.bmp")},
       "tessaline-cli: " + File("missing.bmp").string() + ": No such file or directory\n"},
      {{"dimgrob", File("wide.png")},
       "tessaline-cli: " + File("wide.png").string() + ": The picture is 8193 x 1 pixels; the largest is 8192 x 8192\n"},
      {{"icon", File("wide.bmp")},
       "tessaline-cli: " + File("wide.bmp").string() + ": The picture is 8193 x 3 pixels; the largest is 8192 x 8192\n"},
      {{"image", "-o", File("o.png"), File("cut.txt")},
       "tessaline-cli: " + File("cut.txt").string() + ": The DIMGROB_P statement has no valid width and height\n"},
      {{"image", "-o", File("o.png"), File("short.txt")},
       "tessaline-cli: " + File("short.txt").string() + ": The DIMGROB_P statement ends after 8 of its 9 pixels\n"},
      {{"image", "-o", File("o.png"), File("noicon.txt")},
       "tessaline-cli: " + File("noicon.txt").string() + ": The ICON statement holds no PNG image that can be read\n"},
      // An empty file makes no statement and no picture, whatever the command.
      {{"dimgrob", File("empty")}, "tessaline-cli: " + File("empty").string() + ": The file is empty\n"},
      {{"dimgrob", "-"}, "tessaline-cli: <stdin>: The file is empty\n"},
      {{"icon", File("empty")}, "tessaline-cli: " + File("empty").string() + ": The file is empty\n"},
      {{"image", "-o", File("o.png"), File("empty")}, "tessaline-cli: " + File("empty").string() + ": The file is empty\n"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(File("o.png")));
}

// A file name may hold line breaks, terminal escapes and bytes that are not
// UTF-8: its message stays one line and shows them escaped. UTF-8 names are
// printed as they are.
TEST_F(Cli, NamesInMessagesStayOnOneLine) {
  const std::pair<std::string, std::string> names[] = {
      {"two\nlines.bmp", "two\\nlines.bmp"},
      {"\x1b[31mred\x1b[0m.bmp", "\\x1b[31mred\\x1b[0m.bmp"},
      {"tab\there\r.bmp", "tab\\there\\r.bmp"},
      {"bell\a del\x7f.bmp", "bell\\x07 del\\x7f.bmp"},
      {"c1 \xc2\x9b" "31m.bmp", "c1 \\xc2\\x9b31m.bmp"},
      {"not UTF-8 \xff \xc3.bmp", "not UTF-8 \\xff \\xc3.bmp"},
      {"surrogate \xed\xa0\x80.bmp", "surrogate \\xed\\xa0\\x80.bmp"},
      {"Grüße ✓ 😀.bmp", "Grüße ✓ 😀.bmp"},
  };
  // Windows takes no control characters in a name (opening one is an
  // invalid argument there), and its command line carries no text that is
  // not UTF-8.
#if defined(_WIN32)
  const std::string notFound = ": Invalid argument\n";
#else
  const std::string notFound = ": No such file or directory\n";
#endif
  const std::string folder = dir_.string() + "/";
  for (const auto& [name, shown] : names) {
    const Result r = Run({"dimgrob", folder + name});
    EXPECT_EQ(r.exitCode, 1) << shown;
    if (SystemTakesName(name)) {
      EXPECT_EQ(r.err, "tessaline-cli: " + folder + shown + ": No such file or directory\n");
    } else if (name.find_first_of("\n\r\t\a\x1b") != std::string::npos) {
      EXPECT_EQ(r.err, "tessaline-cli: " + folder + shown + notFound);
    }
  }

  // The output's name, and a name in a usage error.
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  Result r = Run({"image", "-o", folder + "no\nwhere/out.png", File("s.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tessaline-cli: " + folder + "no\\nwhere/out.png" + notFound);
  r = Run({"frob\x1b]0;title\x07"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tessaline-cli: unknown command 'frob\\x1b]0;title\\x07'\nUsage:\n", 0), 0u) << r.err;
}

TEST_F(Cli, UsageErrorsExitWithTwoAndTheUsage) {
  const std::vector<std::string> cases[] = {
      {},
      {"dimgrob"},
      {"dimgrob", "--bogus", "x.bmp"},
      {"convert", "x.bmp"},
      {"image", "-o", "o.png", "a.txt", "b.txt"},
      {"dimgrob", "--transparent", "red", "x.bmp"},
      {"dimgrob", "--transparent"},
      {"image", "s.txt"},
      {"image", "-o", "out.gif", "s.txt"},
      {"icon", "--crlf", "x.bmp"},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(r.err.find("Usage:\n  tessaline-cli dimgrob"), std::string::npos);
  }
  const Result help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("  tessaline-cli image   -o OUT STATEMENT\n"), std::string::npos);
}

TEST_F(Cli, AFailedConversionLeavesTheOutputAlone) {
  WriteAll(File("out.png"), "old");
  WriteAll(File("cut.txt"), "garbage");
  EXPECT_EQ(Run({"image", "-o", File("out.png"), File("cut.txt")}).exitCode, 1);
  EXPECT_EQ(ReadAll(File("out.png")), "old");

  // A folder where the output should go: the write fails and says where.
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  const Result r = Run({"image", "-o", File("nowhere/out.png"), File("s.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("tessaline-cli: " + File("nowhere/out.png").string() + ": ", 0), 0u) << r.err;
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find("out.png."), std::string::npos) << "temporary file left";
}

// The temporary file's name fits beside an OUT whose name is as long as
// the file system allows.
TEST_F(Cli, OutputNamesOfTheLongestLengthWork) {
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  Picture black;
  black.Replace(1, 1, {kBlack});
  const std::string name = std::string(255 - 4, 'n') + ".png";
  const Result r = Run({"image", "-o", File(name), File("s.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAll(File(name)), AsString(EncodePng(black)));
}

// Each statement comes after its comment line, in the order of the command
// line, exactly as a run of its own prints it; a bad input in the middle
// gets its one line on standard error and nothing in the output, and the
// ones after it are still done.
TEST_F(CliBatch, WritesEachStatementAfterACommentNamingItsFile) {
  WriteAll(File("empty.png"), "");
  {
    const std::vector<unsigned char> rgba(std::size_t{Picture::kMaxSide + 1} * 4, 0x80);
    WriteAll(File("wide.png"), Png(Picture::kMaxSide + 1, 1, rgba));
  }
  struct Bad {
    std::string file;
    std::string message;
  };
  const Bad bads[] = {
      {File("bad.bmp"), "Bitmap image is not valid"},
      {File("missing.png"), "No such file or directory"},
      {File("empty.png"), "The file is empty"},
      {File("wide.png"), "The picture is 8193 x 1 pixels; the largest is 8192 x 8192"},
  };
  const std::vector<std::string> options[] = {{"dimgrob"}, {"dimgrob", "--crlf"}, {"icon"}};
  for (const auto& opts : options) {
    const std::string lineBreak = opts.back() == "--crlf" ? "\r\n" : "\n";
    // Not in name order, and standard input among them.
    const std::vector<std::string> goods = {File("example.bmp"), "-", File("alpha.png")};
    std::string expected;
    for (const std::string& good : goods)
      expected += "// " + (good == "-" ? "<stdin>" : good) + lineBreak + Alone(opts, good);

    std::vector<std::string> args = opts;
    args.insert(args.end(), goods.begin(), goods.end());
    Result r = Run(args, ReadAll(File("big.bmp")));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");

    for (const Bad& bad : bads) {
      SCOPED_TRACE(opts.back() + " with " + bad.file);
      args = opts;
      args.insert(args.end(), {goods[0], bad.file, goods[1], goods[2]});
      r = Run(args, ReadAll(File("big.bmp")));
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, expected);
      EXPECT_EQ(r.err, "tessaline-cli: " + bad.file + ": " + bad.message + "\n");
    }
  }

  // Every input bad: each has its line, in order, and the output is empty.
  const Result r = Run({"icon", File("bad.bmp"), File("missing.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tessaline-cli: " + File("bad.bmp").string() + ": Bitmap image is not valid\n" +
                       "tessaline-cli: " + File("missing.png").string() + ": No such file or directory\n");
}

// The comment names the file as the command line gave it, escaped as in
// messages: a line break or a terminal escape in a name never ends the
// comment line or reaches the terminal.
TEST_F(CliBatch, CommentLinesStayOneLine) {
  const std::pair<std::string, std::string> names[] = {
      {"two\nlines.bmp", "two\\nlines.bmp"},
      {"cr\r.bmp", "cr\\r.bmp"},
      {"\x1b[31mred.bmp", "\\x1b[31mred.bmp"},
      {"not UTF-8 \xff.bmp", "not UTF-8 \\xff.bmp"},
      {"Grüße ✓.bmp", "Grüße ✓.bmp"},
      {"plain.bmp", "plain.bmp"},
  };
  std::vector<std::string> args = {"dimgrob", "--crlf"};
  std::string expected;
  std::size_t kept = 0;
  for (const auto& [name, shown] : names) {
    if (!SystemTakesName(name)) continue;  // no such file can be made
    ++kept;
    fs::copy_file(File("example.bmp"), File(name));
    args.push_back(File(name));
    expected += "// " + std::string(File(shown)) + "\r\n" + Alone({"dimgrob", "--crlf"}, File(name));
  }
  const Result r = Run(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // Every line is a comment or a statement's.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < r.out.size(); ++lines) {
    EXPECT_TRUE(r.out.compare(at, 3, "// ") == 0 || r.out.compare(at, 10, "DIMGROB_P(") == 0) << r.out.substr(at, 20);
    const std::size_t end = r.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "the last line is not ended";
    at = end + 2;
  }
  EXPECT_EQ(lines, 2 * kept);
}

// -o DIR: each input's statement alone (no comment line) in DIR/NAME.txt,
// NAME being the input's file name without its extension, exactly as a run
// of its own prints it. A bad input leaves no file, and an existing one as
// it was.
TEST_F(CliBatch, OutputFolderGetsAFilePerInput) {
  fs::create_directories(File("in"));
  fs::create_directories(File("out"));
  fs::copy_file(File("alpha.png"), File("in/two.dots.png"));
  fs::copy_file(File("example.bmp"), File("in/no-extension"));
  fs::copy_file(File("example.bmp"), File("in/.hidden"));
  WriteAll(File("out/bad.txt"), "old");

  struct Case {
    std::vector<std::string> options;
    std::string folder;
  };
  const Case cases[] = {
      {{"dimgrob"}, File("out")},
      {{"dimgrob", "--crlf", "--name", "G4"}, File("out").string() + "/"},
      {{"icon", "--name=sprite_1"}, File("out")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", c.folder, File("example.bmp"), File("bad.bmp"), File("in/two.dots.png"),
                             File("in/no-extension"), File("in/.hidden")});
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tessaline-cli: " + File("bad.bmp").string() + ": Bitmap image is not valid\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(File("out"))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.txt", "bad.txt", "example.txt", "no-extension.txt",
                                               "two.dots.txt"}));
    EXPECT_EQ(ReadAll(File("out/bad.txt")), "old");
    EXPECT_EQ(ReadAll(File("out/example.txt")), Alone(c.options, File("example.bmp")));
    EXPECT_EQ(ReadAll(File("out/two.dots.txt")), Alone(c.options, File("alpha.png")));
    EXPECT_EQ(ReadAll(File("out/no-extension.txt")), Alone(c.options, File("example.bmp")));
    EXPECT_EQ(ReadAll(File("out/.hidden.txt")), Alone(c.options, File("example.bmp")));
  }

  // An output that cannot be written is reported by its own name, and the
  // other inputs are still done.
  fs::remove_all(File("out"));
  fs::create_directories(File("out/example.txt"));
  const Result r = Run({"dimgrob", "-o", File("out"), File("example.bmp"), File("alpha.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tessaline-cli: " + File("out/example.txt").string() + ": Is a directory\n");
  EXPECT_EQ(ReadAll(File("out/alpha.txt")), Alone({"dimgrob"}, File("alpha.png")));
}

// -o DIR is refused, before anything is read or written, when DIR is no
// folder, when two inputs would give the same file (a later one would
// replace the earlier one's), and for standard input, which has no name.
TEST_F(CliBatch, OutputFolderRefusals) {
  fs::create_directories(File("out"));
  fs::create_directories(File("other"));
  fs::copy_file(File("alpha.png"), File("other/example.png"));
  WriteAll(File("plain"), "");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"dimgrob", "-o", File("missing"), File("example.bmp")},
       "-o names no folder: '" + File("missing").string() + "': No such file or directory"},
      {{"icon", "-o", File("plain"), File("example.bmp")},
       "-o names no folder: '" + File("plain").string() + "' is not a directory"},
      {{"dimgrob", "-o", File("out"), File("example.bmp"), File("other/example.png")},
       "'" + File("example.bmp").string() + "' and '" + File("other/example.png").string() +
           "' would both be written to '" + File("out/example.txt").string() + "'"},
      {{"icon", "-o", File("out"), File("alpha.png"), File("example.bmp"), File("alpha.png")},
       "'" + File("alpha.png").string() + "' and '" + File("alpha.png").string() + "' would both be written to '" +
           File("out/alpha.txt").string() + "'"},
      {{"dimgrob", "-o", File("out"), File("example.bmp"), "-"},
       "standard input (-) has no file name to name a statement file in -o DIR after"},
      {{"dimgrob", "-o", File("out"), dir_.string() + "/"}, "'" + dir_.string() + "/' names no file to name a statement file after"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.err.rfind("tessaline-cli: " + c.message + "\nUsage:\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(File("out"))) << c.message;
  }
}

// An output that is an input, under its own name, another name (a hard
// link) or as standard input, is a usage error found before anything is
// read or written: `-o .` would otherwise put the statement of a BMP named
// pic.txt over the BMP itself.
TEST_F(CliBatch, AnOutputThatIsAnInputIsAUsageError) {
  const std::string bmp = ReadAll(File("example.bmp"));
  WriteAll(File("pic.txt"), bmp);
  fs::create_directories(File("out"));
  fs::create_hard_link(File("alpha.png"), File("out/example.txt"));
  const std::string statement = "DIMGROB_P(G?, 1, 1, {#0:64h });";
  WriteAll(File("s.png"), statement);
  WriteAll(File("stdin"), statement);
  fs::create_hard_link(File("stdin"), File("same.png"));
  const std::string folder = TestPath(dir_);
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string input;
  };
  const Case cases[] = {
      {{"dimgrob", "-o", folder, File("big.bmp"), File("pic.txt")}, folder + "/pic.txt", File("pic.txt")},
      {{"icon", "-o", File("out"), File("example.bmp"), File("alpha.png")}, std::string(File("out")) + "/example.txt",
       File("alpha.png")},
      {{"image", "-o", File("s.png"), File("s.png")}, File("s.png"), File("s.png")},
      {{"image", "-o", File("same.png"), "-"}, File("same.png"), "<stdin>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const Result r = Run(c.args, statement);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("tessaline-cli: '" + c.output + "' is the same file as the input '" + c.input +
                              "': an output never replaces an input\nUsage:\n", 0),
              0u)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ReadAll(File("pic.txt")), bmp);
  EXPECT_EQ(ReadAll(File("s.png")), statement);
  EXPECT_EQ(ReadAll(File("same.png")), statement);
  EXPECT_FALSE(fs::exists(File("big.txt")));  // not even the input before it
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(File("out"))) written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"example.txt"});

  // The same names, where the output is another file, are done.
  fs::remove(File("out/example.txt"));
  EXPECT_EQ(Run({"icon", "-o", File("out"), File("example.bmp"), File("alpha.png")}).exitCode, 0);
}

// --name puts the graphic variable or the ICON name into the statement,
// which is otherwise the statement without it, whatever the line breaks.
TEST_F(CliBatch, NamesGoIntoTheStatement) {
  const std::string dimgrob = Alone({"dimgrob"}, File("big.bmp"));
  const std::string dimgrobCrLf = Alone({"dimgrob", "--crlf"}, File("big.bmp"));
  const std::string icon = Alone({"icon"}, File("big.bmp"));
  ASSERT_EQ(dimgrobCrLf.rfind("DIMGROB_P(G?, ", 0), 0u);
  ASSERT_GT(std::count(dimgrobCrLf.begin(), dimgrobCrLf.end(), '\n'), 2);
  ASSERT_EQ(icon.rfind("ICON name ", 0), 0u);
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  const std::string max = "abcdefghijklmnopqrstuvwxyz_01234";
  const Case cases[] = {
      {{"dimgrob", "--name", "G1"}, "DIMGROB_P(G1" + dimgrob.substr(12)},
      {{"dimgrob", "--name=G9", "--crlf"}, "DIMGROB_P(G9" + dimgrobCrLf.substr(12)},
      {{"--crlf", "--name", "G0", "dimgrob"}, "DIMGROB_P(G0" + dimgrobCrLf.substr(12)},
      {{"dimgrob", "--name", "G?"}, dimgrob},
      {{"icon", "--name", "sprite"}, "ICON sprite" + icon.substr(9)},
      {{"icon", "--name=_run_2"}, "ICON _run_2" + icon.substr(9)},
      {{"icon", "--name", "7"}, "ICON 7" + icon.substr(9)},
      {{"icon", "--name", max}, "ICON " + max + icon.substr(9)},
      {{"icon", "--name", "x", "--name", "last"}, "ICON last" + icon.substr(9)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(File("big.bmp"));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.expected) << c.options.back();
  }

  // In a batch every statement gets the name.
  const Result r = Run({"icon", "--name", "s", File("big.bmp"), File("big.bmp")});
  const std::string named = "ICON s" + icon.substr(9);
  EXPECT_EQ(r.out, "// " + File("big.bmp").string() + "\n" + named + "// " + File("big.bmp").string() + "\n" + named);
}

// Any other name is a usage error naming it, and nothing is printed.
TEST_F(CliBatch, BadNamesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string dimgrobRule = "--name for dimgrob takes G? or G0 to G9, not ";
  const std::string iconRule = "--name for icon takes 1 to 32 letters, digits or underscores, not ";
  const std::string tooLong(33, 'a');
  const Case cases[] = {
      {{"dimgrob", "--name", "G10"}, dimgrobRule + "'G10'"},
      {{"dimgrob", "--name", "g1"}, dimgrobRule + "'g1'"},
      {{"dimgrob", "--name=G"}, dimgrobRule + "'G'"},
      {{"dimgrob", "--name="}, dimgrobRule + "''"},
      {{"dimgrob", "--name", "sprite"}, dimgrobRule + "'sprite'"},
      {{"icon", "--name", "G?"}, iconRule + "'G?'"},
      {{"icon", "--name", "two words"}, iconRule + "'two words'"},
      {{"icon", "--name", "semi;colon"}, iconRule + "'semi;colon'"},
      {{"icon", "--name", "dash-ed"}, iconRule + "'dash-ed'"},
      {{"icon", "--name", "Grüße"}, iconRule + "'Grüße'"},
      {{"icon", "--name", "line\nbreak"}, iconRule + "'line\\nbreak'"},
      {{"icon", "--name="}, iconRule + "''"},
      {{"icon", "--name", tooLong}, iconRule + "'" + tooLong + "'"},
      {{"image", "--name", "G1", "-o", File("out.png")}, "image takes no --name"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(File("example.bmp"));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.err.rfind("tessaline-cli: " + c.message + "\nUsage:\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const Result r = Run({"dimgrob", File("example.bmp"), "--name"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tessaline-cli: --name needs a value\n", 0), 0u) << r.err;
}

// Standard input can be read only once.
TEST_F(CliBatch, StandardInputAtMostOnce) {
  const Result r = Run({"dimgrob", "-", File("example.bmp"), "-"}, ReadAll(File("example.bmp")));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tessaline-cli: standard input (-) is given more than once\nUsage:\n", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace tessaline::cli
