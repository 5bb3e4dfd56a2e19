#pragma once
// Helpers shared by the statement tests.

#include <cstdint>
#include <stdexcept>

#include "core/picture.h"
#include "statements/editor_model.h"

namespace tessaline::testing_support {

// An editor model that counts how often the size change runs, and notes
// whether Importing was set at every pixel write.
class WatchedEditor : public EditorModel {
 public:
  WatchedEditor() {
    GetPicture().SetChangeListener([this](const PictureChange& change) {
      if (change.resized) return;
      ++pixelWrites;
      if (!Importing()) ++writesOutsideImport;
      if (throwAtWrite != 0 && pixelWrites == throwAtWrite) throw std::runtime_error("view failed");
    });
  }
  void TrackBar1Change() override {
    ++sizeChanges;
    EditorModel::TrackBar1Change();
  }

  int sizeChanges = 0;
  int pixelWrites = 0;
  int writesOutsideImport = 0;
  int throwAtWrite = 0;  // the pixel write (from 1) whose notice fails; 0 for none
};

// A w x h picture of pseudo-random colours, every `transparentEvery`-th
// pixel (when not 0) being `transparent`.
inline Picture RandomPicture(int w, int h, std::uint32_t seed, ColorValue transparent,
                             int transparentEvery) {
  Picture p;
  p.SetWidth(w);
  p.SetHeight(h);
  int i = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, ++i) {
      seed = seed * 1664525u + 1013904223u;
      const bool clear = transparentEvery != 0 && i % transparentEvery == transparentEvery - 1;
      p.SetPixel(x, y, clear ? transparent : (seed >> 8) & kRgbMask);
    }
  }
  return p;
}

}  // namespace tessaline::testing_support
