// The settings file's text: any bytes as the file, then the swatch colours
// read from it and written into it, as the editor does at start and close.
//
// - Reading never fails, and a value read is a piece of the file.
// - The text written back holds the same values as the file read.
// - After writing a value, reading gives it back, in the text and in the
//   text written out and read in again, and every other value stays as it
//   was.
// - The editor's other remembered values (platform/editor_settings.h), read
//   from the same file, are each in their range, whatever the file holds
//   (numbers out of range or in another base, damaged window states, unknown
//   names); written into the file and read again, they come back the same,
//   and the swatch colours stay as they were. (That the text written out
//   reads back as the lines it holds is the swatches' check above.)
//
// The first input byte picks which value is written and how its section and
// name are spelt; the next four are the value; the rest is the file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <algorithm>
#include <span>

#include "core/int_text.h"
#include "fuzz/fuzz_support.h"
#include "platform/editor_settings.h"
#include "platform/ini_text.h"
#include "platform/settings_store.h"

namespace tessaline::fuzz {
namespace {

constexpr int kSwatches = 16;
// Section names as a hand-edited file might spell them; letter case does not
// count.
constexpr std::array<std::string_view, 4> kSections = {"Colors", "colors", "COLORS", "Window"};

// Made once: the names are the same for every input.
const std::array<std::string, kSwatches> kPanelNames = [] {
  std::array<std::string, kSwatches> names;
  for (int n = 0; n < kSwatches; ++n) names[n] = "panel" + std::to_string(n);
  return names;
}();

const std::string& PanelName(int n) { return kPanelNames[n]; }

// Every swatch's stored text in the section.
std::array<std::optional<std::string>, kSwatches> ValuesIn(const IniText& ini, std::string_view section) {
  std::array<std::optional<std::string>, kSwatches> values;
  for (int n = 0; n < kSwatches; ++n) {
    const auto v = ini.Find(section, PanelName(n));
    if (v) values[n] = std::string(*v);
  }
  return values;
}

// The settings file as the ini store reads and writes it, without the file:
// integers by TextToInt, text as it stands after the "=".
class TextStore final : public SettingsStore {
 public:
  explicit TextStore(std::string_view text) : ini_(text) {}

  void Open(std::string_view) override {}
  std::int32_t ReadInteger(std::string_view section, std::string_view name,
                           std::int32_t defaultValue) const override {
    const auto text = ini_.Find(section, name);
    return text ? TextToInt(*text).value_or(defaultValue) : defaultValue;
  }
  void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) override {
    ini_.Set(section, name, std::to_string(value));
  }
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view defaultValue) const override {
    const auto text = ini_.Find(section, name);
    return std::string(text ? *text : defaultValue);
  }
  void WriteString(std::string_view section, std::string_view name, std::string_view value) override {
    ini_.Set(section, name, value);
  }
  void Release() override {}
  std::string Location() const override { return "fuzz input"; }

  const IniText& Ini() const { return ini_; }

 private:
  IniText ini_;
};

void CheckInRange(const EditorSettings& s) {
  FUZZ_CHECK(s.zoom >= kRememberedZoomMin && s.zoom <= kRememberedZoomMax);
  FUZZ_CHECK(std::find(kToolNames.begin(), kToolNames.end(), s.tool) != kToolNames.end());
  FUZZ_CHECK(s.tiles.width >= TileLayout::kMinSide && s.tiles.width <= TileLayout::kMaxSide);
  FUZZ_CHECK(s.tiles.height >= TileLayout::kMinSide && s.tiles.height <= TileLayout::kMaxSide);
  FUZZ_CHECK(s.tiles.offsetX >= 0 && s.tiles.offsetX <= TileLayout::kMaxOffset);
  FUZZ_CHECK(s.tiles.offsetY >= 0 && s.tiles.offsetY <= TileLayout::kMaxOffset);
  FUZZ_CHECK(s.tiles.gap >= 0 && s.tiles.gap <= TileLayout::kMaxGap);
  FUZZ_CHECK(s.preview.first >= 0 && s.preview.first <= s.preview.last && s.preview.last <= kMaxTileNumber);
  FUZZ_CHECK(s.preview.fps >= PreviewSettings::kMinFps && s.preview.fps <= PreviewSettings::kMaxFps);
  FUZZ_CHECK(s.preview.zoom >= PreviewSettings::kMinZoom && s.preview.zoom <= PreviewSettings::kMaxZoom);
}

// `swatches` are the swatch values the file holds in `swatchSection`.
void CheckEditorSettings(std::string_view file, std::string_view swatchSection,
                         const std::array<std::optional<std::string>, kSwatches>& swatches) {
  TextStore store(file);
  const EditorSettings read = ReadEditorSettings(store);
  CheckInRange(read);
  // A folder read back from a line is one line, unless a lone CR sits
  // inside it; such a name is written as none.
  EditorSettings expected = read;
  for (std::string& folder : expected.folders) {
    if (folder.find_first_of("\r\n") != std::string::npos) folder.clear();
  }

  WriteEditorSettings(store, read);
  FUZZ_CHECK(ReadEditorSettings(store) == expected);
  FUZZ_CHECK(ValuesIn(store.Ini(), swatchSection) == swatches);
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::fuzz;
  InputBytes in(data, size);
  const unsigned options = in.Byte();
  const std::int32_t value = static_cast<std::int32_t>(in.U32());
  const std::string_view file = in.RestAsText();

  IniText ini(file);
  const std::string_view section = kSections[options >> 6];
  const auto before = ValuesIn(ini, section);
  for (const auto& v : before) {
    if (!v) continue;
    FUZZ_CHECK(file.find(*v) != std::string_view::npos);
    (void)TextToInt(*v);  // what the store makes of it: any text is fine
  }
  FUZZ_CHECK(ValuesIn(IniText(ini.Text()), section) == before);

  const int n = static_cast<int>(options % kSwatches);
  const std::string text = std::to_string(value);
  ini.Set(section, PanelName(n), text);
  FUZZ_CHECK(ini.HasSection(section));
  auto after = ValuesIn(ini, section);
  FUZZ_CHECK(after[n] == text);
  FUZZ_CHECK(TextToInt(*after[n]) == value);
  after[n] = before[n];
  FUZZ_CHECK(after == before);

  const IniText saved(ini.Text());
  FUZZ_CHECK(ValuesIn(saved, section)[n] == text);

  CheckEditorSettings(file, section, before);
  return 0;
}
