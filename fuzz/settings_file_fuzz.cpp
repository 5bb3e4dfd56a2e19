// The settings file's text: any bytes as the file, then the swatch colours
// read from it and written into it, as the editor does at start and close.
//
// - Reading never fails, and a value read is a piece of the file.
// - The text written back holds the same values as the file read.
// - After writing a value, reading gives it back, in the text and in the
//   text written out and read in again, and every other value stays as it
//   was.
//
// The first input byte picks which value is written and how its section and
// name are spelt; the next four are the value; the rest is the file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/int_text.h"
#include "fuzz/fuzz_support.h"
#include "platform/ini_text.h"

namespace tessaline::fuzz {
namespace {

constexpr int kSwatches = 16;
// Section names as a hand-edited file might spell them; letter case does not
// count.
constexpr std::array<std::string_view, 4> kSections = {"Colors", "colors", "COLORS", "Window"};

std::string PanelName(int n) { return "panel" + std::to_string(n); }

// Every swatch's stored text in the section.
std::array<std::optional<std::string>, kSwatches> ValuesIn(const IniText& ini, std::string_view section) {
  std::array<std::optional<std::string>, kSwatches> values;
  for (int n = 0; n < kSwatches; ++n) {
    const auto v = ini.Find(section, PanelName(n));
    if (v) values[n] = std::string(*v);
  }
  return values;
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
  return 0;
}
