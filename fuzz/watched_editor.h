#pragma once
// The editor model as the statement readers' fuzz targets watch it: it keeps
// a copy of the Picture at the moment a reader starts writing pixels, so a
// target can tell which pixels the reader wrote and check that it left the
// others alone.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/picture.h"
#include "statements/editor_model.h"

namespace tessaline::fuzz {

struct PictureCopy {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<ColorValue> pixels;

  static PictureCopy Of(const Picture& picture) {
    return {picture.GetWidth(), picture.GetHeight(),
            std::vector<ColorValue>(picture.Pixels().begin(), picture.Pixels().end())};
  }
  bool SameAs(const Picture& picture) const {
    return width == picture.GetWidth() && height == picture.GetHeight() &&
           std::equal(pixels.begin(), pixels.end(), picture.Pixels().begin(), picture.Pixels().end());
  }
};

class WatchedEditor : public EditorModel {
 public:
  void SetImporting(bool importing) override {
    if (importing && !Importing()) {
      ++importStarts;
      atImport = PictureCopy::Of(GetPicture());
    }
    EditorModel::SetImporting(importing);
  }
  void TrackBar1Change() override {
    ++sizeChanges;
    EditorModel::TrackBar1Change();
  }

  int importStarts = 0;
  int sizeChanges = 0;
  PictureCopy atImport;
};

// The editor's box texts at start-up for the readers' targets, picked by
// three option bits: the usual start, sizes at and beyond the bound, sizes
// the size change refuses, and a picture without pixels.
inline void StartEditor(EditorModel& editor, unsigned pick) {
  static constexpr const char* kBoxes[8][2] = {
      {"10", "10"}, {"3", "2"}, {"0", "5"}, {"1", "1"},
      {"8193", "4"}, {"-1", "7"}, {"abc", "6"}, {"$10", "x3"},
  };
  editor.SetWidthText(kBoxes[pick & 7][0]);
  editor.SetHeightText(kBoxes[pick & 7][1]);
}

}  // namespace tessaline::fuzz
