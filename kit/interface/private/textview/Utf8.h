// UTF-8 helpers for the text view: character boundaries that tolerate invalid
// bytes (each invalid byte counts as one character), word classes for
// double-click selection, and the text that is handed to pango for drawing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textview {

// Decodes the character at off. Answers the code point and sets length to the
// number of bytes used, or answers -1 with length 1 for an invalid byte.
int32_t DecodeAt(std::string_view text, size_t off, int* length);

// The start of the character after the one at off (text.size() at the end).
size_t NextChar(std::string_view text, size_t off);
// The start of the character before off (0 at the start).
size_t PrevChar(std::string_view text, size_t off);
// Moves off back to the start of the character that contains it.
size_t CharStartAtOrBefore(std::string_view text, size_t off);

// True for characters that belong to a word (letters, digits, underscore and
// every non-ASCII letter-like character).
bool IsWordChar(int32_t codePoint);
// The word (or run of non-word characters) around off, as [start, end).
void WordAround(std::string_view text, size_t off, size_t* start, size_t* end);

// One paragraph as drawn: valid UTF-8 for pango, with the start of every
// character both in the stored text (relative to the paragraph) and in the
// drawn text. Both vectors hold one entry per character plus the end.
struct DisplayText {
    std::string text;
    std::vector<int32_t> source;   // character starts in the stored text
    std::vector<int32_t> drawn;    // character starts in text
    // Maps between the two; offsets are clamped to the character that holds them.
    int32_t ToDrawn(int32_t sourceOffset) const;
    int32_t ToSource(int32_t drawnOffset) const;
    int32_t CountChars() const { return int32_t(source.size()) - 1; }
};

// Builds the drawn form: invalid bytes become U+FFFD, and with hidden every
// character becomes the placeholder U+2022 (a bullet).
DisplayText MakeDisplayText(std::string_view paragraph, bool hidden);

}  // namespace textview
