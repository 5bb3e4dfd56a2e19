// The status bar (the pixel under the cursor and its tile, the zoom, the three pens, the
// warning while unsaved work has no recovery file) and zooming with
// Ctrl+wheel about the pixel under the cursor.

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QWheelEvent>

#include "ui/document/edit_history.h"
#include "ui/dialogs/failure_report.h"
#include "ui/editor_window/editor_window.h"
#include "ui/widgets/image_view.h"
#include "ui/form/main_window.h"
#include "ui/widgets/qt_color.h"
#include "ui/widgets/status_text.h"
#include "ui/widgets/view_mapping.h"

namespace tessaline {

void EditorWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  pixelLabel_ = new QLabel(bar);
  pixelLabel_->setObjectName(QStringLiteral("PixelStatus"));
  bar->addWidget(pixelLabel_, 1);
  autosaveWarning_ = new QLabel(bar);
  autosaveWarning_->setObjectName(QStringLiteral("AutosaveWarning"));
  bar->addPermanentWidget(autosaveWarning_);
  autosaveWarning_->hide();
  zoomLabel_ = new QLabel(bar);
  zoomLabel_->setObjectName(QStringLiteral("ZoomStatus"));
  bar->addPermanentWidget(zoomLabel_);
  // The pens of the left, right and middle button as small colour chips.
  const QString tips[3] = {tr("Left button pen"), tr("Right button pen"), tr("Middle button pen")};
  for (int pen = 0; pen < 3; ++pen) {
    penChips_[pen] = new QLabel(bar);
    penChips_[pen]->setObjectName(QStringLiteral("PenChip%1").arg(pen));
    penChips_[pen]->setFixedSize(16, 16);
    penChips_[pen]->setFrameStyle(QFrame::Box | QFrame::Plain);
    penChips_[pen]->setAutoFillBackground(true);
    penChips_[pen]->setToolTip(tips[pen]);
    bar->addPermanentWidget(penChips_[pen]);
  }

  form_->Image1->setMouseTracking(true);
  connect(form_->Image1, &ImageView::MouseMoved, this, [this](int x, int y) {
    cursor_ = form_->Image1->mapToGlobal(QPoint(x, y));
    ShowPixelUnderCursor(x, y);
  });
  // The pixel under a cursor that stands still changes too: a click or a
  // stroke paints it, undo takes it back, a zoom or a scroll brings another
  // pixel under it.
  connect(form_->Image1, &ImageView::MousePressed, this, [this] { RefreshPixelStatus(); });
  connect(form_->History, &EditHistory::Changed, this, [this] { RefreshPixelStatus(); });
  connect(form_->TrackBar1, &QSlider::valueChanged, this, [this] { RefreshPixelStatus(); });
  connect(form_->ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { RefreshPixelStatus(); });
  connect(form_->ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RefreshPixelStatus(); });
  connect(form_, &TForm1::PensChanged, this, [this] { RefreshPixelStatus(); });
  connect(form_->TrackBar1, &QSlider::valueChanged, this, [this] { ShowZoom(); });
  connect(form_, &TForm1::PensChanged, this, [this] { ShowPens(); });
  // A size box holding no size says why for as long as it does; a message
  // shown since in its place stays.
  connect(form_, &TForm1::SizeProblemChanged, this, [this, shown = QString()](const QString& problem) mutable {
    if (!problem.isEmpty()) {
      statusBar()->showMessage(problem);
    } else if (statusBar()->currentMessage() == shown) {
      statusBar()->clearMessage();
    }
    shown = problem;
  });
  form_->ScrollBox1->viewport()->installEventFilter(this);
  form_->Image1->installEventFilter(this);
  ShowZoom();
  ShowPens();
}

void EditorWindow::ShowPixelUnderCursor(int viewX, int viewY) {
  const int zoom = form_->Zoom();
  const Picture& picture = form_->GetPicture();
  const std::int32_t x = ViewToPixel(viewX, zoom);
  const std::int32_t y = ViewToPixel(viewY, zoom);
  if (!picture.Contains(x, y) || viewX < 0 || viewY < 0) {
    pixelLabel_->clear();
    return;
  }
  pixelLabel_->setText(
      QString::fromStdString(PixelStatusText(x, y, picture.GetPixel(x, y), form_->TransparentColor())) +
      TileStatus(x, y));
}

void EditorWindow::RefreshPixelStatus() {
  if (!cursor_) return;
  // Only where the view shows in the scroll area: a cursor over the menus
  // stands on no pixel.
  QWidget* viewport = form_->ScrollBox1->viewport();
  const QPoint inViewport = viewport->mapFromGlobal(*cursor_);
  if (!viewport->rect().contains(inViewport)) {
    pixelLabel_->clear();
    return;
  }
  const QPoint inView = form_->Image1->mapFromGlobal(*cursor_);
  if (!form_->Image1->rect().contains(inView)) {
    pixelLabel_->clear();
    return;
  }
  ShowPixelUnderCursor(inView.x(), inView.y());
}

void EditorWindow::ShowAutosaveFailure(const QString& reason) {
  const QString text = tr("Unsaved changes are not protected: %1").arg(reason);
  // Said once when the writes start failing; the status bar keeps it, with
  // the latest reason, until one succeeds.
  const bool first = autosaveWarning_->isHidden();
  autosaveWarning_->setText(text);
  autosaveWarning_->setToolTip(text);
  autosaveWarning_->show();
  if (first) ReportFailure(text);
}

void EditorWindow::ShowAutosaveSuccess() {
  autosaveWarning_->hide();
  autosaveWarning_->clear();
}

void EditorWindow::ShowZoom() { zoomLabel_->setText(tr("Zoom %1").arg(form_->Zoom())); }

void EditorWindow::ShowPens() {
  for (int pen = 0; pen < 3; ++pen) {
    QPalette palette = penChips_[pen]->palette();
    palette.setColor(QPalette::Window, ToQColor(form_->PenColors[static_cast<std::size_t>(pen)]));
    penChips_[pen]->setPalette(palette);
  }
}

void EditorWindow::ZoomAbout(int steps, QPoint cursor) {
  QSlider* slider = form_->TrackBar1;
  const int oldZoom = slider->value();
  const int newZoom = std::clamp(oldZoom + steps, slider->minimum(), slider->maximum());
  if (newZoom == oldZoom) return;
  QScrollBar* h = form_->ScrollBox1->horizontalScrollBar();
  QScrollBar* v = form_->ScrollBox1->verticalScrollBar();
  const std::int64_t newX = ScrollKeepingPixel(h->value(), cursor.x(), oldZoom, newZoom);
  const std::int64_t newY = ScrollKeepingPixel(v->value(), cursor.y(), oldZoom, newZoom);
  slider->setValue(newZoom);  // the size change resizes the view
  h->setValue(static_cast<int>(newX));
  v->setValue(static_cast<int>(newY));
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (KeepsLayoutOf(watched, event)) return QMainWindow::eventFilter(watched, event);
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      const int delta = wheel->angleDelta().y();
      if (delta != 0) {
        // The cursor's place in the scroll area's viewport, from wherever
        // the event arrived.
        QWidget* from = static_cast<QWidget*>(watched);
        const QPoint cursor = from->mapTo(form_->ScrollBox1->viewport(), wheel->position().toPoint());
        ZoomAbout(delta > 0 ? 1 : -1, cursor);
      }
      return true;
    }
  }
  if (event->type() == QEvent::Leave && watched == form_->Image1) {
    cursor_.reset();
    pixelLabel_->clear();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace tessaline
