// Pictures from a file or the clipboard.

#include <QFile>
#include <filesystem>
#include <optional>
#include <string>

#include "core/picture_loading.h"
#include "ui/clipboard_image.h"
#include "ui/main_window.h"

namespace tessaline {
namespace {

// Clears Importing when the import ends, however it ends.
class ImportingScope {
 public:
  explicit ImportingScope(EditorState& editor) : editor_(editor) { editor_.SetImporting(true); }
  ~ImportingScope() { editor_.SetImporting(false); }
  ImportingScope(const ImportingScope&) = delete;
  ImportingScope& operator=(const ImportingScope&) = delete;

 private:
  EditorState& editor_;
};

}  // namespace

void TForm1::Button7Click() {
  {
    ImportingScope importing(*this);
    {
      // The image and its converted copy are dropped once the Picture has
      // taken the pixels.
      const std::optional<ClipboardBitmap> bitmap = ToClipboardBitmap(ClipboardImage());
      LoadFromClipboardFormat(GetPicture(), kCfBitmap, bitmap ? &*bitmap : nullptr);
    }
    // The boxes' change events find Importing set and do nothing.
    SetWidthText(std::to_string(GetPicture().GetWidth()));
    SetHeightText(std::to_string(GetPicture().GetHeight()));
  }
  // Now the size change takes the picture's size into PicWidth, PicHeight
  // and the view; the Picture has that size already and keeps its pixels.
  TrackBar1Change();
}

void TForm1::Button11Click() {
  const std::optional<QString> chosen = OpenPictureDialog1(this);
  if (!chosen) return;
  // Only the Picture changes: the boxes, PicWidth, PicHeight and the view
  // stay, and the view shows the loaded picture stretched to its size until
  // the next size change cuts or pads it to the boxes' size.
  LoadFromFile(GetPicture(), std::filesystem::path(QFile::encodeName(*chosen).toStdString()));
}

}  // namespace tessaline
