// Kit-internal: the one UTF-8 rule of the kit, used by labels (TextEngine), the text view and the
// display's text input, so that they read the same bytes alike; word motion beside it.
//
// A character is a well-formed UTF-8 sequence of a code point from U+0001 to U+10FFFF that is not a
// surrogate, in its shortest form. Every other byte is invalid and counts as one character of its own:
// a stray continuation byte, a lead byte without all its continuation bytes (truncated), an overlong
// form, a surrogate, a value past U+10FFFF, and NUL. Texts end at their first NUL; invalid bytes are
// shown as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::utf8 {

constexpr int32_t kInvalid = -1;

// Decodes the character at off: answers the code point and sets length to its bytes, or answers
// kInvalid with length 1 (also at or past the end).
int32_t DecodeAt(std::string_view text, size_t off, int* length);

// The start of the character after the one at off (text.size() at the end).
size_t NextChar(std::string_view text, size_t off);
// The start of the character before off (0 at the start).
size_t PrevChar(std::string_view text, size_t off);
// Moves off back to the start of the character that contains it.
size_t CharStartAtOrBefore(std::string_view text, size_t off);

// Whether every byte of the text belongs to a character (so no NUL either).
bool IsValid(std::string_view text);
// The bytes before the first NUL, at most length of them.
size_t TextLength(const char* text, size_t length);
// The text up to its first NUL with each invalid byte replaced by U+FFFD.
std::string Sanitize(std::string_view text);
// Valid text cut to at most maxChars characters.
std::string_view ClipChars(std::string_view validText, size_t maxChars);
// The characters of a NUL-terminated text one by one (an invalid byte on its own), as typed keys.
std::vector<std::string> SplitChars(const char* text);

// Bidirectional formatting characters (Unicode's Bidi_Control): the embeddings and overrides U+202A
// to U+202E, the isolates U+2066 to U+2069 and the marks U+061C, U+200E and U+200F. Text from outside
// can use them to show itself in another order than it is stored in; the kit shows them as marks and
// keeps them from reordering.
bool IsBidiControl(int32_t codePoint);
// The marks (ALM, LRM, RLM): no run of their own, but a strong direction that turns the numbers and
// neutrals around them.
inline bool IsBidiMark(int32_t c) { return c == 0x061C || c == 0x200E || c == 0x200F; }
// Whether a bidirectional control starts, or ends, an embedding, override or isolate that runs on.
inline bool OpensBidiRun(int32_t c)
{
    return (c >= 0x202A && c <= 0x202B) || (c >= 0x202D && c <= 0x202E) || (c >= 0x2066 && c <= 0x2068);
}

// Word motion and selection. True for characters that belong to a word (letters, digits,
// underscore and every non-ASCII letter-like character).
bool IsWordChar(int32_t codePoint);
// The word (or run of non-word characters) around off, as [start, end); a line break ends both.
void WordAround(std::string_view text, size_t off, size_t* start, size_t* end);
// Word motion: back over non-word characters, then over a word, to the word's start; and forward
// over non-word characters, then over a word, to its end.
size_t WordStartBefore(std::string_view text, size_t off);
size_t WordEndAfter(std::string_view text, size_t off);

} // namespace kit::utf8
