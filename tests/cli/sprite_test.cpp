// The converter on sprites of frames and layers: each frame's statement
// held against what the converter gives for that frame composed and saved
// as an RGBA PNG of its own, so that the two ways can never drift apart.

#include "core/sprite.h"
#include "statements/ase_file.h"
#include "statements/gif_file.h"
#include "tests/cli/cli_test_support.h"

namespace tessaline::cli {
namespace {

// A 5 x 4 pixel-art cel that moves with the frame and the layer, a few of
// its pixels transparent.
Picture CelPicture(int frame, int layer) {
  std::vector<ColorValue> pixels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool clear = (x + y + frame + layer) % 3 == 0;
      pixels.push_back(clear ? TransparentMarker
                             : RgbToColor(static_cast<std::uint8_t>(40 * x + 9 * frame),
                                          static_cast<std::uint8_t>(60 * y + 30 * layer), 0x80));
    }
  }
  Picture picture;
  picture.Replace(5, 4, std::move(pixels));
  return picture;
}

// Three frames and three layers: a background, a half-transparent
// "Shade" and a hidden "Sketch"; frame 2's background is empty.
Sprite ThreeFrames() {
  Sprite sprite(5, 4);
  sprite.InsertFrame(1);
  sprite.InsertFrame(2);
  sprite.InsertLayer(1, {"Shade", true, false, 128});
  sprite.InsertLayer(2, {"Sketch", false, false, 255});
  for (int f = 0; f < 3; ++f)
    for (int l = 0; l < 3; ++l)
      if (f != 2 || l != 0) sprite.SetCel(f, l, CelPicture(f, l));
  return sprite;
}

std::string AseBytes(const Sprite& sprite) { return AsString(WriteAseFile(sprite, {}, TransparentMarker)); }

std::string RgbaPng(const Sprite& sprite, std::vector<std::uint8_t> rgba) {
  return Png(static_cast<unsigned>(sprite.Width()), static_cast<unsigned>(sprite.Height()), rgba);
}

class CliSprites : public Cli {
 protected:
  // What the converter prints for `png` as a file of its own, with
  // `options`.
  std::string StatementOfPng(const std::string& png, std::vector<std::string> options) const {
    WriteAll(File("alone.png"), png);
    options.push_back(File("alone.png"));
    const Result r = Run(options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
};

TEST_F(CliSprites, AOneFrameSpriteGivesWhatItsPictureAsAPngGives) {
  Sprite sprite = ThreeFrames();
  sprite.RemoveFrame(2);
  sprite.RemoveFrame(1);
  WriteAll(File("still.aseprite"), AseBytes(sprite));
  const std::string png = RgbaPng(sprite, sprite.ComposeRgba(0, TransparentMarker));
  for (const std::vector<std::string> options :
       {std::vector<std::string>{"dimgrob"}, {"dimgrob", "--crlf", "--name", "G3"}, {"icon", "--name", "still"}}) {
    SCOPED_TRACE(options[0] + " " + std::to_string(options.size()));
    std::vector<std::string> args = options;
    args.push_back(File("still.aseprite"));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, StatementOfPng(png, options));
  }
  // --layer picks the layer, hidden or not; -o DIR names the file as a
  // picture's.
  fs::create_directories(File("out"));
  const Result r = Run({"dimgrob", "--layer", "Sketch", "-o", File("out"), File("still.aseprite")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAll(File("out") / "still.txt"),
            StatementOfPng(RgbaPng(sprite, sprite.ComposeLayerRgba(0, 2, TransparentMarker)), {"dimgrob"}));
}

TEST_F(CliSprites, EachFrameIsTheStatementOfThatFrameAsAPng) {
  const Sprite sprite = ThreeFrames();
  WriteAll(File("walk.aseprite"), AseBytes(sprite));
  struct Case {
    std::vector<std::string> options;
    int first;
    int last;
    int layer;  // -1: the shown layers composed
  };
  const Case cases[] = {
      {{"dimgrob"}, 0, 2, -1},
      {{"icon", "--name", "walk"}, 0, 2, -1},
      {{"dimgrob", "--crlf", "--frames", "1-2"}, 1, 2, -1},
      {{"dimgrob", "--frames=1"}, 1, 1, -1},
      {{"dimgrob", "--layer", "Shade"}, 0, 2, 1},
      {{"icon", "--layer=Sketch", "--frames", "0-1"}, 0, 1, 2},
  };
  for (const Case& c : cases) {
    std::string options;
    for (const std::string& o : c.options) options += o + " ";
    SCOPED_TRACE(options);
    const bool crlf = std::find(c.options.begin(), c.options.end(), "--crlf") != c.options.end();
    std::vector<std::string> statementOptions;  // without the sprite's options
    for (std::size_t i = 0; i < c.options.size(); ++i) {
      if (c.options[i] == "--frames" || c.options[i] == "--layer") {
        ++i;
      } else if (!c.options[i].starts_with("--frames=") && !c.options[i].starts_with("--layer=")) {
        statementOptions.push_back(c.options[i]);
      }
    }
    std::string expected;
    for (int f = c.first; f <= c.last; ++f) {
      const auto rgba = c.layer < 0 ? sprite.ComposeRgba(f, TransparentMarker)
                                    : sprite.ComposeLayerRgba(f, c.layer, TransparentMarker);
      expected += "// " + std::string(File("walk.aseprite")) + " frame " + std::to_string(f) + (crlf ? "\r\n" : "\n");
      expected += StatementOfPng(RgbaPng(sprite, rgba), statementOptions);
    }
    std::vector<std::string> args = c.options;
    args.push_back(File("walk.aseprite"));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(CliSprites, AnAnimatedGifGivesAStatementPerFrame) {
  // A GIF keeps each frame's picture: what shows at half alpha and more,
  // in its own colour, the rest transparent.
  const Sprite sprite = ThreeFrames();
  WriteAll(File("walk.gif"), AsString(WriteGifFile(sprite, TransparentMarker)));
  std::string expected;
  for (int f = 0; f < 3; ++f) {
    expected += "// " + std::string(File("walk.gif")) + " frame " + std::to_string(f) + "\n";
    expected += StatementOfPng(AsString(EncodePng(sprite.ComposeFrame(f, TransparentMarker))), {"dimgrob"});
  }
  const Result r = Run({"dimgrob", File("walk.gif")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // One layer: --layer names it as the file has none.
  const Result layer = Run({"dimgrob", "--layer", "Shade", File("walk.gif")});
  EXPECT_EQ(layer.exitCode, 2);
}

TEST_F(CliSprites, OutputFolderGetsAFilePerFrame) {
  const Sprite sprite = ThreeFrames();
  WriteAll(File("walk.aseprite"), AseBytes(sprite));
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  fs::create_directories(File("out"));
  Result r = Run({"dimgrob", "--frames", "1-2", "-o", File("out"), File("walk.aseprite")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(fs::exists(File("out") / "walk-0.txt"));
  for (int f = 1; f <= 2; ++f) {
    EXPECT_EQ(ReadAll(File("out") / ("walk-" + std::to_string(f) + ".txt")),
              StatementOfPng(RgbaPng(sprite, sprite.ComposeRgba(f, TransparentMarker)), {"dimgrob"}));
  }
  // Beside a picture, which keeps its one file.
  r = Run({"dimgrob", "-o", File("out"), File("example.bmp"), File("walk.aseprite")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAll(File("out") / "example.txt"), Run({"dimgrob", File("example.bmp")}).out);
  EXPECT_TRUE(fs::exists(File("out") / "walk-0.txt"));
}

TEST_F(CliSprites, OptionsThatDoNotFitTheInputAreUsageErrorsOfThatInput) {
  WriteAll(File("walk.aseprite"), AseBytes(ThreeFrames()));
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  const std::string exampleTiles = Run({"dimgrob", "--tile", "1x1", File("example.bmp")}).out;
  struct Case {
    std::vector<std::string> options;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {{"--frames", "2-3"}, "walk.aseprite", "The sprite has frames 0 to 2; frames 2 to 3 are not all among them"},
      {{"--frames", "7"}, "walk.aseprite", "The sprite has frames 0 to 2; there is no frame 7"},
      {{"--layer", "Ink"}, "walk.aseprite",
       "The sprite has no layer named 'Ink'; its layers are 'Layer 1', 'Shade', 'Sketch'"},
      {{"--tile", "1x1"}, "walk.aseprite", "--tile cuts one picture into tiles; the sprite has 3 frames"},
      {{"--frames", "0"}, "example.bmp",
       "--frames and --layer are for sprite files (.aseprite, .ase, .gif); this is a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"dimgrob"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(File(c.input));
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tessaline-cli: " + std::string(File(c.input)) + ": " + c.message + "\n");
  }
  // The other inputs are still done.
  const Result both = Run({"dimgrob", "--tile", "1x1", File("walk.aseprite"), File("example.bmp")});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(both.out, exampleTiles);

  // Wrong forms are usage errors before anything is read.
  for (const std::string bad : {"1-", "-1", "3-1", "a", "1-2-3", "1234567"}) {
    const Result r = Run({"dimgrob", "--frames", bad, File("walk.aseprite")});
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_EQ(r.err.rfind("tessaline-cli: --frames takes A-B or A", 0), 0u) << r.err;
  }
  const Result image = Run({"image", "--layer", "Shade", "-o", File("x.png"), File("walk.aseprite")});
  EXPECT_EQ(image.exitCode, 2);
  EXPECT_EQ(image.err.rfind("tessaline-cli: image takes no --frames or --layer\n", 0), 0u) << image.err;
}

TEST_F(CliSprites, ADamagedSpriteFailsWithOneLine) {
  std::string bytes = AseBytes(ThreeFrames());
  bytes.resize(bytes.size() - 10);
  WriteAll(File("cut.aseprite"), bytes);
  const Result r = Run({"icon", File("cut.aseprite")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("tessaline-cli: " + std::string(File("cut.aseprite")) + ": The sprite file is damaged: ", 0), 0u)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST_F(CliSprites, FrameFilesNeverReplaceAnotherInputsFile) {
  WriteAll(File("walk.aseprite"), AseBytes(ThreeFrames()));
  WriteAll(File("walk-1.png"), Png(1, 1, {1, 2, 3, 255}));
  fs::create_directories(File("out"));
  // By the names: a usage error before anything is written.
  Result r = Run({"dimgrob", "-o", File("out"), File("walk.aseprite"), File("walk-1.png")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("would both be written to '" + File("out/walk-1.txt").string() + "'"), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_empty(File("out")));
  // A sprite not named as one is found out once it is read: its frame 1
  // is refused, the picture's file is left as it was.
  fs::copy_file(File("walk.aseprite"), File("walk.bin"));
  r = Run({"dimgrob", "-o", File("out"), File("walk-1.png"), File("walk.bin")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("was written for '" + std::string(File("walk-1.png")) + "' already"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadAll(File("out") / "walk-1.txt"), Run({"dimgrob", File("walk-1.png")}).out);
  EXPECT_TRUE(fs::exists(File("out") / "walk-0.txt"));
}

}  // namespace
}  // namespace tessaline::cli
