/*
 * Shows two modal dialogs, one for the tile grid's measures and one for exporting tiles or frames
 * as statements, and turns their widgets into plain values. The Choose functions build a dialog on
 * the stack, run it, and read Layout() or Choice() after OK; a cancelled dialog gives nothing. The
 * export dialog serves tiles and frames alike, with an Items value choosing the texts and whether
 * empty ones may be skipped. Its constructor depends on order: the signals are connected before a
 * starting range is applied, so that they enable the boxes and keep the range in order.
 */
#include "ui/dialogs/tile_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <limits>

namespace tessaline {

TileSettingsDialog::TileSettingsDialog(const TileLayout& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Tile Settings"));
  auto box = [this](int low, int high, int value, const QString& name) {
    auto* spin = new QSpinBox(this);
    spin->setRange(low, high);
    // A current value outside the limits opens at the nearest one, and that is what OK returns if
    // the box is left alone.
    spin->setValue(std::clamp(value, low, high));
    spin->setSuffix(tr(" px"));
    spin->setObjectName(name);
    return spin;
  };
  WidthBox = box(TileLayout::kMinSide, TileLayout::kMaxSide, current.width, QStringLiteral("TileWidth"));
  HeightBox = box(TileLayout::kMinSide, TileLayout::kMaxSide, current.height, QStringLiteral("TileHeight"));
  OffsetXBox = box(0, TileLayout::kMaxOffset, current.offsetX, QStringLiteral("TileOffsetX"));
  OffsetYBox = box(0, TileLayout::kMaxOffset, current.offsetY, QStringLiteral("TileOffsetY"));
  GapBox = box(0, TileLayout::kMaxGap, current.gap, QStringLiteral("TileGap"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(tr("Tile &width:"), WidthBox);
  form->addRow(tr("Tile &height:"), HeightBox);
  form->addRow(tr("Offset &X:"), OffsetXBox);
  form->addRow(tr("Offset &Y:"), OffsetYBox);
  form->addRow(tr("&Gap:"), GapBox);
  form->addRow(new QLabel(tr("The offset is the first tile's top-left pixel; the gap, the pixels between tiles."),
                          this));
  form->addRow(buttons);
}

TileLayout TileSettingsDialog::Layout() const {
  // The values go in by position, so their order here must follow TileLayout's.
  return TileLayout{WidthBox->value(), HeightBox->value(), OffsetXBox->value(), OffsetYBox->value(),
                    GapBox->value()};
}

std::optional<TileLayout> ChooseTileSettingsWithDialog(QWidget* parent, const TileLayout& current) {
  TileSettingsDialog dialog(current, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Layout();
}

ExportTilesDialog::ExportTilesDialog(std::int64_t tileCount, std::optional<TileRange> start, QWidget* parent)
    : ExportTilesDialog(Items::kTiles, tileCount, start, parent) {}

ExportTilesDialog::ExportTilesDialog(Items items, std::int64_t tileCount, std::optional<TileRange> start,
                                     QWidget* parent)
    : QDialog(parent) {
  const bool frames = items == Items::kFrames;
  setWindowTitle(frames ? tr("Export Frames") : tr("Export Tiles"));
  // A spin box counts in int; a sheet has far fewer tiles than that.
  const int last = static_cast<int>(std::clamp<std::int64_t>(tileCount - 1, 0, std::numeric_limits<int>::max()));
  KindBox = new QComboBox(this);
  KindBox->setObjectName(QStringLiteral("TileStatementKind"));
  // Choice() tells the kinds apart by index, so this entry must stay second.
  KindBox->addItem(QStringLiteral("DIMGROB_P"));
  KindBox->addItem(QStringLiteral("ICON"));
  // Tiles are numbered from 0, so last + 1 turns the last number back into a count: 12 tiles give
  // last 11 and the label says 12.
  AllTiles = new QRadioButton(frames ? tr("&All frames (%1)").arg(last + 1) : tr("&All tiles (%1)").arg(last + 1), this);
  AllTiles->setChecked(true);
  SomeTiles = new QRadioButton(frames ? tr("&Frames") : tr("&Tiles"), this);
  auto tileBox = [this, last](int value, const QString& name) {
    auto* spin = new QSpinBox(this);
    spin->setRange(0, last);
    spin->setValue(value);
    spin->setObjectName(name);
    // Matches AllTiles being checked at the start; the toggled connections below enable the boxes
    // once SomeTiles is chosen.
    spin->setEnabled(false);
    return spin;
  };
  FirstBox = tileBox(0, QStringLiteral("FirstTile"));
  LastBox = tileBox(last, QStringLiteral("LastTile"));
  // first..last stays a range whichever box moves.
  connect(FirstBox, &QSpinBox::valueChanged, this, [this](int first) {
    // Pushes the other box along: with 2 to 5 set, moving the first to 7 makes the last 7 as well.
    // That change signals in turn, but the handler below finds 7 not above 7 and stops, so the two
    // do not chase each other.
    if (LastBox->value() < first) LastBox->setValue(first);
  });
  connect(LastBox, &QSpinBox::valueChanged, this, [this](int lastTile) {
    // The mirror case: with 4 to 9 set, moving the last to 2 gives 2 to 2.
    if (FirstBox->value() > lastTile) FirstBox->setValue(lastTile);
  });
  // AllTiles and SomeTiles share a parent and exclude each other, so picking either one toggles
  // SomeTiles and this signal covers both.
  connect(SomeTiles, &QRadioButton::toggled, FirstBox, &QWidget::setEnabled);
  connect(SomeTiles, &QRadioButton::toggled, LastBox, &QWidget::setEnabled);
  SkipEmpty = new QCheckBox(tr("&Skip empty tiles"), this);
  SkipEmpty->setChecked(true);
  SkipEmpty->setToolTip(tr("Leave out tiles whose pixels all have the transparent colour"));

  // Made without a parent; the form takes ownership when the row is added.
  auto* range = new QHBoxLayout;
  range->addWidget(SomeTiles);
  range->addWidget(FirstBox);
  range->addWidget(new QLabel(tr("to"), this));
  range->addWidget(LastBox);
  range->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(tr("&Statement:"), KindBox);
  form->addRow(AllTiles);
  form->addRow(range);
  form->addRow(SkipEmpty);
  form->addRow(buttons);
  if (frames) {
    // A sprite's frames are all written, empty or not.
    SkipEmpty->setChecked(false);
    // Hidden, the box still exists and Choice() goes on reading it, which is why it is unchecked
    // as well.
    SkipEmpty->hide();
  }

  if (start) {
    // Unchecks AllTiles and, through the connections above, enables both number boxes.
    SomeTiles->setChecked(true);
    // Each end is clamped to the tiles there are: of 12 tiles, a start of 3 to 20 opens as 3 to
    // 11. The handlers still apply, so a start of 8 to 5 sets the last to 5 and then, with the
    // first at 8, ends as 8 to 8.
    LastBox->setValue(static_cast<int>(std::clamp<std::int64_t>(start->last, 0, last)));
    FirstBox->setValue(static_cast<int>(std::clamp<std::int64_t>(start->first, 0, last)));
  }
}

TileExportChoice ExportTilesDialog::Choice() const {
  TileExportChoice choice;
  choice.kind = KindBox->currentIndex() == 1 ? TileStatementKind::kIcon : TileStatementKind::kDimgrob;
  // While AllTiles is checked the range keeps its default and the numbers in the disabled boxes
  // are ignored.
  if (SomeTiles->isChecked()) choice.range = TileRange{FirstBox->value(), LastBox->value()};
  choice.skipEmpty = SkipEmpty->isChecked();
  return choice;
}

std::optional<TileExportChoice> ChooseTileExportWithDialog(QWidget* parent, std::int64_t tileCount,
                                                           std::optional<TileRange> start) {
  // This constructor stands for Items::kTiles; frames have to be asked for by name, as
  // ChooseFrameExportWithDialog does.
  ExportTilesDialog dialog(tileCount, start, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

// Answers in the same type as the tile export: the range then counts frames, and skipEmpty comes
// back false.
std::optional<TileExportChoice> ChooseFrameExportWithDialog(QWidget* parent, std::int64_t frameCount,
                                                            std::optional<TileRange> start) {
  ExportTilesDialog dialog(ExportTilesDialog::Items::kFrames, frameCount, start, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace tessaline
