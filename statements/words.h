#pragma once
// Cutting a text into words separated by blanks.
//
// Texts are 8-bit strings and positions count from 1, the length + 1
// meaning "past the end". A blank is any character with a code from 0 to 32
// (control characters and the space); every other code, 128 to 255
// included, is a word character. Each position function accepts a position
// past the end and returns it unchanged. None of them keeps state or fails.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaline {

constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The first position at or after `pos` that is not skipped, or length + 1.
// With crossLines every blank is skipped; without it the scan also stops at
// LF and CR, so blanks are skipped only to the end of the current line.
std::size_t SkipBlanks(std::string_view text, std::size_t pos, bool crossLines);

// The first blank at or after `pos`, or length + 1.
std::size_t SkipWord(std::string_view text, std::size_t pos);

// The position just after the word that starts at `pos`. With `quoted`, a
// word that starts with a double quote runs to the closing quote (blanks
// included) and ends right after it, or runs to the end of the text when
// there is none.
std::size_t WordEnd(std::string_view text, std::size_t pos, bool quoted);

// Word n (from 1; 0 or less means 1), or "" past the last word. With
// `quoted`, a quoted word comes back without its quotes.
std::string GetWord(std::string_view text, int n, bool quoted);

}  // namespace tessaline
