#pragma once
// The recovery file: what the editor needs to bring back a picture whose
// window did not close properly (a crash, a kill, a power cut). It holds
// the picture, its brush colour, the size boxes' texts and the document's
// name and file, in one binary file with a checksum, so that a damaged or
// foreign file is refused rather than half read. A document that is a
// sprite of several frames or layers also keeps the whole sprite, as its
// layered file's bytes, and which cel the picture is (the file's second
// version; a file of the first version, without them, still reads).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/failure.h"

namespace tessaline {

struct RecoveryState {
  std::string widthText;
  std::string heightText;
  std::string documentName;  // as the title shows it
  std::string documentPath;  // the file it was opened from or saved to; may be empty
  std::int32_t width = 0;    // the picture's size as it reports it
  std::int32_t height = 0;
  ColorValue brush = kWhite;
  std::vector<ColorValue> pixels;  // width x height, or none for an empty picture
  // A sprite of several frames or layers: the layered sprite file's bytes
  // (empty for a picture alone), and the frame and layer of the cel the
  // picture is.
  std::vector<std::uint8_t> sprite;
  std::int32_t spriteFrame = 0;
  std::int32_t spriteLayer = 0;

  friend bool operator==(const RecoveryState&, const RecoveryState&) = default;
};

// A file that will never read: cut short, changed, not made by the editor,
// or holding size texts that would not give its picture. Unlike a failure
// that may pass (memory, a read error), reading it again cannot help.
class RecoveryDamaged : public Failure {
 public:
  RecoveryDamaged() : Failure("The recovery file is damaged") {}
};

std::vector<std::uint8_t> EncodeRecovery(const RecoveryState& state);

// The same bytes a piece at a time, handed to `put`, the pixels taken from
// `pixels` in place of the state's own: a picture of 8192 x 8192 goes to
// its file without a second copy of itself beside it.
void EncodeRecovery(const RecoveryState& state, std::span<const ColorValue> pixels,
                    const std::function<void(std::span<const std::uint8_t>)>& put);

// Throws RecoveryDamaged for anything that is not exactly a file
// EncodeRecovery made from a window's state; never allocates beyond the
// largest picture, and nothing for the pixels before the file's sizes and
// texts agree.
RecoveryState DecodeRecovery(std::span<const std::uint8_t> bytes);

}  // namespace tessaline
