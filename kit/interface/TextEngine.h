// Kit-internal text engine: UTF-8 sanitising and cached pango layouts and metrics. Every cache belongs to
// the calling thread (pango's font maps and contexts are per thread), so all of this is thread-safe.
#pragma once

#include <Font.h>

#include <cstddef>
#include <string>

typedef struct _PangoLayout PangoLayout;

namespace kit::text {

// Whether the bytes are valid UTF-8 without NUL.
bool IsValidUtf8(const char* text, size_t length);
// The text with every invalid byte sequence replaced by U+FFFD; stops at a NUL byte.
std::string Sanitize(const char* text, size_t length);
// The length up to the first NUL within length.
size_t BoundedLength(const char* text, size_t length);

struct LayoutInfo {
    PangoLayout* layout = nullptr; // single line, owned by the cache
    float width = 0;               // logical width in pixels
    float baseline = 0;            // distance from the top of the layout to the baseline
    // Where the glyphs leave ink, in whole pixels from the layout's top-left corner.
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

// A laid-out single line of text (already valid UTF-8, at most a few thousand characters), cached.
const LayoutInfo& Layout(const BFont& font, const char* validText, size_t length);
inline const LayoutInfo& Layout(const BFont& font, const std::string& validText)
{
    return Layout(font, validText.data(), validText.size());
}
// Width of any text (sanitised, measured in pieces when very long).
float Width(const BFont& font, const char* text, size_t length);
void Height(const BFont& font, font_height* height);
// Cuts valid UTF-8 text to at most maxChars characters.
std::string Clip(const std::string& validText, size_t maxChars);

} // namespace kit::text
