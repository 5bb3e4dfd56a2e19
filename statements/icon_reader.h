#pragma once
// Reading an ICON statement back into the editor.
//
// The reader takes the name from the sixth character up to the first space
// (only the space ends it), skips the spaces after it, and reads the
// longest run of hexadecimal digits that follows as the PNG's bytes; the
// ";" and anything after the run are not needed. Digits of either case are
// read.

#include <string_view>
#include <vector>

#include "statements/editor_state.h"
#include "statements/read_report.h"

namespace tessaline {

// Two digits a byte, the first the high half; a last lone digit makes the
// high half of a last byte. `digits` is a run of hexadecimal digits; any
// other character counts as 0.
std::vector<unsigned char> HexPairsToBytes(std::string_view digits);

// Decodes the statement's PNG, puts its width and height into the size
// boxes (each box that changes runs the size change), then, with Importing
// set, writes every decoded pixel; the writer's transparent pixels take the
// editor's transparent colour. When the run holds no PNG the codec reads,
// or one with a side longer than the Picture allows, nothing changes and
// the report says so.
ReadReport ReadIconStatement(std::string_view text, EditorState& editor);

}  // namespace tessaline
