/*
 * Shows a sprite as a table, with a row for each layer, leading columns for the visibility and
 * lock marks, and then a column for each frame holding thumbnails of its cels. The sprite is only
 * read here: clicks, double clicks and header drags go out as signals, and the table catches up
 * when ShowSprite is called again. ShowSprite rebuilds the whole table, while ShowCurrentCel
 * redraws just the current cel's icon. The flag showing_ is set during a rebuild so that the
 * table's own signals are not taken for the user's choices.
 */
#include "ui/widgets/timeline.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/checkerboard.h"
#include "ui/widgets/qt_color.h"

namespace tessaline {
namespace {

// The cel's picture, nearest pixels, at most side x side, its transparent
// pixels over the checkerboard; an empty cel is an empty image.
QImage Thumbnail(const Picture* picture, std::int32_t width, std::int32_t height, ColorValue transparent) {
  const int side = Timeline::kThumbnailSide;
  // The smaller ratio keeps the proportions: a picture twice as wide as high fills the side across
  // and half of it down. The scale exceeds 1 for a small picture, which is enlarged. The inner max
  // avoids a division by zero.
  const double scale = std::min(1.0 * side / std::max(width, 1), 1.0 * side / std::max(height, 1));
  // A very long, thin picture could truncate to zero on its short side, so one pixel is kept.
  const int w = std::max(1, static_cast<int>(width * scale));
  const int h = std::max(1, static_cast<int>(height * scale));
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Dividing by the scale leads back to the picture: at scale 0.5, thumbnail row 3 reads picture
    // row 6. The min keeps rounding from stepping past the last row.
    const std::int32_t py = std::min<std::int32_t>(height - 1, static_cast<std::int32_t>(y / scale));
    const ColorValue* row = picture != nullptr && !picture->IsEmpty() ? picture->Row(py) : nullptr;
    for (int x = 0; x < w; ++x) {
      const std::int32_t px = std::min<std::int32_t>(width - 1, static_cast<std::int32_t>(x / scale));
      const ColorValue c = row != nullptr ? row[px] : transparent;
      // Doubled coordinates halve the squares, so they are 4 thumbnail pixels wide instead of 8
      // and still read as a pattern at this size.
      line[x] = c == transparent ? Checker(x * 2, y * 2) : StoredToQRgb(c);
    }
  }
  return image;
}

}  // namespace

Timeline::Timeline(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  table_ = new QTableWidget(this);
  table_->setObjectName(QStringLiteral("TimelineTable"));
  table_->setAccessibleName(tr("Timeline"));
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
  table_->horizontalHeader()->setSectionsMovable(true);
  table_->verticalHeader()->setSectionsMovable(true);
  table_->horizontalHeader()->setDefaultSectionSize(kThumbnailSide + 12);
  table_->verticalHeader()->setDefaultSectionSize(kThumbnailSide + 6);
  // A frame's header holds its number and its duration, a line each.
  table_->horizontalHeader()->setMinimumHeight(2 * table_->fontMetrics().height() + 10);
  table_->setContextMenuPolicy(Qt::DefaultContextMenu);
  layout->addWidget(table_);

  connect(table_, &QTableWidget::cellClicked, this, &Timeline::Clicked);
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // The row is negative when no cell is current, and the mark columns hold no cel, so neither
    // counts as a choice.
    if (!showing_ && row >= 0 && column >= kFirstFrameColumn) emit CelChosen({column - kFirstFrameColumn, LayerOfRow(row)});
  });
  connect(table_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int row) { emit RenameAsked(LayerOfRow(row)); });
  connect(table_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int column) {
    if (column >= kFirstFrameColumn) emit DurationAsked(column - kFirstFrameColumn);
  });
  connect(table_->horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int logical, int from, int to) { SectionMoved(true, logical, from, to); });
  connect(table_->verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int logical, int from, int to) { SectionMoved(false, logical, from, to); });
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = table_->indexAt(at);
    // Makes the cel under the cursor current before the menu opens. If that changes the current
    // cell, CelChosen goes out first, so the menu's actions find the new choice already announced.
    if (index.isValid() && index.column() >= kFirstFrameColumn) table_->setCurrentCell(index.row(), index.column());
    QMenu menu;
    if (frameMenu_ != nullptr) menu.addActions(frameMenu_->actions());
    menu.addSeparator();
    if (layerMenu_ != nullptr) menu.addActions(layerMenu_->actions());
    menu.exec(table_->viewport()->mapToGlobal(at));
  });
}

// The menus are read at each right click, so actions added to them later appear too. A null menu
// just leaves its part out.
void Timeline::SetContextMenus(QMenu* frameMenu, QMenu* layerMenu) {
  frameMenu_ = frameMenu;
  layerMenu_ = layerMenu;
}

void Timeline::ShowSprite(const Sprite& sprite, CelPlace current, ColorValue transparentColor) {
  showing_ = true;
  layers_ = sprite.LayerCount();
  frames_ = sprite.FrameCount();
  // Headers dragged about are put back in order: the sprite has the new
  // order now.
  for (QHeaderView* header : {table_->horizontalHeader(), table_->verticalHeader()}) {
    const bool blocked = header->blockSignals(true);
    for (int visual = 0; visual < header->count(); ++visual) {
      const int logical = header->logicalIndex(visual);
      // Positions before this one are already right, and the move shifts only later ones. With the
      // order 0, 2, 1, position 1 holds section 2, so section 1 is brought there from position 2,
      // giving 0, 1, 2.
      if (logical != visual) header->moveSection(header->visualIndex(visual), visual);
    }
    header->blockSignals(blocked);
  }
  table_->setRowCount(layers_);
  table_->setColumnCount(kFirstFrameColumn + frames_);
  QStringList frameLabels{tr("Shown"), tr("Locked")};
  for (int f = 0; f < frames_; ++f) {
    frameLabels << tr("%1\n%2 ms").arg(f).arg(sprite.Frame(f).durationMs);
  }
  table_->setHorizontalHeaderLabels(frameLabels);
  QStringList layerLabels;
  for (int row = 0; row < layers_; ++row) layerLabels << QString::fromStdString(sprite.Layer(LayerOfRow(row)).name);
  table_->setVerticalHeaderLabels(layerLabels);
  for (int row = 0; row < layers_; ++row) {
    const SpriteLayer& layer = sprite.Layer(LayerOfRow(row));
    auto* eye = new QTableWidgetItem();
    // Shown as a check box, toggled by the window (Clicked), not by the table.
    eye->setFlags(Qt::ItemIsEnabled);
    eye->setCheckState(layer.visible ? Qt::Checked : Qt::Unchecked);
    eye->setToolTip(layer.visible ? tr("Shown: click to hide the layer") : tr("Hidden: click to show the layer"));
    // The table owns its items, and setting a new one deletes the one it replaces.
    table_->setItem(row, kEyeColumn, eye);
    auto* lock = new QTableWidgetItem();
    lock->setFlags(Qt::ItemIsEnabled);
    lock->setCheckState(layer.locked ? Qt::Checked : Qt::Unchecked);
    lock->setToolTip(layer.locked ? tr("Locked: click to unlock the layer") : tr("Unlocked: click to lock the layer"));
    table_->setItem(row, kLockColumn, lock);
    for (int f = 0; f < frames_; ++f) {
      // A missing cel still gets an item, only without an icon, so that the cell can be selected
      // and ShowCurrentCel can give it a picture later.
      const SpriteCel* cel = sprite.Cel(f, LayerOfRow(row));
      auto* item = new QTableWidgetItem();
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (cel != nullptr) {
        item->setIcon(QIcon(QPixmap::fromImage(Thumbnail(&cel->picture, sprite.Width(), sprite.Height(), transparentColor))));
      }
      item->setToolTip(tr("Frame %1, layer %2").arg(f).arg(QString::fromStdString(layer.name)));
      table_->setItem(row, kFirstFrameColumn + f, item);
    }
  }
  table_->setColumnWidth(kEyeColumn, 48);
  table_->setColumnWidth(kLockColumn, 48);
  // Wide enough for the longest duration's text, and the cels' pictures.
  const int frameWidth =
      std::max(kThumbnailSide + 12, table_->horizontalHeader()->fontMetrics().horizontalAdvance(tr("%1 ms").arg(65535)) + 12);
  for (int f = 0; f < frames_; ++f) table_->setColumnWidth(kFirstFrameColumn + f, frameWidth);
  // Done while showing_ is still set, so that selecting the sprite's own current cel does not send
  // CelChosen back.
  table_->setCurrentCell(RowOfLayer(current.layer), kFirstFrameColumn + current.frame);
  showing_ = false;
}

// The picture must belong to the cel selected in the table, since the icon goes to whichever cell
// is current.
void Timeline::ShowCurrentCel(const Picture& picture, ColorValue transparentColor) {
  QTableWidgetItem* item = table_->currentItem();
  if (item == nullptr || item->column() < kFirstFrameColumn) return;
  item->setIcon(QIcon(QPixmap::fromImage(Thumbnail(&picture, picture.GetWidth(), picture.GetHeight(), transparentColor))));
}

void Timeline::Clicked(int row, int column) {
  if (showing_ || row < 0) return;
  QTableWidgetItem* item = table_->item(row, column);
  if (item == nullptr) return;
  // The box shows the state from the last ShowSprite, and the signal carries the opposite as the
  // state asked for. The box itself changes only when the sprite is shown again.
  const bool checked = item->checkState() == Qt::Checked;
  // A click anywhere on the eye's or the lock's cell toggles it.
  if (column == kEyeColumn) emit VisibilityToggled(LayerOfRow(row), !checked);
  if (column == kLockColumn) emit LockToggled(LayerOfRow(row), !checked);
}

void Timeline::SectionMoved(bool frames, int logical, int oldVisual, int newVisual) {
  if (showing_) return;
  QHeaderView* header = frames ? table_->horizontalHeader() : table_->verticalHeader();
  // Put back at once; the window moves the frame or layer and shows the
  // sprite again.
  const bool blocked = header->blockSignals(true);
  // The same move with its ends swapped restores the order. Signals are blocked, or this move
  // would come back here as another drag.
  header->moveSection(newVisual, oldVisual);
  header->blockSignals(blocked);
  if (frames) {
    // Covers both a mark column being dragged and a frame dropped among the marks: the header is
    // already restored, and nothing is emitted. Otherwise positions become frame numbers: with two
    // mark columns, a drag from 5 to 3 emits FrameMoved(3, 1).
    if (logical < kFirstFrameColumn || newVisual < kFirstFrameColumn) return;  // the eyes and locks stay first
    emit FrameMoved(oldVisual - kFirstFrameColumn, newVisual - kFirstFrameColumn);
  } else {
    // Rows are turned into layer numbers at both ends, as elsewhere, because a row's position is
    // not used as a layer index directly.
    emit LayerMoved(LayerOfRow(oldVisual), LayerOfRow(newVisual));
  }
}

}  // namespace tessaline
