// Pictures from a file or the clipboard.

#include <QFile>
#include <filesystem>
#include <optional>
#include <string>

#include "statements/image_files.h"
#include "statements/importing_scope.h"
#include "ui/document/clipboard_image.h"
#include "ui/document/file_names.h"
#include "ui/form/main_window.h"

namespace tessaline {

void TForm1::Button7Click() {
  {
    ImportingScope importing(*this);
    // What the clipboard offered is dropped once the Picture has taken the
    // pixels.
    LoadClipboardPicture(GetPicture(), ClipboardImage(), TransparentColor());
  }
  MatchSizeToPicture();
}

void TForm1::Button11Click() {
  const std::optional<QString> chosen = OpenPictureDialog1(this);
  if (!chosen) return;
  LoadPictureFile(GetPicture(), NativeFilePath(*chosen), TransparentColor());
  MatchSizeToPicture();
}

void TForm1::MatchSizeToPicture() {
  {
    ImportingScope importing(*this);
    // The boxes' change events find Importing set and do nothing.
    SetWidthText(std::to_string(GetPicture().GetWidth()));
    SetHeightText(std::to_string(GetPicture().GetHeight()));
  }
  // Now the size change takes the picture's size into PicWidth, PicHeight
  // and the view; the Picture has that size already and keeps its pixels.
  TrackBar1Change();
}

}  // namespace tessaline
