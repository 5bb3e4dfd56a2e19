// File: New, Open, Save, Save As, Export Statement, recent files, Quit;
// and the recovery of a picture whose editor did not close properly.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUndoStack>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/palette_files.h"
#include "core/picture.h"
#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "statements/ase_file.h"
#include "statements/dimgrob_reader.h"
#include "statements/gif_file.h"
#include "platform/ini_settings_store.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "statements/image_files.h"
#include "statements/importing_scope.h"
#include "statements/statement_reader.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/autosave.h"
#include "ui/document/edit_history.h"
#include "ui/document/file_names.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"

namespace tessaline {
namespace {

constexpr int kRecentCount = 8;
// A statement of the largest picture is about 390 MB; a text file larger
// than this holds no statement the editor can read.
constexpr qint64 kMaxStatementFile = qint64{512} << 20;

const QString kAseFilter = QStringLiteral("Sprite of frames and layers (*.aseprite *.ase)");
const QString kGifFilter = QStringLiteral("GIF animation (*.gif)");
const QString kPngFilter = QStringLiteral("PNG image (*.png)");
const QString kBmpFilter = QStringLiteral("BMP image (*.bmp)");
const QString kDimgrobFilter = QStringLiteral("DIMGROB_P statement (*.txt)");
const QString kIconFilter = QStringLiteral("ICON statement (*.txt)");

std::string FileName(const QString& path) { return NativeFileName(path); }

QSettings RecentStore() {
  return QSettings(QString::fromStdString(UserConfigFolder()) + QStringLiteral("/Quorvane/Ostravel/recent-files.ini"),
                   QSettings::IniFormat);
}

// The first bytes tell a picture file from a text. Anything but a regular
// file goes to the picture loader, which refuses it without opening it: a
// pipe would keep the window waiting for a writer.
bool IsPictureFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return true;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return true;  // the loader says why it cannot be read
  const QByteArray head = file.read(8);
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<std::size_t>(head.size()));
  return head.startsWith("BM") || LooksLikePng(bytes) || LooksLikeAseFile(bytes) || LooksLikeGifFile(bytes);
}

// Whether the file begins as a sprite file of frames and layers.
bool IsSpriteFile(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(8);
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<std::size_t>(head.size()));
  return LooksLikeAseFile(bytes) || LooksLikeGifFile(bytes);
}

bool IsGifFileName(const QString& path) { return QFileInfo(path).suffix().toLower() == QStringLiteral("gif"); }

bool IsSpriteFileName(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QStringLiteral("aseprite") || suffix == QStringLiteral("ase");
}

// A GIMP or JASC-PAL palette, by its first line. A list of #RRGGBB lines is
// no palette here: its first line tells it from nothing else.
bool IsPaletteFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(256);  // the first line, and a little more
  const PaletteFormat format = PaletteFormatOfText(std::string_view(head.constData(), head.size()));
  return format == PaletteFormat::kGimp || format == PaletteFormat::kJasc;
}

// A file that is neither a picture nor a text with a statement in it.
[[noreturn]] void NotPictureOrStatement(const QFileInfo& info) {
  throw Failure(FileName(info.fileName()) +
                " is not a picture or a statement: Tessaline opens BMP and PNG files and DIMGROB_P or ICON statements");
}

// The statement file proposed for a document: its name with ".txt" in place
// of its extension ("sprite.png" gives "sprite.txt", "hero.v2.bmp"
// "hero.v2.txt"), as the converter names its files.
QString ExportName(const QString& documentName) {
  QString base = QFileInfo(documentName).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("Untitled");
  return base + QStringLiteral(".txt");
}

}  // namespace

QString RecoveryQuestion(const RecoveryState& state, const QDateTime& lastChange) {
  const QString name = state.documentName.empty() ? EditorWindow::tr("Untitled")
                                                  : QString::fromStdString(state.documentName);
  return EditorWindow::tr("Tessaline did not close properly. Restore \u201c%1\u201d as it was at %2?")
      .arg(name, lastChange.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

FileDialogs StandardFileDialogs() {
  FileDialogs dialogs;
  dialogs.open = [](QWidget* parent, const QString& caption, const QString& start,
                    const QStringList& filters) -> std::optional<QString> {
    const QString path = QFileDialog::getOpenFileName(parent, caption, start, filters.join(QStringLiteral(";;")));
    if (path.isEmpty()) return std::nullopt;
    return path;
  };
  dialogs.save = [](QWidget* parent, const QString& caption, const QString& start, const QStringList& filters,
                    QString* filter) -> std::optional<QString> {
    const QString path =
        QFileDialog::getSaveFileName(parent, caption, start, filters.join(QStringLiteral(";;")), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
  };
  return dialogs;
}

QString EditorWindow::StartFolder(DialogKind kind) const {
  const QString candidates[] = {
      QString::fromStdString(settings_.Folder(kind)),
      filePath_.isEmpty() ? QString() : QFileInfo(filePath_).absolutePath(),
      QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
  };
  for (const QString& folder : candidates)
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

void EditorWindow::RememberFolder(DialogKind kind, const QString& path) {
  settings_.Folder(kind) = QFileInfo(path).absolutePath().toStdString();
  ScheduleSettingsSave();
}

void EditorWindow::BuildFileMenu() {
  QMenu* menu = menuBar()->addMenu(tr("&File"));
  menu->setObjectName(QStringLiteral("FileMenu"));
  NewAction = menu->addAction(tr("&New"), this, [this] { RunGuarded([this] { NewDocument(); }); });
  NewAction->setShortcut(QKeySequence::New);
  OpenAction = menu->addAction(tr("&Open..."), this, [this] {
    RunGuarded([this] {
      const auto path = Dialogs.open(this, tr("Open"), StartFolder(DialogKind::kOpen),
                                     {tr("Pictures, sprites and statements (*.bmp *.png *.aseprite *.ase *.gif *.txt)"),
                                      kPngFilter, kBmpFilter, kAseFilter, kGifFilter,
                                      tr("Statements (*.txt)"), tr("All files (*)")});
      if (!path) return;
      RememberFolder(DialogKind::kOpen, *path);
      OpenFile(*path);
    });
  });
  OpenAction->setShortcut(QKeySequence::Open);
  recentMenu_ = menu->addMenu(tr("Open &Recent"));
  menu->addSeparator();
  SaveAction = menu->addAction(tr("&Save"), this, [this] { Save(); });
  SaveAction->setShortcut(QKeySequence::Save);
  SaveAsAction = menu->addAction(tr("Save &As..."), this, [this] { SaveAs(); });
  // Ctrl+Shift+S on every desktop: some give Save As no key of their own.
  QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
  const QKeySequence ctrlShiftS(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
  if (!saveAsKeys.contains(ctrlShiftS)) saveAsKeys.prepend(ctrlShiftS);
  SaveAsAction->setShortcuts(saveAsKeys);
  ExportAction = menu->addAction(tr("&Export Statement..."), this, [this] { ExportStatement(); });
  ExportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  menu->addSeparator();
  QuitAction = menu->addAction(tr("&Quit"), this, [this] { close(); });
  QuitAction->setShortcut(QKeySequence::Quit);
  RebuildRecentMenu();
}

bool EditorWindow::NewDocument() {
  if (!MaybeSave()) return false;
  {
    const StepScope step(form_->History, tr("New"));
    {
      ImportingScope importing(*form_);
      Picture& picture = form_->GetPicture();
      picture.SetBrushColor(kWhite);
      picture.Replace(10, 10, std::vector<ColorValue>(100, kWhite));
      form_->SetWidthText("10");
      form_->SetHeightText("10");
    }
    form_->TrackBar1Change();
  }
  form_->Memo1->clear();  // the statement was the last document's
  StartDocument(QString(), tr("Untitled"));
  return true;
}

bool EditorWindow::OpenFile(const QString& path) {
  if (IsPaletteFile(path)) {
    // Its colours are for the swatches; the picture stays, saved or not.
    const QString name = QFileInfo(path).fileName();
    if (AskYesNo(tr("%1 is a palette. Import its colours into the swatches?").arg(name))) {
      RunGuarded([&] { ImportPalette(path); });
    }
    return false;
  }
  if (!MaybeSave()) return false;
  return RunGuarded([&] {
    if (IsPictureFile(path)) {
      OpenImage(path);
    } else {
      OpenStatement(path);
    }
  });
}

void EditorWindow::OpenImage(const QString& path) {
  if (IsSpriteFile(path)) {
    OpenSpriteFile(path);
    return;
  }
  {
    const StepScope step(form_->History, tr("Open"));
    form_->GetPicture().SetBrushColor(kWhite);
    LoadPictureFile(form_->GetPicture(), NativeFilePath(path), form_->TransparentColor());
    form_->MatchSizeToPicture();
  }
  form_->Memo1->clear();
  StartDocument(QFileInfo(path).absoluteFilePath(), QFileInfo(path).fileName());
  AddRecent(QFileInfo(path).absoluteFilePath());
}

void EditorWindow::OpenSpriteFile(const QString& path) {
  const QFileInfo info(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Failure("Cannot open file \"" + FileName(info.absoluteFilePath()) + "\". " + file.errorString().toStdString());
  }
  if (file.size() > kMaxStatementFile) throw Failure(FileName(info.fileName()) + ": the file is too large");
  const QByteArray content = file.readAll();
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(content.constData()),
                        static_cast<std::size_t>(content.size()));
  AseDocument read;
  try {
    if (LooksLikeGifFile(bytes)) {
      GifDocument gif = ReadGifFile(bytes, form_->TransparentColor());
      read.sprite = std::move(gif.sprite);
      read.transparentColor = gif.transparentColor;
      read.notes = std::move(gif.notes);
    } else {
      read = ReadAseFile(bytes, form_->TransparentColor());
    }
  } catch (const Failure& failure) {
    throw Failure(FileName(info.fileName()) + ": " + failure.what());
  }
  SpriteDocument document(std::move(read.sprite), read.transparentColor);
  {
    // The first frame's bottom layer's cel, as the picture to edit.
    const StepScope step(form_->History, tr("Open"));
    const Picture cel = document.CurrentPicture();
    form_->GetPicture().ReplaceShared(cel.GetWidth(), cel.GetHeight(), cel.SharedPixels());
    form_->MatchSizeToPicture();
  }
  form_->Memo1->clear();
  // A GIF is shown, not kept: Save asks where the sprite goes.
  StartDocument(LooksLikeGifFile(bytes) ? QString() : info.absoluteFilePath(), info.fileName());
  spriteTags_ = std::move(read.tags);
  TakeSprite(std::move(document));
  AddRecent(info.absoluteFilePath());
  if (!read.notes.empty()) {
    QStringList notes;
    for (const std::string& note : read.notes) notes << QString::fromStdString(note);
    statusBar()->showMessage(notes.join(QStringLiteral("; ")), 10000);
  }
}

void EditorWindow::OpenStatement(const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) throw Failure(FileName(info.fileName()) + " is not a regular file");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Failure("Cannot open file \"" + FileName(info.absoluteFilePath()) + "\". " +
                  file.errorString().toStdString());
  }
  if (file.size() > kMaxStatementFile) throw Failure(FileName(info.fileName()) + ": the file is too large");
  const QByteArray text = file.readAll();
  // No statement holds a zero byte: a file that does is of some other kind,
  // whatever a lenient reading of it would find.
  if (text.contains('\0')) NotPictureOrStatement(info);
  std::string problem;
  bool read = false;
  {
    const StepScope step(form_->History, tr("Open"));
    form_->GetPicture().SetBrushColor(kWhite);
    const StatementReadResult result = ReadStatement(std::string_view(text.constData(), text.size()), *form_);
    problem = result.problem;
    read = result.pictureRead;
  }
  if (read) {
    // A picture read from a statement is saved as a picture file of its
    // own: Save asks where.
    form_->Memo1->clear();
    StartDocument(QString(), info.fileName());
    AddRecent(info.absoluteFilePath());
  } else if (problem == kNoStatementText) {
    NotPictureOrStatement(info);
  }
  if (!problem.empty()) throw Failure(FileName(info.fileName()) + ": " + problem);
}

bool EditorWindow::Save() {
  if (filePath_.isEmpty()) return SaveAs();
  return SaveTo(filePath_);
}

bool EditorWindow::SaveAs() {
  // A sprite of several frames or layers is proposed its own file, which
  // keeps them.
  const bool layered = sprite_ && !sprite_->IsSinglePicture();
  QString filter = layered || IsSpriteFileName(filePath_) ? kAseFilter
                   : filePath_.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) ? kBmpFilter
                                                                                      : kPngFilter;
  // The document's own name, if it has one, in the folder of the last save.
  const QString folder = StartFolder(DialogKind::kSave);
  QString start = filePath_.isEmpty() ? folder : QDir(folder).filePath(QFileInfo(filePath_).fileName());
  if (layered && !filePath_.isEmpty() && !IsSpriteFileName(filePath_)) {
    start = QDir(folder).filePath(QFileInfo(filePath_).completeBaseName() + QStringLiteral(".aseprite"));
  }
  const QStringList filters = layered ? QStringList{kAseFilter, kPngFilter, kBmpFilter, kGifFilter}
                                      : QStringList{kPngFilter, kBmpFilter, kAseFilter, kGifFilter};
  const auto chosen = Dialogs.save(this, tr("Save As"), start, filters, &filter);
  if (!chosen) return false;
  RememberFolder(DialogKind::kSave, *chosen);
  QString path = *chosen;
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QStringLiteral("png") && suffix != QStringLiteral("bmp") && !IsSpriteFileName(path) &&
      !IsGifFileName(path)) {
    path += filter == kBmpFilter   ? QStringLiteral(".bmp")
            : filter == kAseFilter ? QStringLiteral(".aseprite")
            : filter == kGifFilter ? QStringLiteral(".gif")
                                   : QStringLiteral(".png");
  }
  return SaveTo(path);
}

bool EditorWindow::SaveTo(const QString& path) {
  // A read-only file is no failure to report: the work is still there to be
  // saved under another name, and the question offers that at once.
  bool readOnly = false;
  bool cancelled = false;
  const bool saved = RunGuarded([&] {
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const Picture& edited = form_->GetPicture();
    if (edited.IsEmpty()) throw Failure("The picture is empty: there is nothing to save");
    StoreCel();
    std::vector<std::uint8_t> bytes;
    const SpriteDocument single(edited, form_->TransparentColor());
    const SpriteDocument& document = sprite_ ? *sprite_ : single;
    if (IsSpriteFileName(path)) {
      bytes = WriteAseFile(document.GetSprite(), spriteTags_, document.TransparentColor());
    } else if (IsGifFileName(path)) {
      bytes = WriteGifFile(document.GetSprite(), document.TransparentColor());
    } else {
      // A picture file holds one picture: a sprite of several frames or
      // layers says which, or nothing is saved.
      const std::optional<Picture> flat = FlatPictureToSave();
      if (!flat) {
        cancelled = true;
        return;
      }
      if (suffix == QStringLiteral("png")) {
        bytes = EncodePng(*flat, form_->TransparentColor());
      } else if (suffix == QStringLiteral("bmp")) {
        bytes = EncodeBmp24(*flat);
      } else {
        throw Failure(FileName(info.fileName()) + ": a picture is saved as .png, .bmp, .aseprite or .gif");
      }
    }
    try {
      WriteFileAtomically(FileName(path), bytes);
    } catch (const ReadOnlyFile&) {
      readOnly = true;
      return;
    } catch (const Failure& failure) {
      throw Failure(FileName(info.fileName()) + ": " + failure.what());
    }
    if (IsGifFileName(path)) {
      // An animation to show others: its colours may be fewer, its layers
      // are one. The document is not saved by it.
      statusBar()->showMessage(tr("Exported the animation to %1").arg(info.fileName()), 10000);
      return;
    }
    if (sprite_ && !sprite_->IsSinglePicture() && !IsSpriteFileName(path)) {
      // One picture of a sprite: the document is not saved by it.
      statusBar()->showMessage(tr("Saved one picture of the sprite to %1; its frames and layers are kept only in a "
                                  "sprite file (.aseprite)").arg(info.fileName()), 10000);
      return;
    }
    filePath_ = info.absoluteFilePath();
    displayName_ = info.fileName();
    form_->History->Stack()->setClean();
    autosave_->Remove();
    AddRecent(filePath_);
    UpdateTitle();
  });
  if (readOnly) {
    const QString name = QString::fromStdString(FileName(QFileInfo(path).fileName()));
    return AskYesNo(tr("%1 is read-only. Save it under another name?").arg(name)) && SaveAs();
  }
  return saved && !cancelled;
}

bool EditorWindow::ExportStatement() {
  QString filter = kDimgrobFilter;
  const auto chosen = Dialogs.save(this, tr("Export Statement"),
                                   QDir(StartFolder(DialogKind::kExport)).filePath(ExportName(displayName_)),
                                   {kDimgrobFilter, kIconFilter}, &filter);
  if (!chosen) return false;
  RememberFolder(DialogKind::kExport, *chosen);
  return RunGuarded([&] {
    const Picture& picture = form_->GetPicture();
    std::string text;
    if (filter == kIconFilter) {
      text = WriteIconStatement(picture, form_->TransparentColor(), form_->Names.icon.toStdString());
    } else {
      const StatementLines lines = WriteDimgrobStatement(std::to_string(picture.GetWidth()),
                                                         std::to_string(picture.GetHeight()), picture,
                                                         form_->TransparentColor(), form_->Names.graphic.toStdString());
      // As on the clipboard: CR LF after every line, the last included.
      text = lines.Joined("\r\n");
    }
    WriteExportFile(*chosen, [&](const std::function<void(std::string_view)>& put) { put(text); });
  });
}

void EditorWindow::WriteExportFile(
    const QString& chosen, const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
  const std::string name = FileName(QFileInfo(chosen).fileName());
  try {
    WriteFileAtomically(FileName(chosen), [&](const AtomicFilePieces& write) {
      produce([&](std::string_view piece) { write({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}); });
    });
  } catch (const ReadOnlyFile&) {
    throw Failure(name + " is read-only");
  } catch (const Failure& failure) {
    throw Failure(name + ": " + failure.what());
  }
}

QStringList EditorWindow::RecentFiles() const {
  return RecentStore().value(QStringLiteral("files")).toStringList();
}

void EditorWindow::AddRecent(const QString& path) {
  QStringList files = RecentFiles();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kRecentCount) files.removeLast();
  QSettings store = RecentStore();
  store.setValue(QStringLiteral("files"), files);
  RebuildRecentMenu();
}

void EditorWindow::RebuildRecentMenu() {
  recentMenu_->clear();
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    QAction* action = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    action->setToolTip(path);
    connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

bool EditorWindow::OfferRecovery() {
  // Newest first, one after another until one is restored; what was not
  // answered stays for the next start.
  for (const QString& path : Autosave::Orphans()) {
    // Held while it is read, asked about and restored: no other editor
    // starting meanwhile offers it too.
    const std::optional<FileLock> claim = Autosave::Claim(path);
    if (!claim) continue;
    // Read before asking, so that the question can name the document.
    std::optional<RecoveryState> read;
    try {
      read = Autosave::ReadOrphan(path);
    } catch (const RecoveryDamaged&) {
      // Reading it again cannot help; it is moved aside, never deleted.
      const QString aside = Autosave::SetAside(path);
      const QString name = QDir::toNativeSeparators(path);
      ReportFailure(aside.isEmpty() ? tr("The recovery file %1 is damaged and cannot be restored.").arg(name)
                                    : tr("The recovery file %1 is damaged and cannot be restored. It was set aside "
                                         "as %2.")
                                          .arg(name, QDir::toNativeSeparators(aside)));
      continue;
    } catch (...) {
      ReportKeptRecovery();
      continue;
    }
    if (!AskYesNo(RecoveryQuestion(*read, QFileInfo(path).lastModified()), true)) {
      Autosave::RemoveOrphan(path);
      continue;
    }
    try {
      Restore(std::move(*read));
    } catch (...) {
      // Out of memory for the picture, say: the picture is as it was and
      // the file stays for another try.
      ReportKeptRecovery();
      continue;
    }
    Autosave::RemoveOrphan(path);
    return true;
  }
  return false;
}

void EditorWindow::ReportKeptRecovery() {
  QString reason;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    reason = tr("not enough memory");
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
  } catch (...) {
    reason = tr("unknown failure");
  }
  ReportFailure(tr("The recovered picture could not be loaded: %1. It is kept and will be offered again.").arg(reason));
}

void EditorWindow::RestoreSprite(const RecoveryState& state) {
  try {
    AseDocument read = ReadAseFile(state.sprite, form_->TransparentColor());
    SpriteDocument document(std::move(read.sprite), read.transparentColor);
    const Sprite& restored = document.GetSprite();
    document.SetCurrent({std::min(state.spriteFrame, restored.FrameCount() - 1),
                         std::min(state.spriteLayer, restored.LayerCount() - 1)});
    // The picture as it was being edited is the cel's latest.
    const Picture& picture = form_->GetPicture();
    if (picture.GetWidth() == restored.Width() && picture.GetHeight() == restored.Height()) document.Store(picture);
    spriteTags_ = std::move(read.tags);
    TakeSprite(std::move(document));
  } catch (const std::exception& failure) {
    // The picture is back; the sprite's other cels are not.
    statusBar()->showMessage(
        tr("The sprite's other frames and layers could not be restored: %1").arg(QString::fromLocal8Bit(failure.what())));
  }
}

void EditorWindow::Restore(RecoveryState state) {
  // No undo step: the history starts with the restored picture. Its pixels
  // are moved in, not copied, and the texts give the picture's own size
  // (the decoder made sure), so nothing large is made here.
  {
    ImportingScope importing(*form_);
    Picture& picture = form_->GetPicture();
    picture.SetBrushColor(state.brush);
    if (state.pixels.empty()) {
      picture.SetWidth(state.width);
      picture.SetHeight(state.height);
    } else {
      picture.Replace(state.width, state.height, std::move(state.pixels));
    }
    form_->SetWidthText(state.widthText);
    form_->SetHeightText(state.heightText);
  }
  form_->TrackBar1Change();
  // The file the document came from, as the recovery file remembers it, is
  // only taken while it names a picture file there is: Save would write
  // over whatever it names, under a title that may say another name. Kept,
  // the title names that file; otherwise Save asks for a name.
  QString path = QString::fromStdString(state.documentPath);
  QString name = QString::fromStdString(state.documentName);
  const bool sprite = !state.sprite.empty();
  if (QDir::isAbsolutePath(path) &&
      (IsSavablePictureFile(NativeFilePath(path)) || (sprite && IsSpriteFileName(path) && IsSpriteFile(path)))) {
    name = QFileInfo(path).fileName();
  } else {
    path.clear();
  }
  if (name.isEmpty()) name = tr("Untitled");
  StartDocument(path, name);
  if (sprite) RestoreSprite(state);
  // Restored, the picture is unsaved work again.
  form_->History->Stack()->resetClean();
  UpdateTitle();
  autosave_->SaveSoon();
}

}  // namespace tessaline
