#pragma once
// What the editor remembers of its window between runs, beside the swatch
// colours and in the same store: the view in section [View] (the zoom, the
// view toggles, the tool, the window's place and that of its tool bar, and
// whether the colour dialog snaps to the calculator's colours, the tile
// grid and its layout, the onion skin, the animation preview's settings)
// and in section [Folders] the folder each file dialog last went to.
//
// Plain values here, read and written by name; the window applies them at
// start and collects them at close. What is read is checked: a value out of
// range, an unknown tool or a damaged window state gives that value's
// default, so a damaged file costs no more than the values it damaged.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame_sequence.h"
#include "core/tile_grid.h"
#include "platform/settings_store.h"

namespace tessaline {

inline constexpr int kRememberedZoomMin = 1;
inline constexpr int kRememberedZoomMax = 20;
inline constexpr int kRememberedZoomDefault = 6;

// The tools as the file names them. They stay as they are whatever the menus
// call the tools, so that a file written by one version reads in the next;
// a new tool adds its name.
inline constexpr std::array<std::string_view, 7> kToolNames = {"pen",        "bucket", "line",   "rectangle",
                                                               "eyedropper", "select", "ellipse"};
inline constexpr std::string_view kDefaultToolName = "pen";

// The animation preview: which tiles it plays, how fast, how and how large.
struct PreviewSettings {
  static constexpr int kMinFps = 1;
  static constexpr int kMaxFps = 30;
  static constexpr int kMinZoom = 1;
  static constexpr int kMaxZoom = 16;

  // Tile numbers; first never above last.
  int first = 0;
  int last = 7;
  int fps = 8;
  PlayMode mode = PlayMode::kLoop;
  int zoom = 4;

  friend bool operator==(const PreviewSettings&, const PreviewSettings&) = default;
};
static_assert(kMaxTileNumber <= 0x7FFFFFFF, "a tile number fits a spin box's int");

// The file dialogs that remember their folder, each under its own name.
enum class DialogKind { kOpen, kSave, kExport, kPalette };
inline constexpr std::size_t kDialogKindCount = 4;

struct EditorSettings {
  int zoom = kRememberedZoomDefault;
  bool grid = false;
  bool checkerboard = false;
  bool calculatorColors = false;
  std::string tool = std::string(kDefaultToolName);
  // The bytes of the window's geometry and of its docks' and tool bars'
  // state, as the window system gives them (stored as base64 text); empty
  // leaves the window at its layout's place and size.
  std::string geometry;
  std::string state;
  // The colour dialog's "Snap to calculator colours".
  bool snapToCalculatorColors = false;
  // View > Tile Grid, and the layout of View > Tile Settings.
  bool tileGrid = false;
  TileLayout tiles;
  // View > Onion Skin.
  bool onionSkin = false;
  // View > Animation Preview, and the preview's own settings.
  bool previewShown = false;
  PreviewSettings preview;
  // The folder each dialog (DialogKind) last went to; empty when none.
  std::array<std::string, kDialogKindCount> folders;

  std::string& Folder(DialogKind kind) { return folders[static_cast<std::size_t>(kind)]; }
  const std::string& Folder(DialogKind kind) const { return folders[static_cast<std::size_t>(kind)]; }

  friend bool operator==(const EditorSettings&, const EditorSettings&) = default;
};

// The remembered values; the defaults for what is missing or not valid.
EditorSettings ReadEditorSettings(const SettingsStore& store);

// Stores every value; what else the store holds stays. Throws what the
// store's writes throw, at the first that fails. A folder whose name has a
// line break, which a settings line cannot hold, is stored as none.
void WriteEditorSettings(SettingsStore& store, const EditorSettings& settings);

// The values WriteEditorSettings stores, as it stores them.
std::vector<SettingsValue> EditorSettingsValues(const EditorSettings& settings);

}  // namespace tessaline
