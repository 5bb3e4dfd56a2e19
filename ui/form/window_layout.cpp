/*
 * Holds the main window's controls as a constant table, one row a control, and hands it out
 * together with the font its captions are measured for. A row names its parent, or nullptr at the
 * top level, and its position counts from that parent's corner. Each parent's row stands before
 * the rows that name it, so one pass from the top can resolve the names. Tab numbers start again
 * at 0 inside each parent and need not follow the row order: Panel2's row precedes Panel1's, yet
 * Panel1 has 1 and Panel2 has 2. Labels carry -1.
 */
#include "ui/form/window_layout.h"

#include <array>

namespace tessaline {
namespace {

using K = ControlKind;
// The anchors are bit flags, joined with | into the sets the rows use; ScrollBox1 alone has all
// four.
constexpr unsigned kAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;
// For Memo1, without the top edge: ScrollBox1 above it ends at 200 + 212 = 412 and Memo1 starts at
// 419, so only one of the two is tied to both top and bottom.
constexpr unsigned kLeftRightBottom = kAnchorLeft | kAnchorRight | kAnchorBottom;
// For Button10, which lies over Memo1's lower right corner: both end at 717 across and 542 down,
// and both are anchored right and bottom.
constexpr unsigned kRightBottom = kAnchorRight | kAnchorBottom;
constexpr unsigned kTopRight = kAnchorTop | kAnchorRight;
constexpr unsigned kDef = kAnchorsDefault;

// clang-format off
constexpr std::array kLayout = {
  //            name          kind              parent       left top  width height anchors  text                           tab  colour
  ControlEntry{"ScrollBox1", K::kScrollBox, nullptr,        0, 200, 717, 212, kAll,            "",                            6, 0},
  ControlEntry{"Image1",     K::kImageView, "ScrollBox1",   0,   0, 105, 105, kDef,            "",                            0, 0},
  ControlEntry{"Memo1",      K::kMemo,      nullptr,        0, 419, 717, 123, kLeftRightBottom, "",                           7, 0},
  ControlEntry{"Button10",   K::kButton,    nullptr,      642, 517,  75,  25, kRightBottom,    "Select all",                  8, 0},
  ControlEntry{"Button2",    K::kButton,    nullptr,      320,   8, 241,  41, kDef,            "Get DIMGROB From Picture",    2, 0},
  ControlEntry{"GroupBox1",  K::kGroupBox,  nullptr,        8,   8, 169,  65, kDef,            "Graphic dimentions",          0, 0},
  ControlEntry{"Label1",     K::kLabel,     "GroupBox1",  106,  13,  31,  13, kDef,            "Height",                     -1, 0},
  ControlEntry{"Label2",     K::kLabel,     "GroupBox1",   29,  13,  28,  13, kDef,            "Width",                      -1, 0},
  ControlEntry{"Edit1",      K::kEdit,      "GroupBox1",   96,  29,  41,  21, kDef,            "10",                          1, 0},
  ControlEntry{"Edit2",      K::kEdit,      "GroupBox1",   16,  29,  41,  21, kDef,            "10",                          0, 0},
  ControlEntry{"GroupBox2",  K::kGroupBox,  nullptr,      184,  96, 529,  97, kDef,            "Edition",                     5, 0},
  ControlEntry{"Label3",     K::kLabel,     "GroupBox2",   24,  13,  27,  13, kDef,            "Zoom",                       -1, 0},
  ControlEntry{"Label5",     K::kLabel,     "GroupBox2",  424,  67,  91,  13, kDef,            "<- trensparent color",       -1, 0},
  ControlEntry{"Panel2",     K::kSwatch,    "GroupBox2",  136,  21,  24,  24, kDef,            "",                            2, 0xAAAAAA},
  ControlEntry{"TrackBar1",  K::kSlider,    "GroupBox2",   16,  29,  89,  25, kDef,            "",                            0, 0},
  ControlEntry{"Panel1",     K::kSwatch,    "GroupBox2",  112,  21,  24,  24, kDef,            "",                            1, 0xFFFFFF},
  ControlEntry{"Panel3",     K::kSwatch,    "GroupBox2",  160,  21,  24,  24, kDef,            "",                            3, 0x555555},
  ControlEntry{"Panel4",     K::kSwatch,    "GroupBox2",  184,  21,  24,  24, kDef,            "",                            4, 0x000000},
  ControlEntry{"Button3",    K::kButton,    "GroupBox2",  216,  21,  41,  25, kDef,            "Fill",                        5, 0},
  ControlEntry{"GroupBox3",  K::kGroupBox,  nullptr,        8,  80, 169, 113, kDef,            "Graphic import",              1, 0},
  ControlEntry{"Button7",    K::kButton,    "GroupBox3",   11,  81, 150,  24, kDef,            "Get Picture From Clipboard",  2, 0},
  ControlEntry{"Button11",   K::kButton,    "GroupBox3",   11,  49, 150,  24, kDef,            "Get Picture From File",       1, 0},
  ControlEntry{"Button1",    K::kButton,    "GroupBox3",   11,  17, 150,  24, kDef,            "Get Picture From Text",       0, 0},
  ControlEntry{"Button4",    K::kButton,    nullptr,      637,   8,  75,  25, kTopRight,       "Help",                        4, 0},
  ControlEntry{"Button5",    K::kButton,    nullptr,      320,  56, 241,  41, kDef,            "Get ICON From Picture",       3, 0},
};
// clang-format on

}  // namespace

// The span points at the table itself, which lives as long as the program, so a caller may keep it
// without copying the rows.
std::span<const ControlEntry> MainWindowLayout() { return kLayout; }

QFont EditorFont() {
  // A generic sans serif at 10 pixels: with the common desktop faces the
  // longest captions ("Get Picture From Clipboard" in 150 pixels, the
  // transparent swatch's label in the 105 pixels left of the group box's
  // edge) still fit.
  QFont font(QStringLiteral("Sans Serif"));
  // The hint steers Qt's font matching to a sans serif face where no family of that name is
  // installed.
  font.setStyleHint(QFont::SansSerif);
  // Set in pixels, not points, so that the text keeps to the table's pixel sizes whatever the
  // screen's DPI; the labels are just 13 pixels high.
  font.setPixelSize(10);
  return font;
}

}  // namespace tessaline
