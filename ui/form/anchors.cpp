/*
 * Moves or stretches controls when their parent changes size, treating the two axes separately.
 * Add stores a control's geometry and puts the event filter on its parent; a resize then goes
 * through eventFilter to Apply. Apply works from the stored design values, not the current place,
 * so clamping in one resize does not carry into the next.
 */
#include "ui/form/anchors.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "ui/form/window_layout.h"

namespace tessaline {
namespace {

// One axis: returns {start, length}.
std::pair<int, int> AnchorAxis(int start, int length, int designParent, int parent, bool nearEdge,
                               bool farEdge) {
  const int grow = parent - designParent;
  // Held at both edges, the control stretches: start 10, length 80 and a parent grown from 100 to
  // 130 give 10 and 110.
  if (nearEdge && farEdge) return {start, length + grow};
  if (farEdge) return {start + grow, length};
  return {start, length};
}

}  // namespace

QRect AnchoredGeometry(const QRect& design, const QSize& designParent, const QSize& parent,
                       unsigned anchors) {
  const auto [x, w] = AnchorAxis(design.x(), design.width(), designParent.width(), parent.width(),
                                 (anchors & kAnchorLeft) != 0, (anchors & kAnchorRight) != 0);
  const auto [y, h] = AnchorAxis(design.y(), design.height(), designParent.height(), parent.height(),
                                 (anchors & kAnchorTop) != 0, (anchors & kAnchorBottom) != 0);
  // A parent shrunk far enough would make a stretched length negative.
  return QRect(x, y, std::max(w, 0), std::max(h, 0));
}

void Anchors::Add(QWidget* control, unsigned anchors, const QSize& designParent) {
  if ((anchors & (kAnchorRight | kAnchorBottom)) == 0) return;
  QWidget* parent = control->parentWidget();
  bool watched = false;
  for (const Entry& e : entries_) watched = watched || e.control->parentWidget() == parent;
  // One filter per parent is enough, since Apply handles all entries of that parent.
  if (!watched) parent->installEventFilter(this);
  entries_.push_back(Entry{control, control->geometry(), designParent, anchors});
}

void Anchors::Apply(QWidget* parent) {
  for (const Entry& e : entries_) {
    if (e.control->parentWidget() != parent) continue;
    e.control->setGeometry(AnchoredGeometry(e.design, e.designParent, parent->size(), e.anchors));
  }
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched->isWidgetType()) {
    Apply(static_cast<QWidget*>(watched));
  }
  // False lets the parent still get its own resize event.
  return false;
}

}  // namespace tessaline
