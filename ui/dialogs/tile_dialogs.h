#pragma once
// The tile commands' dialogs: View > Tile Settings (the tiles' size, the
// offset of the first one and the gap between them) and File > Export Tiles
// (which statement, which tiles, whether empty ones are left out). The
// window holds a chooser for each so that tests can answer in place of the
// dialog.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/tile_grid.h"
#include "statements/tile_statements.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace tessaline {

// The layout chosen, starting from `current`; nothing when cancelled.
using TileSettingsChooser = std::function<std::optional<TileLayout>(QWidget* parent, const TileLayout& current)>;
std::optional<TileLayout> ChooseTileSettingsWithDialog(QWidget* parent, const TileLayout& current);

class TileSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  TileSettingsDialog(const TileLayout& current, QWidget* parent = nullptr);

  TileLayout Layout() const;

  QSpinBox* WidthBox = nullptr;
  QSpinBox* HeightBox = nullptr;
  QSpinBox* OffsetXBox = nullptr;
  QSpinBox* OffsetYBox = nullptr;
  QSpinBox* GapBox = nullptr;
};

struct TileExportChoice {
  TileStatementKind kind = TileStatementKind::kDimgrob;
  // Every tile when none.
  std::optional<TileRange> range;
  bool skipEmpty = true;
  friend bool operator==(const TileExportChoice&, const TileExportChoice&) = default;
};

// What to export of a sheet of `tileCount` tiles (at least one), starting
// with tiles `start` chosen when given (all tiles otherwise); nothing when
// cancelled.
using TileExportChooser = std::function<std::optional<TileExportChoice>(QWidget* parent, std::int64_t tileCount,
                                                                        std::optional<TileRange> start)>;
std::optional<TileExportChoice> ChooseTileExportWithDialog(QWidget* parent, std::int64_t tileCount,
                                                           std::optional<TileRange> start);

// The same for File > Export Frames: a sprite's frames.
std::optional<TileExportChoice> ChooseFrameExportWithDialog(QWidget* parent, std::int64_t frameCount,
                                                            std::optional<TileRange> start);

class ExportTilesDialog : public QDialog {
  Q_OBJECT

 public:
  // `start`: tiles first to last chosen at the start, brought into the
  // sheet's range.
  ExportTilesDialog(std::int64_t tileCount, std::optional<TileRange> start = std::nullopt, QWidget* parent = nullptr);
  // The same for a sprite's frames (File > Export Frames): frames for
  // tiles, and no empty ones to skip.
  enum class Items { kTiles, kFrames };
  ExportTilesDialog(Items items, std::int64_t count, std::optional<TileRange> start, QWidget* parent);

  TileExportChoice Choice() const;

  QComboBox* KindBox = nullptr;
  QRadioButton* AllTiles = nullptr;
  QRadioButton* SomeTiles = nullptr;
  QSpinBox* FirstBox = nullptr;
  QSpinBox* LastBox = nullptr;
  QCheckBox* SkipEmpty = nullptr;
};

}  // namespace tessaline
