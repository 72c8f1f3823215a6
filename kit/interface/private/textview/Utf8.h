// UTF-8 for the text view: the text that is handed to pango for drawing, with the map between
// its characters and the stored text's.
#pragma once

#include "text/Utf8.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textview {

// Characters and words follow the kit's one UTF-8 rule (text/Utf8.h).
using kit::utf8::CharStartAtOrBefore;
using kit::utf8::DecodeAt;
using kit::utf8::IsWordChar;
using kit::utf8::NextChar;
using kit::utf8::PrevChar;
using kit::utf8::WordAround;

// One paragraph as drawn: valid UTF-8 for pango, with the start of every
// character both in the stored text (relative to the paragraph) and in the
// drawn text. Both vectors hold one entry per character plus the end.
struct DisplayText {
    std::string text;
    std::vector<int32_t> source; // character starts in the stored text
    std::vector<int32_t> drawn;  // character starts in text
    // Maps between the two; offsets are clamped to the character that holds them.
    int32_t ToDrawn(int32_t sourceOffset) const;
    int32_t ToSource(int32_t drawnOffset) const;
    int32_t CountChars() const { return int32_t(source.size()) - 1; }
};

// Builds the drawn form: invalid bytes become U+FFFD, a bidirectional control that opens a run
// carries its terminator and a bidirectional mark stands inside an isolate (LRI, the mark, PDI; see
// kit::text::SetShownText), a paragraph separator inside the paragraph (a carriage return, ...) is its
// picture (kit::text::SeparatorPicture), and with hidden every character becomes the placeholder U+2022 (a bullet).
DisplayText MakeDisplayText(std::string_view paragraph, bool hidden);

} // namespace textview
