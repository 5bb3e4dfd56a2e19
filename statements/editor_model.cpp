#include "statements/editor_model.h"

#include "core/int_text.h"

namespace tessaline {

EditorModel::EditorModel() { EditorModel::TrackBar1Change(); }

void EditorModel::SetWidthText(std::string_view text) {
  if (text == widthText_) return;
  widthText_ = text;
  TrackBar1Change();
}

void EditorModel::SetHeightText(std::string_view text) {
  if (text == heightText_) return;
  heightText_ = text;
  TrackBar1Change();
}

// Every failure ends the change without a word and keeps what the steps
// before it did.
void EditorModel::TrackBar1Change() {
  if (importing_) return;
  const auto width = TextToInt(widthText_);
  if (!width) return;
  picWidth_ = *width;
  const auto height = TextToInt(heightText_);
  if (!height) return;
  picHeight_ = *height;
  try {
    picture_.SetWidth(picWidth_);
    picture_.SetHeight(picHeight_);
  } catch (...) {
    // A size the Picture refuses (negative, beyond its bound, no memory).
  }
}

}  // namespace tessaline
