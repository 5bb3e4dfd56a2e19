#pragma once
// Reading a DIMGROB_P statement back into the editor.
//
// The reader is lenient: it takes the two words after the first comma as
// the width and the height, then reads pixel literals from each "#" after
// the first "{" and ignores everything else (the ":64h ," parts, blanks,
// line breaks, the closing and any text after it). docs/statements.md
// describes the format.

#include <cstddef>
#include <string>
#include <string_view>

#include "statements/editor_state.h"
#include "statements/read_report.h"

namespace tessaline {

// What the reader reports for a text without any statement, so that a
// caller can tell that from a statement it could not read.
inline constexpr std::string_view kNoStatementText = "The text holds no DIMGROB_P or ICON statement";

// Word n (from 1) of the at most 1000 characters from position `from`
// (counted from 1), words ending at blanks and commas, cut to the span from
// its first to its last decimal digit. "" when the word holds no digit. What lies between the first and
// the last digit stays ("1x2").
std::string GetNumberField(std::string_view text, std::size_t from, int n);

// Puts the statement's width and height into the size boxes (each box that
// changes runs the size change), then, with Importing set, writes the
// Picture's pixels from the literals at that size; pixels read as
// transparent take the editor's transparent colour. Extra literals are
// ignored. Ends by clearing Importing and running the size change once
// more.
//
// What it cannot read it reports, and changes nothing: a text without any
// literal (unless its size gives a picture without pixels), size fields
// the size change does not take as numbers, a size the Picture refuses (a
// picture too large is reported with its size, PictureTooLargeText).
// A statement with fewer literals than pixels is read as far as it goes,
// the other pixels keep their colours, and that is reported too.
ReadReport ReadDimgrobStatement(std::string_view text, EditorState& editor);

}  // namespace tessaline
