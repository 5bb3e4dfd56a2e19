/*
 * Turns the remembered settings into named text values and back again. Reading starts from a
 * default EditorSettings and passes each value through a small reader that tests it before it
 * replaces the default. Writing builds the whole list of values first and hands it to the store in
 * one call. The window's geometry and state are raw bytes, so they travel as base64 in both
 * directions. The value names are spelled out once for reading and once for writing, and the two
 * spellings must stay the same or a setting is no longer found.
 */
#include "platform/editor_settings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessaline {
namespace {

constexpr std::string_view kViewSection = "View";
constexpr std::string_view kFoldersSection = "Folders";
// In the order of DialogKind, whose number is the index into both this array and the folders:
// kExport is 2, so its folder is kept as "export".
constexpr std::array<std::string_view, kDialogKindCount> kFolderNames = {"open", "save", "export", "palette"};

// A window's geometry and state take a few hundred bytes; text far longer
// than that is no state of ours.
constexpr std::size_t kMaxWindowStateText = 64 * 1024;

constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(std::string_view bytes) {
  std::string text;
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    // Bytes past the end count as zero, so the group is 24 bits wide even at the end. The cast to
    // an unsigned byte keeps one above 0x7F from spreading its sign over the bytes before it.
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
    // n bytes need n + 1 digits and "=" fills the rest: the single byte 0x41 makes the group
    // 0x410000, whose first two digits are both 16, so the text is "QQ==".
    for (std::size_t k = 0; k < 4; ++k) text += k <= n ? kBase64Digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// Strict: whole groups of four, no blanks, "=" only to pad the last group.
std::optional<std::string> FromBase64(std::string_view text) {
  // Empty text passes this test and decodes to an empty string, which is a valid result and not a
  // failure.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t group = 0;
    std::size_t padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // A pad anywhere else falls through to the digit search, which does not find "=" and refuses
      // the text.
      if (c == '=' && last && k >= 2) {
        ++padding;
        // A pad still takes its six bits, so that the bytes before it sit where the shifts below
        // look for them.
        group <<= 6;
        continue;
      }
      const std::size_t digit = kBase64Digits.find(c);
      if (digit == std::string_view::npos || padding > 0) return std::nullopt;  // no digit after a pad
      group = group << 6 | static_cast<std::uint32_t>(digit);
    }
    // Each pad stands for one byte fewer: "QQ==" has two, so only the top byte of 0x410000 is
    // taken, giving 0x41 back.
    for (std::size_t k = 0; k < 3 - padding; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
  }
  return bytes;
}

bool ReadFlag(const SettingsStore& store, std::string_view name, bool defaultValue) {
  const std::int32_t value = store.ReadInteger(kViewSection, name, defaultValue ? 1 : 0);
  // Only 0 and 1 are flags. A 2 is not read as true but gives the default.
  return value == 0 || value == 1 ? value == 1 : defaultValue;
}

std::int32_t ReadRanged(const SettingsStore& store, std::string_view name, std::int32_t low, std::int32_t high,
                        std::int32_t defaultValue) {
  const std::int32_t value = store.ReadInteger(kViewSection, name, defaultValue);
  // A value out of range is replaced, not moved to the nearest limit: a previewFps of 45 becomes
  // the default 8, not 30.
  return value >= low && value <= high ? value : defaultValue;
}

// Each value on its own: a damaged width leaves the height as it was kept.
TileLayout ReadTileLayout(const SettingsStore& store) {
  // A fresh layout supplies the defaults, so they are set in the type alone and not repeated here.
  const TileLayout d;
  TileLayout layout;
  layout.width = ReadRanged(store, "tileWidth", TileLayout::kMinSide, TileLayout::kMaxSide, d.width);
  layout.height = ReadRanged(store, "tileHeight", TileLayout::kMinSide, TileLayout::kMaxSide, d.height);
  layout.offsetX = ReadRanged(store, "tileOffsetX", 0, TileLayout::kMaxOffset, d.offsetX);
  layout.offsetY = ReadRanged(store, "tileOffsetY", 0, TileLayout::kMaxOffset, d.offsetY);
  layout.gap = ReadRanged(store, "tileGap", 0, TileLayout::kMaxGap, d.gap);
  return layout;
}

// Each value on its own, except that a first tile above the last gives the
// default range: either could be the damaged one.
PreviewSettings ReadPreviewSettings(const SettingsStore& store) {
  const PreviewSettings d;
  // The static_assert beside PreviewSettings keeps this number within 31 bits, so the cast cannot
  // change it.
  const auto maxTile = static_cast<std::int32_t>(kMaxTileNumber);
  PreviewSettings preview;
  preview.first = ReadRanged(store, "previewFirst", 0, maxTile, d.first);
  preview.last = ReadRanged(store, "previewLast", 0, maxTile, d.last);
  // Runs after both values have passed their own range test. A first of 9 with a last of 3 gives 0
  // and 7, and so does a first of 9 with no last kept, because the default last is 7.
  if (preview.first > preview.last) {
    preview.first = d.first;
    preview.last = d.last;
  }
  preview.fps = ReadRanged(store, "previewFps", PreviewSettings::kMinFps, PreviewSettings::kMaxFps, d.fps);
  // A missing mode reads as the default's own name, and a name PlayModeNamed does not know ends at
  // the same default through value_or.
  preview.mode = PlayModeNamed(store.ReadString(kViewSection, "previewMode", PlayModeName(d.mode))).value_or(d.mode);
  preview.zoom = ReadRanged(store, "previewZoom", PreviewSettings::kMinZoom, PreviewSettings::kMaxZoom, d.zoom);
  return preview;
}

std::string ReadWindowState(const SettingsStore& store, std::string_view name) {
  const std::string text = store.ReadString(kViewSection, name, "");
  // Tested before decoding, and on the text, not the bytes: 65536 characters hold at most 49152
  // bytes.
  if (text.size() > kMaxWindowStateText) return {};
  return FromBase64(text).value_or(std::string());
}

// Needed for the tool and the folders, which are free text. Numbers, flags and base64 are made
// here of characters that include no line break.
bool FitsOnALine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

EditorSettings ReadEditorSettings(const SettingsStore& store) {
  EditorSettings settings;
  const std::int32_t zoom = store.ReadInteger(kViewSection, "zoom", kRememberedZoomDefault);
  // Out of range leaves the default already in settings, as do the other tests here that assign
  // only on success.
  if (zoom >= kRememberedZoomMin && zoom <= kRememberedZoomMax) settings.zoom = zoom;
  settings.grid = ReadFlag(store, "grid", settings.grid);
  settings.checkerboard = ReadFlag(store, "checkerboard", settings.checkerboard);
  settings.calculatorColors = ReadFlag(store, "calculatorColors", settings.calculatorColors);
  const std::string tool = store.ReadString(kViewSection, "tool", kDefaultToolName);
  // The match is exact, so "Pen" is as unknown as any other word and the default tool stays.
  if (std::find(kToolNames.begin(), kToolNames.end(), tool) != kToolNames.end()) settings.tool = tool;
  settings.geometry = ReadWindowState(store, "geometry");
  settings.state = ReadWindowState(store, "state");
  settings.snapToCalculatorColors = ReadFlag(store, "snapToCalculatorColors", settings.snapToCalculatorColors);
  settings.tileGrid = ReadFlag(store, "tileGrid", settings.tileGrid);
  settings.tiles = ReadTileLayout(store);
  settings.onionSkin = ReadFlag(store, "onionSkin", settings.onionSkin);
  settings.previewShown = ReadFlag(store, "previewShown", settings.previewShown);
  settings.preview = ReadPreviewSettings(store);
  // A folder is taken as it is stored. Nothing here looks whether it still exists, so whoever
  // opens a dialog there must allow for one that is gone.
  for (std::size_t i = 0; i < kDialogKindCount; ++i)
    settings.folders[i] = store.ReadString(kFoldersSection, kFolderNames[i], "");
  return settings;
}

std::vector<SettingsValue> EditorSettingsValues(const EditorSettings& settings) {
  // Flags are written as "1" and "0" because ReadFlag accepts no other numbers. A new setting
  // needs a line here and a matching read in ReadEditorSettings, with the same section and name.
  std::vector<SettingsValue> values = {
      {kViewSection, "zoom", std::to_string(settings.zoom)},
      {kViewSection, "grid", settings.grid ? "1" : "0"},
      {kViewSection, "checkerboard", settings.checkerboard ? "1" : "0"},
      {kViewSection, "calculatorColors", settings.calculatorColors ? "1" : "0"},
      {kViewSection, "tool", FitsOnALine(settings.tool) ? settings.tool : std::string(kDefaultToolName)},
      {kViewSection, "geometry", ToBase64(settings.geometry)},
      {kViewSection, "state", ToBase64(settings.state)},
      {kViewSection, "snapToCalculatorColors", settings.snapToCalculatorColors ? "1" : "0"},
      {kViewSection, "tileGrid", settings.tileGrid ? "1" : "0"},
      {kViewSection, "tileWidth", std::to_string(settings.tiles.width)},
      {kViewSection, "tileHeight", std::to_string(settings.tiles.height)},
      {kViewSection, "tileOffsetX", std::to_string(settings.tiles.offsetX)},
      {kViewSection, "tileOffsetY", std::to_string(settings.tiles.offsetY)},
      {kViewSection, "tileGap", std::to_string(settings.tiles.gap)},
      {kViewSection, "onionSkin", settings.onionSkin ? "1" : "0"},
      {kViewSection, "previewShown", settings.previewShown ? "1" : "0"},
      {kViewSection, "previewFirst", std::to_string(settings.preview.first)},
      {kViewSection, "previewLast", std::to_string(settings.preview.last)},
      {kViewSection, "previewFps", std::to_string(settings.preview.fps)},
      {kViewSection, "previewMode", std::string(PlayModeName(settings.preview.mode))},
      {kViewSection, "previewZoom", std::to_string(settings.preview.zoom)},
  };
  for (std::size_t i = 0; i < kDialogKindCount; ++i) {
    const std::string& folder = settings.folders[i];
    // An entry is added even when the folder is empty, so the list names every dialog kind and a
    // cleared folder is passed on to the store too.
    values.push_back({kFoldersSection, kFolderNames[i], FitsOnALine(folder) ? folder : std::string()});
  }
  return values;
}

void WriteEditorSettings(SettingsStore& store, const EditorSettings& settings) {
  // One save: the file is written once however many values it takes.
  store.WriteStrings(EditorSettingsValues(settings));
}

}  // namespace tessaline
