#include "platform/editor_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "platform/ini_settings_store.h"
#include "platform/settings_writeback.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "Quorvane/Ostravel/Tilvenna";

class EditorSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaline-editor-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path File() const { return root_ / "Quorvane/Ostravel/Tilvenna.ini"; }

  void WriteFile(std::string_view bytes) const {
    fs::create_directories(File().parent_path());
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // As the window does at start: a store opened on the key, then read.
  EditorSettings ReadBack() const {
    IniSettingsStore store(root_.string());
    store.Open(kKey);
    return ReadEditorSettings(store);
  }

  void Write(const EditorSettings& settings) const {
    IniSettingsStore store(root_.string());
    store.Open(kKey);
    WriteEditorSettings(store, settings);
  }

  fs::path root_;
};

TEST_F(EditorSettingsTest, NoFileGivesTodaysDefaults) {
  const EditorSettings read = ReadBack();
  EXPECT_EQ(read, EditorSettings{});
  EXPECT_EQ(read.zoom, 6);
  EXPECT_EQ(read.tool, "pen");
  EXPECT_TRUE(read.geometry.empty() && read.state.empty());
  EXPECT_FALSE(fs::exists(File()));
}

// Everything written comes back as it was, beside the swatch colours, which
// stay as they were.
TEST_F(EditorSettingsTest, WhatIsWrittenIsReadBackAndTheColoursStay) {
  WriteFile("[Colors]\npanel0=128\n");
  EditorSettings settings;
  settings.zoom = 20;
  settings.grid = true;
  settings.checkerboard = true;
  settings.calculatorColors = true;
  settings.tool = "eyedropper";
  settings.snapToCalculatorColors = true;
  settings.tileGrid = true;
  settings.tiles = TileLayout{8, 256, 3, 8192, 1};
  settings.onionSkin = true;
  settings.previewShown = true;
  settings.preview = PreviewSettings{12, 67108863, 30, PlayMode::kBackAndForth, 16};
  for (int b = 0; b < 256; ++b) settings.geometry += static_cast<char>(b);  // every byte, and a whole last group
  settings.state = std::string("\0\xff\n\r=", 5);                           // a group of two bytes at the end
  settings.Folder(DialogKind::kOpen) = "/home/u/pictures";
  settings.Folder(DialogKind::kSave) = "/home/u/My Sprites/ünïcödé";
  settings.Folder(DialogKind::kExport) = "/tmp/a=b; [c]";
  settings.Folder(DialogKind::kPalette) = "";
  Write(settings);
  EXPECT_EQ(ReadBack(), settings);
  const std::string text = ReadFile();
  EXPECT_TRUE(text.starts_with("[Colors]\npanel0=128\n[View]\nzoom=20\ngrid=1\n")) << text;
  EXPECT_NE(text.find("\ntool=eyedropper\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nstate=AP8KDT0=\nsnapToCalculatorColors=1\n"), std::string::npos) << text;  // base64 text
  EXPECT_NE(text.find("[Folders]\nopen=/home/u/pictures\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ntileGrid=1\ntileWidth=8\ntileHeight=256\ntileOffsetX=3\ntileOffsetY=8192\ntileGap=1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nonionSkin=1\npreviewShown=1\npreviewFirst=12\npreviewLast=67108863\npreviewFps=30\n"
                      "previewMode=pingpong\npreviewZoom=16\n"),
            std::string::npos)
      << text;

  // Each tool by its name, and a window state of each length a base64
  // group can end with.
  for (const std::string_view tool : kToolNames) {
    for (std::size_t length = 0; length < 5; ++length) {
      settings.tool = std::string(tool);
      settings.geometry = std::string("\x01\x02\x03\x04\x05", length);
      Write(settings);
      EXPECT_EQ(ReadBack(), settings) << tool << " " << length;
    }
  }
}

// A line break would end the settings line and start another; such a
// folder is not remembered, and the rest of the file stays intact.
TEST_F(EditorSettingsTest, AFolderWithALineBreakIsStoredAsNone) {
  EditorSettings settings;
  settings.Folder(DialogKind::kOpen) = "/tmp/two\nlines";
  settings.Folder(DialogKind::kSave) = "/tmp/cr\r";
  settings.Folder(DialogKind::kExport) = "/tmp/fine";
  Write(settings);
  const EditorSettings read = ReadBack();
  EXPECT_EQ(read.Folder(DialogKind::kOpen), "");
  EXPECT_EQ(read.Folder(DialogKind::kSave), "");
  EXPECT_EQ(read.Folder(DialogKind::kExport), "/tmp/fine");
  EXPECT_EQ(ReadFile().find("lines"), std::string::npos);
}

// Each damaged value gives its own default and nothing else changes.
TEST_F(EditorSettingsTest, DamagedValuesGiveTheirDefaults) {
  struct Case {
    std::string line;  // in [View]
    std::function<void(EditorSettings&)> expect;
  };
  const auto unchanged = [](EditorSettings&) {};
  const Case cases[] = {
      {"zoom=0", unchanged},
      {"zoom=21", unchanged},
      {"zoom=-6", unchanged},
      {"zoom=six", unchanged},
      {"zoom=99999999999999999999", unchanged},
      {"zoom=1", [](EditorSettings& s) { s.zoom = 1; }},
      {"zoom=$14", [](EditorSettings& s) { s.zoom = 20; }},  // numbers as the size boxes read them
      {"grid=2", unchanged},
      {"grid=yes", unchanged},
      {"grid=1", [](EditorSettings& s) { s.grid = true; }},
      {"checkerboard=-1", unchanged},
      {"calculatorColors=1", [](EditorSettings& s) { s.calculatorColors = true; }},
      {"tool=brush", unchanged},
      {"tool=Bucket", unchanged},  // names are exact
      {"tool=", unchanged},
      {"tool=bucket", [](EditorSettings& s) { s.tool = "bucket"; }},
      {"tool=ellipse", [](EditorSettings& s) { s.tool = "ellipse"; }},
      {"snapToCalculatorColors=on", unchanged},
      {"snapToCalculatorColors=1", [](EditorSettings& s) { s.snapToCalculatorColors = true; }},
      {"geometry=not base64!", unchanged},
      {"geometry=QUJD RA==", unchanged},  // a blank inside
      {"geometry=QUJDRA=", unchanged},    // not whole groups
      {"geometry=QU=DRA==", unchanged},   // a pad inside
      {"geometry=QUJDR===", unchanged},   // three pads
      {"geometry=" + std::string(100000, 'A'), unchanged},  // far longer than any window state
      {"geometry=QUJDRA==", [](EditorSettings& s) { s.geometry = "ABCD"; }},
      {"state=AAEC", [](EditorSettings& s) { s.state = std::string("\0\1\2", 3); }},
      {"tileGrid=1", [](EditorSettings& s) { s.tileGrid = true; }},
      {"tileGrid=3", unchanged},
      {"tileWidth=0", unchanged},
      {"tileWidth=257", unchanged},
      {"tileWidth=wide", unchanged},
      {"tileWidth=1", [](EditorSettings& s) { s.tiles.width = 1; }},
      {"tileHeight=256", [](EditorSettings& s) { s.tiles.height = 256; }},
      {"tileHeight=-16", unchanged},
      {"tileOffsetX=-1", unchanged},
      {"tileOffsetX=8193", unchanged},
      {"tileOffsetY=$10", [](EditorSettings& s) { s.tiles.offsetY = 16; }},
      {"tileGap=99999999999", unchanged},
      {"tileGap=2", [](EditorSettings& s) { s.tiles.gap = 2; }},
      {"tileWidth=300\ntileHeight=8", [](EditorSettings& s) { s.tiles.height = 8; }},  // each value alone
      {"onionSkin=1", [](EditorSettings& s) { s.onionSkin = true; }},
      {"onionSkin=true", unchanged},
      {"previewShown=1", [](EditorSettings& s) { s.previewShown = true; }},
      {"previewShown=-1", unchanged},
      {"previewFirst=3", [](EditorSettings& s) { s.preview.first = 3; }},
      {"previewFirst=-1", unchanged},
      {"previewFirst=8\npreviewLast=2", unchanged},  // first above last: which one is damaged is unknown
      {"previewFirst=2\npreviewLast=9", [](EditorSettings& s) { s.preview = {2, 9, 8, PlayMode::kLoop, 4}; }},
      {"previewLast=67108864", unchanged},  // past the largest sheet's last tile
      {"previewLast=67108863", [](EditorSettings& s) { s.preview.last = 67108863; }},
      {"previewFps=0", unchanged},
      {"previewFps=31", unchanged},
      {"previewFps=1", [](EditorSettings& s) { s.preview.fps = 1; }},
      {"previewMode=pingpong", [](EditorSettings& s) { s.preview.mode = PlayMode::kBackAndForth; }},
      {"previewMode=PingPong", unchanged},
      {"previewMode=1", unchanged},
      {"previewZoom=0", unchanged},
      {"previewZoom=17", unchanged},
      {"previewZoom=16", [](EditorSettings& s) { s.preview.zoom = 16; }},
      {"previewZoom=4x", unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    WriteFile("[View]\n" + c.line + "\n");
    EditorSettings expected;
    c.expect(expected);
    EXPECT_EQ(ReadBack(), expected);
  }
}

TEST_F(EditorSettingsTest, AFileOfGarbageGivesTheDefaultsAndIsRepairedByWriting) {
  std::mt19937 random(11);
  std::string garbage(8192, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  // Damaged values among lines that are no settings at all.
  WriteFile(garbage + "\n[View]\nzoom=7\x01\ntool=pen\x80\n" + garbage);
  EXPECT_EQ(ReadBack(), EditorSettings{});

  EditorSettings settings;
  settings.zoom = 3;
  settings.tool = "line";
  Write(settings);
  EXPECT_EQ(ReadBack(), settings);
}

// A store that cannot save says why; nothing is half written meanwhile
// that the next start would misread.
TEST_F(EditorSettingsTest, AWriteThatFailsThrowsTheStoresReason) {
  fs::create_directories(File());  // a folder where the file should be
  IniSettingsStore store(root_.string());
  store.Open(kKey);
  try {
    WriteEditorSettings(store, EditorSettings{});
    FAIL() << "a folder was written over";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "Is a directory");
  }
  EXPECT_TRUE(fs::is_directory(File()));
}

// Kept while the editor runs: only the values that changed since the last
// save (or the start) are stored, in one save that keeps what others wrote
// meanwhile; a failure is said once for a run of them, and what failed is
// stored by the next save that can.
TEST_F(EditorSettingsTest, WritebackStoresWhatChangedAndSaysAFailureOnce) {
  WriteFile("[View]\nzoom=6\n[Colors]\npanel1=255\n");
  IniSettingsStore store(root_.string());
  store.Open(kKey);
  const auto values = [](std::string zoom, std::string panel1) {
    return std::vector<SettingsValue>{{"View", "zoom", std::move(zoom)}, {"Colors", "panel1", std::move(panel1)}};
  };
  SettingsWriteback writeback;
  writeback.Baseline(values("6", "255"));
  EXPECT_FALSE(writeback.Save(store, values("6", "255")).wrote);

  // Another program's value, written meanwhile, stays.
  WriteFile("[View]\nzoom=6\nother=1\n[Colors]\npanel1=255\n");
  const SettingsWriteback::Outcome first = writeback.Save(store, values("6", "65280"));
  EXPECT_TRUE(first.wrote);
  EXPECT_FALSE(first.failure);
  EXPECT_EQ(ReadFile(), "[View]\nzoom=6\nother=1\n[Colors]\npanel1=65280\n");

  // A folder where the file was: said once, then nothing until a save
  // succeeds.
  fs::remove(File());
  fs::create_directories(File());
  const SettingsWriteback::Outcome failed = writeback.Save(store, values("8", "65280"));
  EXPECT_FALSE(failed.wrote);
  ASSERT_TRUE(failed.failure);
  EXPECT_EQ(failed.failure->rfind(File().string() + ": ", 0), 0u) << *failed.failure;
  EXPECT_FALSE(writeback.Save(store, values("9", "65280")).failure);

  // Writable again: what failed is stored, and the next failure is said.
  fs::remove(File());
  EXPECT_TRUE(writeback.Save(store, values("9", "65280")).wrote);
  EXPECT_EQ(ReadFile(), "[View]\nzoom=9\n");
  fs::remove(File());
  fs::create_directories(File());
  EXPECT_TRUE(writeback.Save(store, values("10", "65280")).failure);
}

}  // namespace
}  // namespace tessaline
