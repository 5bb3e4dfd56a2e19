// Keyboard access: the swatches' place in the tab chain, and the names and
// tooltips that tell a control's purpose where its caption does not (the
// boxes, the zoom, the swatches, the picture, the text area).

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/status_text.h"

namespace tessaline {

QString TForm1::SizeBoxToolTip(SizeSide side) {
  return side == SizeSide::kWidth
             ? tr("The picture's width in pixels, up to 8192 ($ or 0x before a hexadecimal number)")
             : tr("The picture's height in pixels, up to 8192 ($ or 0x before a hexadecimal number)");
}

void TForm1::SetUpKeyboardAccess() {
  // The swatches made at start-up take their turn after the table's last
  // swatch, before Fill.
  QWidget* previous = Panel4;
  for (SwatchPanel* swatch : Swatches) {
    if (swatch == nullptr) continue;
    QWidget::setTabOrder(previous, swatch);
    previous = swatch;
  }

  Edit2->setAccessibleName(tr("Width"));
  Edit2->setToolTip(SizeBoxToolTip(SizeSide::kWidth));
  Edit1->setAccessibleName(tr("Height"));
  Edit1->setToolTip(SizeBoxToolTip(SizeSide::kHeight));
  TrackBar1->setAccessibleName(tr("Zoom"));
  ScrollBox1->setAccessibleName(tr("Picture"));
  Image1->setAccessibleName(tr("Picture"));
  Image1->setToolTip(QString());  // the status bar tells the pixel under the cursor
  Memo1->setAccessibleName(tr("Statement text"));
  Button10->setAccessibleName(Button10->text());
  Button10->setToolTip(tr("Select the whole text and copy it to the clipboard"));
  Button3->setToolTip(tr("Fill the whole picture with the left pen's colour"));
  for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5, Button7, Button11})
    button->setAccessibleName(button->text());

  connect(TrackBar1, &QSlider::valueChanged, this, [this] { UpdateControlTips(); });
  connect(this, &TForm1::PensChanged, this, [this] { UpdateControlTips(); });
  for (SwatchPanel* swatch : AllSwatches())
    connect(swatch, &SwatchPanel::ColorChanged, this, [this] { UpdateControlTips(); });
  UpdateControlTips();
}

std::vector<SwatchPanel*> TForm1::AllSwatches() const {
  std::vector<SwatchPanel*> all = {Panel1, Panel2, Panel3, Panel4};
  for (SwatchPanel* swatch : Swatches)
    if (swatch != nullptr) all.push_back(swatch);
  return all;
}

void TForm1::UpdateControlTips() {
  const QString zoom = tr("Zoom: %1 screen pixels a picture pixel").arg(Zoom());
  TrackBar1->setToolTip(zoom);
  TrackBar1->setAccessibleDescription(zoom);
  for (SwatchPanel* swatch : AllSwatches()) {
    unsigned pens = 0;
    for (int pen = 0; pen < 3; ++pen)
      if (PenColors[static_cast<std::size_t>(pen)] == swatch->Color()) pens |= 1u << pen;
    int number = 0;
    for (int n = 0; n < kSwatchCount; ++n)
      if (Swatches[n] == swatch) number = n + 1;
    const QString text = QString::fromStdString(
        SwatchTipText(number, number == kTransparentSwatch + 1, swatch->Color(), pens));
    swatch->setToolTip(text);
    swatch->setAccessibleName(text.section(QLatin1Char(':'), 0, 0));
    swatch->setAccessibleDescription(text);
  }
}

}  // namespace tessaline
