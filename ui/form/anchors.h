#pragma once
// Keeps controls at their distances to the right and bottom edges of their
// parent when it is resized, the way the layout's anchors ask. The window
// records each anchored control with its place at the design size; every
// resize of a parent re-applies the places from those records.

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace tessaline {

// The place of a control whose place was `design` in a parent of size
// `designParent`, now that the parent is `parent` (anchors as in
// window_layout.h).
QRect AnchoredGeometry(const QRect& design, const QSize& designParent, const QSize& parent,
                       unsigned anchors);

class Anchors : public QObject {
 public:
  explicit Anchors(QObject* owner) : QObject(owner) {}

  // Records `control` at its present place within a parent of size
  // `designParent`. Controls anchored only left and top need no record.
  void Add(QWidget* control, unsigned anchors, const QSize& designParent);

  // Re-applies the places of the controls of `parent`.
  void Apply(QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* control;
    QRect design;
    QSize designParent;
    unsigned anchors;
  };
  std::vector<Entry> entries_;
};

}  // namespace tessaline
