// Sprites of frames and layers: the Timeline dock, the Frame and Layer
// menus, and the document as a sprite (core/sprite_document.h).
//
// While the document is a picture alone (one frame, one layer, as every
// picture starts), nothing here takes part and the editor is as it always
// was. The first new frame or layer, or a sprite file opened, makes the
// document a sprite: the form then edits the current cel's picture, the
// view shows it between the frame's other layers, and every command of
// the timeline is one undo step (ui/document/sprite_step.h). Undo and redo
// of an edit go back to the cel it was made in first.

#include <QAction>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QUndoStack>
#include <algorithm>
#include <memory>

#include "core/failure.h"
#include "core/transforms.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "statements/sprite_conversion.h"
#include "statements/tile_statements.h"
#include "statements/importing_scope.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/edit_history.h"
#include "ui/document/sprite_step.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/tools/selection_tool.h"
#include "ui/widgets/animation_preview.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/timeline.h"

namespace tessaline {
namespace {

// A cel's place as the history keeps it.
std::int64_t PlaceKey(CelPlace place) { return std::int64_t{place.frame} << 32 | static_cast<std::uint32_t>(place.layer); }
// Undoes PlaceKey: the frame sits in the high 32 bits and the layer in the low 32. Frame 2, layer
// 1 is kept as 2 * 4294967296 + 1 = 8589934593, and the shift and the cast give 2 and 1 back.
CelPlace PlaceOfKey(std::int64_t key) {
  return {static_cast<int>(key >> 32), static_cast<int>(static_cast<std::uint32_t>(key))};
}

}  // namespace

// Must run after the View and File menus, the Animation Preview, the onion skin, tile grid and
// Export Tiles actions have been made: they are used here without a null test. The actions made
// here reach the document through RunSpriteCommand or GoToCel, and the hooks set on the preview,
// the form and the history read sprite_ when they are called, so a sprite may come and go later.
void EditorWindow::BuildSpriteCommands() {
  TimelineDock = new QDockWidget(tr("Timeline"), this);
  TimelineDock->setObjectName(QStringLiteral("TimelineDock"));
  TimelineDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable);
  TimelineView = new Timeline(TimelineDock);
  TimelineDock->setWidget(TimelineView);
  addDockWidget(Qt::BottomDockWidgetArea, TimelineDock);
  TimelineDock->hide();
  TimelineAction = TimelineDock->toggleViewAction();
  TimelineAction->setText(tr("&Timeline"));
  menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"))->addAction(TimelineAction);

  QMenu* frameMenu = new QMenu(tr("Fra&me"), this);
  frameMenu->setObjectName(QStringLiteral("FrameMenu"));
  QMenu* layerMenu = new QMenu(tr("&Layer"), this);
  layerMenu->setObjectName(QStringLiteral("LayerMenu"));
  // Before Tools, after Image.
  QAction* before = nullptr;
  // With no Tools menu found, before stays null and insertMenu puts both menus at the end of the
  // bar.
  for (QAction* action : menuBar()->actions()) {
    if (action->menu() != nullptr && action->menu()->objectName() == QStringLiteral("ToolsMenu")) before = action;
  }
  // Both go in before the same action, so the order of these two calls is the order on the bar:
  // Frame, then Layer.
  menuBar()->insertMenu(before, frameMenu);
  menuBar()->insertMenu(before, layerMenu);

  // The slot is a member function, run inside RunGuarded so that a Failure thrown by a command
  // does not escape into Qt's event loop. An empty key sequence leaves the action without a
  // shortcut.
  const auto add = [this](QMenu* menu, const QString& text, const QKeySequence& key, auto slot) {
    QAction* action = menu->addAction(text, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
    action->setShortcut(key);
    return action;
  };
  PreviousFrameAction = add(frameMenu, tr("&Previous Frame"), QKeySequence(Qt::Key_Comma), &EditorWindow::PreviousFrame);
  NextFrameAction = add(frameMenu, tr("&Next Frame"), QKeySequence(Qt::Key_Period), &EditorWindow::NextFrame);
  frameMenu->addSeparator();
  NewFrameAction = add(frameMenu, tr("New &Frame"), QKeySequence(Qt::ALT | Qt::Key_N), &EditorWindow::NewFrame);
  DeleteFrameAction = add(frameMenu, tr("&Delete Frame"), QKeySequence(Qt::ALT | Qt::Key_C), &EditorWindow::DeleteFrame);
  MoveFrameLeftAction = add(frameMenu, tr("Move Frame &Left"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left),
                            &EditorWindow::MoveFrameLeft);
  MoveFrameRightAction = add(frameMenu, tr("Move Frame &Right"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right),
                             &EditorWindow::MoveFrameRight);
  FrameDurationAction = add(frameMenu, tr("Frame D&uration..."), QKeySequence(), &EditorWindow::AskFrameDuration);

  NewLayerAction = add(layerMenu, tr("&New Layer"), QKeySequence(Qt::SHIFT | Qt::Key_N), &EditorWindow::NewLayer);
  DuplicateLayerAction = add(layerMenu, tr("D&uplicate Layer"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_N),
                             &EditorWindow::DuplicateLayer);
  DeleteLayerAction = add(layerMenu, tr("&Delete Layer"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_C),
                          &EditorWindow::DeleteLayer);
  MergeDownAction = add(layerMenu, tr("&Merge Down"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                        &EditorWindow::MergeDown);
  layerMenu->addSeparator();
  MoveLayerUpAction = add(layerMenu, tr("Move Layer &Up"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up),
                          &EditorWindow::MoveLayerUp);
  MoveLayerDownAction = add(layerMenu, tr("Move Layer Do&wn"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down),
                            &EditorWindow::MoveLayerDown);
  layerMenu->addSeparator();
  RenameLayerAction = add(layerMenu, tr("&Rename Layer..."), QKeySequence(), &EditorWindow::AskLayerName);
  ShowLayerAction = add(layerMenu, tr("&Shown"), QKeySequence(), &EditorWindow::ToggleLayerShown);
  // A click flips the check mark by itself, but the command reads the layer's state from the
  // document. UpdateSpriteActions then sets the mark from the document again, as it must whenever
  // another layer becomes current.
  ShowLayerAction->setCheckable(true);
  LockLayerAction = add(layerMenu, tr("Loc&ked"), QKeySequence(), &EditorWindow::ToggleLayerLocked);
  LockLayerAction->setCheckable(true);
  TimelineView->SetContextMenus(frameMenu, layerMenu);

  // File > Export Frames, after Export Tiles.
  QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ExportFramesAction = new QAction(tr("Export &Frames..."), this);
  connect(ExportFramesAction, &QAction::triggered, this, [this] { ExportFrames(); });
  const QList<QAction*> fileActions = file->actions();
  const qsizetype tilesAt = fileActions.indexOf(ExportTilesAction);
  // A null position appends. With Export Tiles at index 5 of 6 actions, 5 + 1 is not below 6 and
  // Export Frames goes last; at index 3 it goes in before the action at 4.
  file->insertAction(tilesAt + 1 < fileActions.size() ? fileActions[tilesAt + 1] : nullptr, ExportFramesAction);
  // Image: the bridge between a sheet's tiles and a sprite's frames.
  QMenu* image = ImageMenu();
  image->addSeparator();
  SheetToFramesAction = image->addAction(tr("Sheet to &Frames"), this, [this] { RunGuarded([this] { SheetToFrames(); }); });
  FramesToSheetAction =
      image->addAction(tr("Frames to S&heet..."), this, [this] { RunGuarded([this] { FramesToSheet(); }); });
  // A chooser set before this call is kept. The default offers 1 to frameCount columns and starts
  // at frameCount, which puts all frames in one row; no value means the dialog was cancelled.
  if (!ChooseSheetColumns) {
    ChooseSheetColumns = [](QWidget* parent, int frameCount) -> std::optional<int> {
      bool ok = false;
      const int columns = QInputDialog::getInt(parent, tr("Frames to Sheet"), tr("Columns:"), frameCount, 1,
                                               frameCount, 1, &ok);
      return ok ? std::optional<int>(columns) : std::nullopt;
    };
  }
  // The onion skin of a sprite's frames: the frames before and after.
  connect(OnionSkinAction, &QAction::toggled, this, [this] { ShowFrameLayers(); });

  connect(TimelineView, &Timeline::CelChosen, this, [this](CelPlace place) { RunGuarded([&] { GoToCel(place); }); });
  connect(TimelineView, &Timeline::VisibilityToggled, this, [this](int layer, bool visible) {
    // RunSpriteCommand brings its own guard, so none is put round it here. The command may capture
    // by reference because it has run to its end before RunSpriteCommand returns; the undo step
    // keeps documents, not the command.
    RunSpriteCommand(visible ? tr("Show Layer") : tr("Hide Layer"),
                     [&](SpriteDocument& d) { d.SetLayerVisible(layer, visible); });
  });
  connect(TimelineView, &Timeline::LockToggled, this, [this](int layer, bool locked) {
    RunSpriteCommand(locked ? tr("Lock Layer") : tr("Unlock Layer"),
                     [&](SpriteDocument& d) { d.SetLayerLocked(layer, locked); });
  });
  connect(TimelineView, &Timeline::RenameAsked, this, [this](int layer) {
    RunGuarded([&] {
      // The layer must be current first, since AskLayerName asks about the current layer and not
      // about the one that was clicked.
      GoToCel({CurrentSprite()->Current().frame, layer});
      AskLayerName();
    });
  });
  connect(TimelineView, &Timeline::DurationAsked, this, [this](int frame) {
    RunGuarded([&] {
      // AskFrameDuration works on the current frame, so the clicked one is made current, on the
      // layer already being edited.
      GoToCel({frame, CurrentSprite()->Current().layer});
      AskFrameDuration();
    });
  });
  connect(TimelineView, &Timeline::FrameMoved, this, [this](int from, int to) {
    RunSpriteCommand(tr("Move Frame"), [&](SpriteDocument& d) { d.MoveFrame(from, to); });
  });
  connect(TimelineView, &Timeline::LayerMoved, this, [this](int from, int to) {
    RunSpriteCommand(tr("Move Layer"), [&](SpriteDocument& d) { d.MoveLayer(from, to); });
  });

  // The Animation Preview plays a sprite's frames at their durations, the
  // frame being edited as it stands.
  Preview->Frames.count = [this] { return sprite_ ? sprite_->GetSprite().FrameCount() : 0; };
  // Neither this nor the picture hook tests sprite_: they may be asked only while count gives more
  // than 0, and with a frame below that count.
  Preview->Frames.durationMs = [this](int frame) { return sprite_->GetSprite().Frame(frame).durationMs; };
  Preview->Frames.picture = [this](int frame) {
    const Picture& edited = form_->GetPicture();
    const Sprite& sprite = sprite_->GetSprite();
    // Only the current frame can differ from what is stored. It too is taken as stored while the
    // form's picture has another size than the sprite, until FollowPictureSize has brought the
    // other cels to that size.
    if (frame != sprite_->Current().frame || edited.GetWidth() != sprite.Width() ||
        edited.GetHeight() != sprite.Height()) {
      return sprite_->FramePicture(frame);
    }
    // The edits go into a copy, so that playing the preview neither stores the cel nor pushes a
    // step as StoreCel might.
    SpriteDocument live = *sprite_;
    live.Store(edited);
    return live.FramePicture(frame);
  };

  // The form asks before painting and before writing a statement.
  form_->PaintRefusal = [this]() -> std::optional<QString> {
    // No value means that painting may go on; a text is the reason it may not, as the document
    // gives it for the current cel.
    if (!sprite_) return std::nullopt;
    if (const auto why = sprite_->PaintRefusal()) return tr("%1: nothing is painted").arg(QString::fromStdString(*why));
    return std::nullopt;
  };
  form_->FramePicture = [this]() -> std::optional<Picture> {
    if (!sprite_ || sprite_->IsSinglePicture()) return std::nullopt;
    // The sprite's copy of the current cel is behind the form's picture while it is edited, so it
    // is brought up to date before the layers are composed.
    StoreCel();
    return sprite_->FramePicture(sprite_->Current().frame);
  };
  // -1 stands for no sprite. It cannot be mistaken for a place, as a frame and a layer of 0 or
  // more make a key of 0 or more.
  form_->History->PlaceOfEdit = [this]() -> std::int64_t { return sprite_ ? PlaceKey(sprite_->Current()) : -1; };
  form_->History->GoToPlace = [this](std::int64_t key) {
    if (!sprite_) return;
    const CelPlace place = PlaceOfKey(key);
    if (place == sprite_->Current()) return;
    // A place that the sprite no longer has, such as frame 3 of a sprite now cut to 3 frames (0 to
    // 2), is left alone rather than made current.
    if (place.frame >= sprite_->GetSprite().FrameCount() || place.layer >= sprite_->GetSprite().LayerCount()) return;
    // Within an undo or a redo: the picture's size is the history's to set,
    // and the other cels follow it by steps of their own.
    const Picture& picture = form_->GetPicture();
    // StoreCel would not do here: FollowPictureSize does nothing while the history applies a step,
    // so StoreCel would go on to store a picture of another size than the other cels.
    if (picture.GetWidth() == sprite_->GetSprite().Width() && picture.GetHeight() == sprite_->GetSprite().Height()) {
      sprite_->Store(picture);
    }
    sprite_->SetCurrent(place);
    ShowCel();
  };
  // The current cel's small picture follows the edits; a size change of
  // the cel makes the other cels follow it.
  connect(form_->History, &EditHistory::Changed, this, [this] {
    if (!sprite_) return;
    TimelineView->ShowCurrentCel(form_->GetPicture(), form_->TransparentColor());
    // After a change of the user's own (not an undo or a redo, which
    // leave the stack's top behind them or bring the step after it).
    const Picture& picture = form_->GetPicture();
    const QUndoStack* stack = form_->History->Stack();
    // The index equals the count only at the top of the stack. After one undo of five steps the
    // index is 4 and the count 5, and pushing a step then would drop the one that can still be
    // redone.
    if (stack->index() == stack->count() &&
        (picture.GetWidth() != sprite_->GetSprite().Width() || picture.GetHeight() != sprite_->GetSprite().Height())) {
      // Queued, so that the step is pushed after the history has finished reporting this change
      // and not from within its signal. Several queued calls do no harm: FollowPictureSize
      // compares the sizes again, and after the first the rest find them equal.
      QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { FollowPictureSize(); }); }, Qt::QueuedConnection);
    }
  });
  // Sets the actions for a document without a sprite, before anything has called ShowCel.
  UpdateSpriteActions();
}

// Gives the document as a sprite, made from the form's picture the first time it is needed. That
// alone pushes no undo step. Later commands assign into the same object, so the reference holds,
// with changed contents, until ForgetSprite or TakeSprite replaces the object.
SpriteDocument& EditorWindow::MakeSprite() {
  if (!sprite_) {
    sprite_ = std::make_unique<SpriteDocument>(form_->GetPicture(), form_->TransparentColor());
    ShowTimeline();
  }
  return *sprite_;
}

void EditorWindow::ShowTimeline() {
  if (TimelineDock->isVisible()) return;
  // The window grows by the dock, as it does by the tool bar: the form's
  // controls keep their places and sizes.
  const bool docked = !TimelineDock->isFloating();
  // Room for the frames' header and two layers, within the screen: where
  // there is none, the dock takes its height from the picture's area.
  int grow = TimelineDock->minimumSizeHint().height() + 2 * (Timeline::kThumbnailSide + 6) + 40;
  if (const QScreen* screen = this->screen()) {
    // With the screen's bottom at 1079 and the window's at 1000, the window grows by 79 at most. A
    // window that already reaches below the screen gives a negative number, and the test on grow
    // below then leaves its size alone.
    grow = std::min(grow, screen->availableGeometry().bottom() - frameGeometry().bottom());
  }
  TimelineDock->show();
  // A floating dock takes no room in the window, and a maximized or full screen window has none to
  // gain.
  if (docked && grow > 0 && !isMaximized() && !isFullScreen()) resize(width(), height() + grow);
}

// Call this before reading or copying *sprite_, as the form's picture is ahead of it while the
// user edits. The sizes are matched first, so that the stored cel never differs in size from the
// others; this may push a Canvas Size step.
void EditorWindow::StoreCel() {
  if (!sprite_) return;
  FollowPictureSize();
  sprite_->Store(form_->GetPicture());
}

// Keeps all cels at one size by making them follow the form's picture. Nothing is done during an
// undo or a redo: pushing a step there would cut off the steps still to be redone, and the size
// steps in the history restore the other cels themselves.
void EditorWindow::FollowPictureSize() {
  if (!sprite_ || form_->History->Applying()) return;
  const Picture& picture = form_->GetPicture();
  const std::int32_t width = picture.GetWidth();
  const std::int32_t height = picture.GetHeight();
  if (width == sprite_->GetSprite().Width() && height == sprite_->GetSprite().Height()) return;
  // The other cels keep their pixels at the top left, as the picture's own
  // size change keeps them, and take the transparent colour beyond: a step
  // of its own, which leaves the picture to the step that changed it.
  SpriteDocument before = *sprite_;
  SpriteDocument after = *sprite_;
  const ColorValue transparent = sprite_->TransparentColor();
  // When a 16 by 16 picture becomes 24 by 16, each cel keeps its 16 columns at the left and gets 8
  // columns of the transparent colour at the right.
  after.ChangeEveryCel([&](Picture& cel) {
    ResizeCanvas(cel, width, height, Anchor::kTopLeft, transparent);
  });
  // The loop also resized the current cel, but from the pixels last stored. The form's picture
  // replaces it, so that edits made since are not lost.
  after.Store(picture);
  *sprite_ = after;
  // The true marks a step that keeps the form's picture: ShowSprite then takes the other cels from
  // the document but does not overwrite the picture, which has an undo step of its own.
  form_->History->Stack()->push(new SpriteStep(tr("Canvas Size"), std::move(before), std::move(after), true,
                                               [this](const SpriteDocument& d, bool keep) { ShowSprite(d, keep); }));
  ShowFrameLayers();
}

// Loads the current cel into the form and brings the view, timeline, actions and preview into line
// with it. The form's picture is replaced without being stored, so a caller that changes the place
// must store it before SetCurrent.
void EditorWindow::ShowCel() {
  const Picture cel = sprite_->CurrentPicture();
  {
    ImportingScope importing(*form_);
    form_->GetPicture().ReplaceShared(cel.GetWidth(), cel.GetHeight(), cel.SharedPixels());
  }
  form_->MatchSizeToPicture();
  ShowFrameLayers();
  TimelineView->ShowSprite(sprite_->GetSprite(), sprite_->Current(), sprite_->TransparentColor());
  UpdateSpriteActions();
  Preview->FramesChanged();
  const CelPlace place = sprite_->Current();
  statusBar()->showMessage(tr("Frame %1, layer %2").arg(place.frame).arg(QString::fromStdString(
                               sprite_->GetSprite().Layer(place.layer).name)), 2000);
}

void EditorWindow::ShowFrameLayers() {
  // Null layers make the view show the form's picture alone, as for a document that is no sprite.
  if (!sprite_ || sprite_->IsSinglePicture()) {
    form_->Image1->SetFrameLayers(nullptr);
    return;
  }
  auto layers = std::make_shared<FrameLayers>();
  layers->sandwich = sprite_->Sandwich();
  if (OnionSkinAction != nullptr && OnionSkinAction->isChecked() && sprite_->GetSprite().FrameCount() > 1) {
    const Sprite& sprite = sprite_->GetSprite();
    const int frame = sprite_->Current().frame;
    // The neighbours do not wrap round: of three frames, frame 0 shows only the one after it and
    // frame 2 only the one before. They are composed from stored cels, which is enough because
    // unstored edits can only be in the current frame.
    if (frame > 0) layers->previous = sprite.ComposeRgba(frame - 1, sprite_->TransparentColor());
    if (frame + 1 < sprite.FrameCount()) layers->next = sprite.ComposeRgba(frame + 1, sprite_->TransparentColor());
  }
  form_->Image1->SetFrameLayers(std::move(layers));
}

// Puts a document of the undo history back. Without keepPicture the document holds the whole
// state, and ShowCel loads its current cel over the form's picture.
void EditorWindow::ShowSprite(const SpriteDocument& document, bool keepPicture) {
  if (keepPicture) {
    // The picture is the history's picture steps' own; the other cels and
    // the place come from the document. Back at the place of the step, the
    // picture is that cel as it was last stored, whatever size the
    // document's other cels have.
    if (document.Current() != sprite_->Current()) {
      // The edits on the form belong to the place being left, so they are stored there before the
      // cel of the step's place is looked up.
      sprite_->Store(form_->GetPicture());
      // The lookup is made in a copy of the live sprite, before it is overwritten below, because
      // the step's document may hold that cel at a size or with pixels that the picture steps have
      // yet to reach.
      SpriteDocument there = *sprite_;
      there.SetCurrent(document.Current());
      const Picture cel = there.CurrentPicture();
      *sprite_ = document;
      {
        ImportingScope importing(*form_);
        form_->GetPicture().ReplaceShared(cel.GetWidth(), cel.GetHeight(), cel.SharedPixels());
      }
      form_->MatchSizeToPicture();
    } else {
      *sprite_ = document;
    }
    ShowFrameLayers();
    TimelineView->ShowSprite(sprite_->GetSprite(), sprite_->Current(), sprite_->TransparentColor());
    // ShowCel must not run here: it would load the document's cel over the picture that was to be
    // kept.
    return;
  }
  *sprite_ = document;
  ShowCel();
}

// Runs one command as one undo step. The order matters: what floats is landed, the form's picture
// is stored, and only then is the state before copied, so that an undo brings back the latest
// edits too.
void EditorWindow::RunSpriteCommand(const QString& name, const std::function<void(SpriteDocument&)>& command) {
  RunGuarded([&] {
    form_->Selection->Drop();
    MakeSprite();
    StoreCel();
    SpriteDocument before = *sprite_;
    // The command works on a copy that is taken over only when it returns. If it throws, no step
    // is pushed and the sprite stays as StoreCel left it.
    SpriteDocument after = *sprite_;
    command(after);  // fails with nothing changed
    *sprite_ = after;
    // The false makes the step restore the current cel's picture along with the rest, as no
    // picture step in the history records what a sprite command does to it.
    form_->History->Stack()->push(new SpriteStep(name, std::move(before), std::move(after), false,
                                                 [this](const SpriteDocument& d, bool keep) { ShowSprite(d, keep); }));
    ShowCel();
  });
}

// Changes the cel being edited without an undo step. The place must lie within the sprite. The
// selection is dropped and the cel stored while the old place is still current; after SetCurrent
// both would land in the wrong cel.
void EditorWindow::GoToCel(CelPlace place) {
  if (!sprite_ || place == sprite_->Current()) return;
  form_->Selection->Drop();
  StoreCel();
  sprite_->SetCurrent(place);
  ShowCel();
}

void EditorWindow::NextFrame() {
  if (sprite_) GoToCel({sprite_->NextFrame(), sprite_->Current().layer});
}

void EditorWindow::PreviousFrame() {
  if (sprite_) GoToCel({sprite_->PreviousFrame(), sprite_->Current().layer});
}

// This command and the four after it take no index: the document applies them at its current frame
// and layer, which RunSpriteCommand's copy carries along.
void EditorWindow::NewFrame() { RunSpriteCommand(tr("New Frame"), [](SpriteDocument& d) { d.NewFrame(); }); }
void EditorWindow::DeleteFrame() { RunSpriteCommand(tr("Delete Frame"), [](SpriteDocument& d) { d.RemoveFrame(); }); }
void EditorWindow::NewLayer() { RunSpriteCommand(tr("New Layer"), [](SpriteDocument& d) { d.NewLayer(); }); }
void EditorWindow::DeleteLayer() { RunSpriteCommand(tr("Delete Layer"), [](SpriteDocument& d) { d.RemoveLayer(); }); }
void EditorWindow::DuplicateLayer() {
  RunSpriteCommand(tr("Duplicate Layer"), [](SpriteDocument& d) { d.DuplicateLayer(); });
}
void EditorWindow::MergeDown() { RunSpriteCommand(tr("Merge Down"), [](SpriteDocument& d) { d.MergeDown(); }); }

void EditorWindow::MoveFrameLeft() {
  // Tested before RunSpriteCommand, which would otherwise turn a plain picture into a sprite and
  // push a step for a move that cannot be made.
  if (!sprite_ || sprite_->Current().frame == 0) return;
  const int frame = sprite_->Current().frame;
  RunSpriteCommand(tr("Move Frame"), [frame](SpriteDocument& d) { d.MoveFrame(frame, frame - 1); });
}

void EditorWindow::MoveFrameRight() {
  // Of 3 frames, frame 2 is the last: 2 + 1 >= 3, and nothing is done.
  if (!sprite_ || sprite_->Current().frame + 1 >= sprite_->GetSprite().FrameCount()) return;
  const int frame = sprite_->Current().frame;
  RunSpriteCommand(tr("Move Frame"), [frame](SpriteDocument& d) { d.MoveFrame(frame, frame + 1); });
}

void EditorWindow::MoveLayerUp() {
  // Up means a higher index: layer 0 is the bottom one, and the layer at LayerCount() - 1 cannot
  // rise further.
  if (!sprite_ || sprite_->Current().layer + 1 >= sprite_->GetSprite().LayerCount()) return;
  const int layer = sprite_->Current().layer;
  RunSpriteCommand(tr("Move Layer"), [layer](SpriteDocument& d) { d.MoveLayer(layer, layer + 1); });
}

void EditorWindow::MoveLayerDown() {
  if (!sprite_ || sprite_->Current().layer == 0) return;
  const int layer = sprite_->Current().layer;
  RunSpriteCommand(tr("Move Layer"), [layer](SpriteDocument& d) { d.MoveLayer(layer, layer - 1); });
}

void EditorWindow::AskLayerName() {
  const SpriteDocument& document = MakeSprite();
  const int layer = document.Current().layer;
  bool ok = false;
  const QString name = QInputDialog::getText(this, tr("Rename Layer"), tr("Layer name:"), QLineEdit::Normal,
                                             QString::fromStdString(document.GetSprite().Layer(layer).name), &ok);
  // Cancelling or an empty name pushes no step and leaves the old name, though the document has
  // become a sprite by then.
  if (!ok || name.isEmpty()) return;
  RunSpriteCommand(tr("Rename Layer"), [&](SpriteDocument& d) { d.SetLayerName(layer, name.toStdString()); });
}

void EditorWindow::AskFrameDuration() {
  const SpriteDocument& document = MakeSprite();
  const int frame = document.Current().frame;
  bool ok = false;
  const int duration = QInputDialog::getInt(this, tr("Frame Duration"), tr("Frame %1 shows for (ms):").arg(frame),
                                            document.GetSprite().Frame(frame).durationMs, 1, 65535, 10, &ok);
  if (!ok) return;
  RunSpriteCommand(tr("Frame Duration"), [&](SpriteDocument& d) { d.SetFrameDuration(frame, duration); });
}

void EditorWindow::ToggleLayerShown() {
  const SpriteDocument& document = MakeSprite();
  const int layer = document.Current().layer;
  // The new state is worked out once, before the command, so that the step's name and its effect
  // agree. A picture that was no sprite yet is made one first, which gives it a layer to hide.
  const bool visible = !document.GetSprite().Layer(layer).visible;
  RunSpriteCommand(visible ? tr("Show Layer") : tr("Hide Layer"),
                   [&](SpriteDocument& d) { d.SetLayerVisible(layer, visible); });
}

void EditorWindow::ToggleLayerLocked() {
  const SpriteDocument& document = MakeSprite();
  const int layer = document.Current().layer;
  const bool locked = !document.GetSprite().Layer(layer).locked;
  RunSpriteCommand(locked ? tr("Lock Layer") : tr("Unlock Layer"),
                   [&](SpriteDocument& d) { d.SetLayerLocked(layer, locked); });
}

// Without a sprite the document counts as one frame and one layer, which turns off moving,
// deleting and merging. It must run after each change of the place or of the counts; ShowCel sees
// to that for the commands.
void EditorWindow::UpdateSpriteActions() {
  const Sprite* sprite = sprite_ ? &sprite_->GetSprite() : nullptr;
  const int frames = sprite != nullptr ? sprite->FrameCount() : 1;
  const int layers = sprite != nullptr ? sprite->LayerCount() : 1;
  const CelPlace place = sprite_ ? sprite_->Current() : CelPlace{};
  PreviousFrameAction->setEnabled(frames > 1);
  NextFrameAction->setEnabled(frames > 1);
  DeleteFrameAction->setEnabled(frames > 1);
  MoveFrameLeftAction->setEnabled(place.frame > 0);
  MoveFrameRightAction->setEnabled(place.frame + 1 < frames);
  DeleteLayerAction->setEnabled(layers > 1);
  MergeDownAction->setEnabled(place.layer > 0);
  MoveLayerUpAction->setEnabled(place.layer + 1 < layers);
  MoveLayerDownAction->setEnabled(place.layer > 0);
  // Setting the mark from code does not run the command, since the menu action is connected to
  // triggered, which setChecked does not emit.
  ShowLayerAction->setChecked(sprite == nullptr || sprite->Layer(place.layer).visible);
  // The onion skin serves both the sheet's tiles and the sprite's frames, so either is enough to
  // turn it on.
  OnionSkinAction->setEnabled(TileGridAction->isChecked() || frames > 1);
  LockLayerAction->setChecked(sprite != nullptr && sprite->Layer(place.layer).locked);
}

bool EditorWindow::ExportFrames() {
  // Lets a plain picture be exported as a sprite of one frame by the same loop. It is declared out
  // here because document may refer to it until the file is written.
  const SpriteDocument single(form_->GetPicture(), form_->TransparentColor());
  if (sprite_) StoreCel();
  const SpriteDocument& document = sprite_ ? *sprite_ : single;
  const int frames = document.GetSprite().FrameCount();
  const std::optional<TileExportChoice> choice = ChooseFrameExport(this, frames, std::nullopt);
  if (!choice) return false;
  QString filter = QStringLiteral("Text file (*.txt)");
  QString base = QFileInfo(displayName_).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("Untitled");
  const auto chosen = Dialogs.save(this, tr("Export Frames"),
                                   QDir(StartFolder(DialogKind::kExport)).filePath(base + QStringLiteral("-frames.txt")),
                                   {filter}, &filter);
  if (!chosen) return false;
  RememberFolder(DialogKind::kExport, *chosen);
  // Both ends are included: without a range, 5 frames give 0 to 4 and a count of 4 - 0 + 1 = 5.
  const int first = choice->range ? static_cast<int>(choice->range->first) : 0;
  const int last = choice->range ? static_cast<int>(choice->range->last) : frames - 1;
  const std::string name = displayName_.toStdString();
  const bool icon = choice->kind == TileStatementKind::kIcon;
  const bool done = RunGuarded([&] {
    WriteExportFile(*chosen, [&](const std::function<void(std::string_view)>& put) {
      for (int f = first; f <= last; ++f) {
        const Picture picture = document.FramePicture(f);
        put(FrameCommentLine(name, f, "\r\n"));
        if (icon) {
          put(WriteIconStatement(picture, document.TransparentColor(), form_->Names.icon.toStdString()) + "\r\n");
        } else {
          // Unlike the icon statement, which is built whole and gets its line end added, this one
          // is handed put and writes itself out in pieces.
          WriteDimgrobStatementTo(std::to_string(picture.GetWidth()), std::to_string(picture.GetHeight()), picture,
                                  document.TransparentColor(), "\r\n", put, kDimgrobPiece,
                                  form_->Names.graphic.toStdString());
        }
      }
    });
  });
  if (!done) return false;
  const int count = last - first + 1;
  statusBar()->showMessage(count == 1 ? tr("Exported 1 frame") : tr("Exported %1 frames").arg(count), 8000);
  return true;
}

void EditorWindow::SheetToFrames() {
  const SpriteDocument& document = MakeSprite();
  StoreCel();
  const Picture sheet = document.FramePicture(document.Current().frame);
  // Made before the command runs, so that a sheet that cannot be cut fails before any step is
  // pushed, and the number of frames is at hand for the note below.
  const SpriteDocument frames = SheetFrames(sheet, TileLayoutInUse(), document.TransparentColor());
  RunSpriteCommand(tr("Sheet to Frames"), [&frames](SpriteDocument& d) { d = frames; });
  statusBar()->showMessage(tr("%n frame(s) from the sheet's tiles", nullptr, frames.GetSprite().FrameCount()), 8000);
}

void EditorWindow::FramesToSheet() {
  if (!sprite_ || sprite_->GetSprite().FrameCount() < 2) {
    // Caught by the RunGuarded round the menu action, so that a call without enough frames ends
    // before any question is asked.
    throw Failure("The sprite has one frame: there is no sheet to make of it");
  }
  const std::optional<int> columns = ChooseSheetColumns(this, sprite_->GetSprite().FrameCount());
  if (!columns) return;
  StoreCel();
  // One frame's size is read now, because after the command the sprite has the size of the whole
  // sheet. It becomes the tile size below, so that each tile of the grid is one former frame.
  const std::int32_t width = sprite_->GetSprite().Width();
  const std::int32_t height = sprite_->GetSprite().Height();
  const Picture sheet = FramesSheet(*sprite_, *columns);
  const ColorValue transparent = sprite_->TransparentColor();
  RunSpriteCommand(tr("Frames to Sheet"), [&](SpriteDocument& d) { d = SpriteDocument(sheet, transparent); });
  // The tile grid shows the frames; tiles are at most 256 pixels a side.
  if (width <= TileLayout::kMaxSide && height <= TileLayout::kMaxSide) {
    TileLayout layout;
    layout.width = width;
    layout.height = height;
    SetTileLayout(layout);
  }
}

// A document of one frame and one layer is given back without a question. No value means that the
// user cancelled, and nothing should then be saved.
std::optional<Picture> EditorWindow::FlatPictureToSave() {
  if (!sprite_ || sprite_->IsSinglePicture()) return form_->GetPicture();
  const Sprite& sprite = sprite_->GetSprite();
  const QString question =
      tr("The sprite has %n frame(s)", nullptr, sprite.FrameCount()) + tr(" and %n layer(s); ", nullptr, sprite.LayerCount()) +
      tr("a PNG or BMP file holds one picture. Save the current frame's picture, or a sheet of all frames side by side? "
         "The frames and layers are kept only in a sprite file (.aseprite).");
  switch (AskFlatten(question)) {
    case FlattenAnswer::kFrame:
      return sprite_->FramePicture(sprite_->Current().frame);
    case FlattenAnswer::kSheet:
      return FramesSheet(*sprite_, sprite.FrameCount());
    case FlattenAnswer::kCancel:
      break;
  }
  return std::nullopt;
}

// The sprite goes first, because the preview's count hook reads sprite_ and must find none when
// FramesChanged is called. The null tests allow a call before the preview and the timeline have
// been built.
void EditorWindow::ForgetSprite() {
  sprite_.reset();
  form_->Image1->SetFrameLayers(nullptr);
  if (Preview != nullptr) Preview->FramesChanged();
  if (TimelineView != nullptr) UpdateSpriteActions();
}

// Makes a whole document, such as an opened one, the current sprite without an undo step. ShowCel
// replaces the form's picture, so nothing of the old one is stored. A single picture does not
// bring up the timeline.
void EditorWindow::TakeSprite(SpriteDocument document) {
  sprite_ = std::make_unique<SpriteDocument>(std::move(document));
  if (!sprite_->IsSinglePicture()) ShowTimeline();
  ShowCel();
}

}  // namespace tessaline
