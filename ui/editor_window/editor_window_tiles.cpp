// Sprite sheets: View > Tile Grid, Tile Settings and Onion Skin, File >
// Export Tiles, and the tile under the cursor in the status bar. The tiles' arithmetic is
// core's (core/tile_grid.h) and their statements are the statements
// library's (statements/tile_statements.h); these handlers only gather what
// they need from the window and hand it on.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <string>

#include "core/failure.h"
#include "statements/tile_statements.h"
#include "ui/dialogs/failure_report.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/widgets/animation_preview.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/status_text.h"

namespace tessaline {
namespace {

constexpr int kNoteMilliseconds = 8000;

const QString kTextFilter = QStringLiteral("Text file (*.txt)");

// "hero.png" gives "hero-tiles.txt", beside the document's own statement
// file ("hero.txt") rather than in its place.
QString TilesFileName(const QString& documentName) {
  QString base = QFileInfo(documentName).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("Untitled");
  return base + QStringLiteral("-tiles.txt");
}

}  // namespace

void EditorWindow::BuildTileCommands() {
  QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"));
  view->addSeparator();
  TileGridAction = view->addAction(tr("T&ile Grid"));
  TileGridAction->setCheckable(true);
  TileGridAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  connect(TileGridAction, &QAction::toggled, this, [this](bool on) {
    ViewOptions options = form_->Image1->Options();
    options.tileGrid = on;
    form_->Image1->SetOptions(options);
    // The skin needs tiles, or a sprite's frames, to know which is the
    // previous one.
    OnionSkinAction->setEnabled(on || (CurrentSprite() != nullptr && CurrentSprite()->GetSprite().FrameCount() > 1));
    RefreshPixelStatus();
  });
  TileSettingsAction = view->addAction(tr("Tile &Settings..."), this, [this] {
    RunGuarded([this] {
      const auto chosen = ChooseTileSettings(this, TileLayoutInUse());
      if (chosen) SetTileLayout(*chosen);
    });
  });

  OnionSkinAction = view->addAction(tr("&Onion Skin"));
  OnionSkinAction->setCheckable(true);
  OnionSkinAction->setEnabled(false);
  connect(OnionSkinAction, &QAction::toggled, this, [this](bool on) {
    ViewOptions options = form_->Image1->Options();
    options.onionSkin = on;
    form_->Image1->SetOptions(options);
  });

  // After Export Statement, its sibling for a sheet.
  QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ExportTilesAction = new QAction(tr("Export &Tiles..."), this);
  connect(ExportTilesAction, &QAction::triggered, this, [this] { ExportTiles(); });
  const QList<QAction*> actions = file->actions();
  const qsizetype exportAt = actions.indexOf(ExportAction);
  file->insertAction(exportAt + 1 < actions.size() ? actions[exportAt + 1] : nullptr, ExportTilesAction);

  // As the last run left them.
  SetTileLayout(settings_.tiles);
  TileGridAction->setChecked(settings_.tileGrid);
  OnionSkinAction->setChecked(settings_.onionSkin);
}

TileLayout EditorWindow::TileLayoutInUse() const { return form_->Image1->Options().tiles; }

void EditorWindow::SetTileLayout(const TileLayout& layout) {
  // The dialog's boxes keep every value in range; one from elsewhere that
  // is not is refused here rather than drawn.
  if (!layout.IsValid()) throw Failure("The tile settings are out of range");
  ViewOptions options = form_->Image1->Options();
  options.tiles = layout;
  form_->Image1->SetOptions(options);
  RefreshPixelStatus();
}

QString EditorWindow::TileStatus(std::int32_t x, std::int32_t y) const {
  if (!TileGridAction || !TileGridAction->isChecked()) return QString();
  const Picture& picture = form_->GetPicture();
  const TileGrid grid(TileLayoutInUse(), picture.GetWidth(), picture.GetHeight());
  const std::optional<std::int64_t> tile = grid.TileAt(x, y);
  if (!tile) return QString();
  return QString::fromStdString(TileStatusText(*tile, *grid.CellOf(*tile), *grid.Rect(*tile)));
}

bool EditorWindow::ExportTiles() {
  const Picture& picture = form_->GetPicture();
  const TileLayout layout = TileLayoutInUse();
  const TileGrid grid(layout, picture.GetWidth(), picture.GetHeight());
  // No dialog for a picture without a whole tile: say why at once.
  if (const auto problem = TileStatementsProblem(grid, TileStatementOptions{})) {
    ReportFailure(QString::fromStdString(*problem));
    return false;
  }
  // The tiles the preview plays, when it shows: what the user is looking
  // at is most likely what is wanted.
  std::optional<TileRange> start;
  if (Preview && Preview->isVisible()) {
    const FrameSequence playing = Preview->Sequence();
    if (!playing.IsEmpty()) start = TileRange{playing.First(), playing.Last()};
  }
  const std::optional<TileExportChoice> choice = ChooseTileExport(this, grid.Count(), start);
  if (!choice) return false;
  QString filter = kTextFilter;
  const auto chosen = Dialogs.save(this, tr("Export Tiles"),
                                   QDir(StartFolder(DialogKind::kExport)).filePath(TilesFileName(displayName_)),
                                   {kTextFilter}, &filter);
  if (!chosen) return false;
  RememberFolder(DialogKind::kExport, *chosen);

  TileStatementOptions options;
  options.kind = choice->kind;
  options.range = choice->range;
  options.skipEmpty = choice->skipEmpty;
  options.documentName = displayName_.toStdString();
  options.transparentColor = form_->TransparentColor();
  options.graphic = form_->Names.graphic.toStdString();
  options.iconName = form_->Names.icon.toStdString();
  TileStatementsWritten written;
  const bool done = RunGuarded([&] {
    WriteExportFile(*chosen, [&](const std::function<void(std::string_view)>& put) {
      written = WriteTileStatements(picture, layout, options, put);
    });
  });
  if (!done) return false;
  QString note = written.written == 1 ? tr("Exported 1 tile") : tr("Exported %1 tiles").arg(written.written);
  if (written.skipped == 1) note += tr(", skipped 1 empty one");
  if (written.skipped > 1) note += tr(", skipped %1 empty ones").arg(written.skipped);
  statusBar()->showMessage(note, kNoteMilliseconds);
  return true;
}

}  // namespace tessaline
