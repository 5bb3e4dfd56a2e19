// The swatches: the sixteen made at start-up, and the pens they set.

#include <QGroupBox>

#include "ui/failure_report.h"
#include "ui/main_window.h"
#include "ui/swatch_panel.h"
#include "ui/view_mapping.h"

namespace tessaline {
namespace {

constexpr int kSwatchLeft = 16;
constexpr int kSwatchTop = 64;
constexpr int kSwatchSide = 24;
constexpr int kTransparentSwatchGap = 10;  // the transparent swatch stands apart

}  // namespace

ColorValue TForm1::SwatchStartColor(int n) const {
  // The saved colours, once they are kept, are read here.
  return DefaultSwatchColor(n);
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
  if (pen >= 0) PenColors[pen] = sender->Color();
}

void TForm1::Panel2Click(SwatchPanel* /*sender*/) {
  // Changing a swatch's colour with the colour dialog arrives with the saved
  // colours.
}

void TForm1::FormClose() {
  // Writing the swatch colours arrives with the saved colours.
}

}  // namespace tessaline
