// Swatches: the sixteen swatch colours from and to palette files, and back
// to their default colours.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <array>
#include <string>

#include "core/failure.h"
#include "core/palette_files.h"
#include "platform/atomic_file.h"
#include "ui/editor_window/editor_window.h"
#include "ui/dialogs/failure_report.h"
#include "ui/widgets/image_view.h"
#include "ui/form/main_window.h"
#include "ui/document/file_names.h"
#include "ui/form/swatch_panel.h"

namespace tessaline {
namespace {

// Export Palette hands the first entry to the save dialog as its starting filter, so the order
// matters.
const QStringList kPaletteFilters = {QStringLiteral("GIMP palette (*.gpl)"), QStringLiteral("JASC palette (*.pal)"),
                                     QStringLiteral("Colour list (*.txt *.hex)"), QStringLiteral("All files (*)")};

std::string FileName(const QString& path) { return NativeFileName(QFileInfo(path).fileName()); }

}  // namespace

void EditorWindow::BuildSwatchesMenu() {
  QMenu* menu = menuBar()->addMenu(tr("&Swatches"));
  ImportPaletteAction = menu->addAction(tr("&Import Palette..."), this, [this] {
    // ImportPalette throws Failure when the file can't be used, so it has to run inside
    // RunGuarded.
    RunGuarded([this] {
      const auto path = Dialogs.open(this, tr("Import Palette"), StartFolder(DialogKind::kPalette), kPaletteFilters);
      if (path) {
        // Remembered before the import, so the folder sticks even when the file turns out to be
        // unusable.
        RememberFolder(DialogKind::kPalette, *path);
        ImportPalette(*path);
      }
    });
  });
  ExportPaletteAction = menu->addAction(tr("&Export Palette..."), this, [this] {
    RunGuarded([this] {
      QString filter = kPaletteFilters.front();
      const auto path = Dialogs.save(this, tr("Export Palette"), StartFolder(DialogKind::kPalette), kPaletteFilters,
                                     &filter);
      if (path) {
        RememberFolder(DialogKind::kPalette, *path);
        ExportPalette(*path);
      }
    });
  });
  ResetColoursAction = menu->addAction(tr("&Reset to Default Colours"), this, [this] {
    // Unlike an import, the reset also covers the transparent swatch, which goes back to
    // TransparentMarker instead of a numbered default. That can change what the picture shows as
    // transparent, hence the repaint after the loop.
    for (int n = 0; n < kSwatchCount; ++n)
      if (form_->Swatches[n] != nullptr) form_->Swatches[n]->SetColor(n == kTransparentSwatch ? TransparentMarker : DefaultSwatchColor(n));
    form_->Image1->update();
  });
}

void EditorWindow::ImportPalette(const QString& path) {
  const QFileInfo info(path);
  // A missing path and a folder both fail here, before anything is opened.
  if (!info.isFile()) throw Failure(FileName(path) + " is not a regular file");
  // Checked before readAll, so an oversized file isn't loaded into memory; one of exactly
  // kMaxPaletteFileBytes still passes.
  if (info.size() > static_cast<qint64>(kMaxPaletteFileBytes)) throw Failure(FileName(path) + ": the file is too large");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Failure(FileName(path) + ": " + file.errorString().toStdString());
  const QByteArray text = file.readAll();
  std::vector<ColorValue> colors;
  try {
    colors = ReadPalette(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  } catch (const Failure& failure) {
    // ReadPalette gets only the text, so the file's name is put in front of its message here.
    throw Failure(FileName(path) + ": " + failure.what());
  }
  // Nothing changes until the whole file has been read.
  std::array<ColorValue, kSwatchColorCount> swatches{};
  for (int n = 0; n < kSwatchCount; ++n) swatches[static_cast<std::size_t>(n)] = form_->Swatches[n]->Color();
  // The count returned bounds the loop below and decides the note: if 15 of 20 colours were used,
  // the status bar says so for 8 seconds.
  const std::size_t used = PutPaletteInSwatches(colors, swatches);
  // The transparent swatch keeps its colour, and with it what the picture
  // shows as transparent: only the painting swatches change.
  for (std::size_t n = 0; n < used; ++n) form_->Swatches[static_cast<int>(n)]->SetColor(swatches[n]);
  if (used < colors.size()) {
    statusBar()->showMessage(tr("Used the first %1 of the palette's %2 colours").arg(used).arg(colors.size()), 8000);
  }
}

void EditorWindow::ExportPalette(const QString& path) {
  std::array<ColorValue, kSwatchColorCount> swatches{};
  for (int n = 0; n < kSwatchCount; ++n) swatches[static_cast<std::size_t>(n)] = form_->Swatches[n]->Color();
  const std::string name = FileName(path);
  // The format follows the file name; the filter picked in the dialog isn't passed on. The whole
  // text is built before the file is touched, so a failure in WritePalette leaves an existing file
  // as it was.
  const std::string text = WritePalette(PaletteFormatForFileName(name), swatches);
  try {
    WriteFileAtomically(NativeFileName(path),
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const Failure& failure) {
    throw Failure(name + ": " + failure.what());
  }
}

}  // namespace tessaline
