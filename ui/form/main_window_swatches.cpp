// The swatches: the sixteen made at start-up, the pens they set, their
// colour dialog, and their colours saved at close for the next start.

#include <QGroupBox>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "platform/ini_settings_store.h"
#include "platform/registry_settings_store.h"
#include "ui/dialogs/failure_report.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/view_mapping.h"

namespace tessaline {
namespace {

constexpr int kSwatchLeft = 16;
constexpr int kSwatchTop = 64;
constexpr int kSwatchSide = 24;
constexpr int kTransparentSwatchGap = 10;  // the transparent swatch stands apart

// Where the colours are saved: one key, its "Colors" section, and a value
// "panel0" to "panel15" for each swatch.
constexpr std::string_view kSettingsKey = "Quorvane/Ostravel/Tilvenna";
constexpr std::string_view kColorsSection = "Colors";

std::string SwatchValueName(int n) { return "panel" + std::to_string(n); }

// The same names, kept for the settings values that refer to them.
const std::array<std::string, kSwatchCount>& SwatchValueNames() {
  static const std::array<std::string, kSwatchCount> names = [] {
    std::array<std::string, kSwatchCount> made;
    for (int n = 0; n < kSwatchCount; ++n) made[static_cast<std::size_t>(n)] = SwatchValueName(n);
    return made;
  }();
  return names;
}

}  // namespace

void TForm1::OpenSettings() {
  // Opening reports nothing: what cannot be read takes its default. Windows
  // keeps the colours in the registry, other systems in an ini file.
#if defined(_WIN32)
  SettingsFile = std::make_unique<RegistrySettingsStore>();
#else
  SettingsFile = std::make_unique<IniSettingsStore>();
#endif
  SettingsFile->Open(kSettingsKey);
}

ColorValue TForm1::SwatchStartColor(int n) const {
  // The saved number is the colour's bits as a signed integer; a negative
  // one names a system colour and is used as it is.
  const ColorValue fallback = DefaultSwatchColor(n);
  if (!SettingsFile) return fallback;
  return static_cast<ColorValue>(
      SettingsFile->ReadInteger(kColorsSection, SwatchValueName(n), static_cast<std::int32_t>(fallback)));
}

void TForm1::CreateSwatches() {
  for (int n = 0; n < kSwatchCount; ++n) {
    auto* swatch = new SwatchPanel(GroupBox2);
    swatch->setObjectName(QStringLiteral("Swatch%1").arg(n));
    Swatches[n] = swatch;
    swatch->setGeometry(kSwatchLeft + kSwatchSide * n, kSwatchTop, kSwatchSide, kSwatchSide);
    swatch->SetColor(SwatchStartColor(n));
    connect(swatch, &SwatchPanel::Pressed, this, [this, swatch](Qt::MouseButton button) {
      RunGuarded([&] { Panel1MouseDown(swatch, button); });
    });
    connect(swatch, &SwatchPanel::DoubleClicked, this,
            [this, swatch] { RunGuarded([&] { Panel2Click(swatch); }); });
    swatch->show();
  }
  SwatchPanel* transparent = Swatches[kTransparentSwatch];
  transparent->move(transparent->x() + kTransparentSwatchGap, transparent->y());
  // Every run starts with the same transparent colour, whatever was saved.
  transparent->SetColor(TransparentMarker);
}

void TForm1::Panel1MouseDown(SwatchPanel* sender, Qt::MouseButton button) {
  const int pen = PenIndexFor(button);
  if (pen < 0) return;
  PenColors[pen] = sender->Color();
  emit PensChanged();
}

// A left double-click also presses the swatch before and after this (see
// SwatchPanel), so the left pen ends with the colour the dialog leaves.
void TForm1::Panel2Click(SwatchPanel* sender) {
  if (const std::optional<ColorValue> chosen = ColorDialog1(sender->Color(), this)) {
    sender->SetColor(*chosen);
    // The view may show the transparent colour's pixels as a checkerboard.
    if (sender == Swatches[kTransparentSwatch]) Image1->update();
  }
}

std::vector<SettingsValue> TForm1::SwatchSettingsValues() const {
  std::vector<SettingsValue> values;
  for (int n = 0; n < kSwatchCount; ++n) {
    if (Swatches[n] == nullptr) continue;
    values.push_back({kColorsSection, SwatchValueNames()[static_cast<std::size_t>(n)],
                      std::to_string(static_cast<std::int32_t>(Swatches[n]->Color()))});
  }
  return values;
}

void TForm1::FormClose() {
  // The store is released after a save, so a window that is shown again and
  // closed again opens it anew.
  if (!SettingsFile) OpenSettings();
  // A failure leaves the values written so far; unless the user then closes
  // without the colours, the window stays open and the next close writes
  // all sixteen again.
  const auto cannotSave = [this](const std::string& reason) {
    return Failure("Cannot save the swatch colours to " + SettingsFile->Location() + ": " + reason);
  };
  try {
    for (int n = 0; n < kSwatchCount; ++n)
      SettingsFile->WriteInteger(kColorsSection, SwatchValueName(n),
                                 static_cast<std::int32_t>(Swatches[n]->Color()));
  } catch (const UnreadableSettings&) {
    // The file was left as it is, with whatever else it holds; the first
    // write stops the save, so this is said once.
    throw cannotSave("the file could not be read, so it is kept as it is");
  } catch (const Failure& failure) {
    throw cannotSave(failure.what());
  }
  // The view and the folders go into the file the colours were just saved
  // to, so they fail only where that file changed in between. They are not
  // worth keeping the window open for: a failure leaves the ones that were
  // saved, and the rest start at their defaults next time.
  if (WriteWindowSettings) {
    try {
      WriteWindowSettings(*SettingsFile);
    } catch (const Failure&) {
    }
  }
  SettingsFile->Release();
  SettingsFile.reset();
}

}  // namespace tessaline
