#pragma once
// The fixed layout of the main window as data: every control's name, kind,
// parent, place, size, anchors, caption and tab order. The window builds
// itself from this table; the tests walk the same table to check it.
//
// Places are pixels from the top left of the parent's client area. Tab
// order counts within the parent; a group box's children (and the scroll
// box's picture) take their turn where their parent stands. Tab follows
// the window in reading order: the size boxes, the import buttons, the
// statement buttons, Help, then the zoom, the swatches and Fill, the
// picture, the text area and Select all. The swatches that start-up adds
// are not here; they take their turn after the last swatch of the table.

#include <QFont>
#include <span>

#include "core/color.h"

namespace tessaline {

enum class ControlKind { kScrollBox, kImageView, kMemo, kButton, kGroupBox, kLabel, kEdit, kSwatch, kSlider };

// Anchors: the edges of its parent a control keeps its distance to. Left
// and top by default; one anchored on two opposite sides stretches with the
// parent, one anchored right or bottom alone moves with that edge.
enum Anchor : unsigned {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorsDefault = kAnchorLeft | kAnchorTop,
};

struct ControlEntry {
  const char* name;
  ControlKind kind;
  const char* parent;  // nullptr: the window itself
  int left, top, width, height;
  unsigned anchors;
  const char* text;  // caption or starting text (UTF-8)
  int tabOrder;      // within the parent; -1 for controls that take no focus
  ColorValue color;  // swatches only
};

inline constexpr int kClientWidth = 717;
inline constexpr int kClientHeight = 542;
// The least client height at which the anchored controls still clear each
// other: the top controls end at 193, the picture's scroll box starts at
// 200 and keeps 60 pixels, the text area takes 123 below it with a gap of 7.
inline constexpr int kMinimumClientHeight = 200 + 60 + 7 + 123;
inline constexpr int kWindowLeft = 132;
inline constexpr int kWindowTop = 137;

// The zoom slider's range and starting position.
inline constexpr int kZoomMin = 1;
inline constexpr int kZoomMax = 20;
inline constexpr int kZoomStart = 6;

// The controls in layout order (later ones are drawn above earlier ones).
std::span<const ControlEntry> MainWindowLayout();

// The window's font: small enough that every caption fits the control the
// layout gives it.
QFont EditorFont();

}  // namespace tessaline
