#pragma once
// A plain model of the editor's state, without a window: the two size boxes,
// PicWidth and PicHeight, the Importing flag and the Picture, with the size
// change the window runs whenever a box's text changes. The command-line
// converter reads statements into it, and the tests use it to watch what a
// reader does to the editor.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/picture.h"
#include "statements/editor_state.h"

namespace tessaline {

class EditorModel : public EditorState {
 public:
  // As the editor starts: both boxes "10", a 10 x 10 white Picture.
  EditorModel();

  Picture& GetPicture() override { return picture_; }
  const Picture& GetPicture() const { return picture_; }

  std::string WidthText() const override { return widthText_; }
  std::string HeightText() const override { return heightText_; }
  void SetWidthText(std::string_view text) override;
  void SetHeightText(std::string_view text) override;

  bool Importing() const override { return importing_; }
  void SetImporting(bool importing) override { importing_ = importing; }

  // TransparentMarker, as the transparent swatch starts every run.
  ColorValue TransparentColor() const override { return transparentColor_; }
  void SetTransparentColor(ColorValue color) { transparentColor_ = color; }

  // Unless Importing: PicWidth from the width box, PicHeight from the height
  // box, then the Picture's width and height, in that order. A failure at
  // any step ends the change silently and keeps what the steps before it
  // did: a bad height text still takes the new PicWidth.
  void TrackBar1Change() override;

  std::int32_t PicWidth() const { return picWidth_; }
  std::int32_t PicHeight() const { return picHeight_; }

 private:
  std::string widthText_ = "10";
  std::string heightText_ = "10";
  std::int32_t picWidth_ = 0;
  std::int32_t picHeight_ = 0;
  bool importing_ = false;
  ColorValue transparentColor_ = TransparentMarker;
  Picture picture_;
};

}  // namespace tessaline
