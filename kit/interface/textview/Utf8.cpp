#include "textview/Utf8.h"

#include "TextEngine.h"

#include <algorithm>

namespace textview {

int32_t DisplayText::ToDrawn(int32_t sourceOffset) const
{
    // The entry before the first larger start is the character holding the offset: with starts 0,
    // 1, 4, offset 3 gives index 1, so it maps to that character's start.
    auto it = std::upper_bound(source.begin(), source.end(), sourceOffset);
    size_t index = it == source.begin() ? 0 : size_t(it - source.begin()) - 1;
    return drawn[index];
}

int32_t DisplayText::ToSource(int32_t drawnOffset) const
{
    auto it = std::upper_bound(drawn.begin(), drawn.end(), drawnOffset);
    size_t index = it == drawn.begin() ? 0 : size_t(it - drawn.begin()) - 1;
    return source[index];
}

DisplayText MakeDisplayText(std::string_view paragraph, bool hidden)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    static const char kBullet[] = "\xE2\x80\xA2";
    DisplayText d;
    d.text.reserve(paragraph.size());
    d.source.reserve(paragraph.size() + 1);
    d.drawn.reserve(paragraph.size() + 1);
    size_t off = 0;
    while (off < paragraph.size()) {
        int length;
        int32_t cp = DecodeAt(paragraph, off, &length);
        d.source.push_back(int32_t(off));
        d.drawn.push_back(int32_t(d.text.size()));
        if (hidden)
            d.text += kBullet;
        else if (cp == kit::utf8::kInvalid)
            d.text += kReplacement;
        else if (const char* picture = kit::text::SeparatorPicture(cp))
            d.text += picture; // a separator inside a line is a mark of it
        else if (kit::utf8::IsBidiMark(cp))
            // A mark is put inside an isolate of its own, within its character, so that the text
            // around it sees a neutral character (see kit::text::SetShownText).
            d.text.append("\xE2\x81\xA6").append(paragraph.substr(off, length)).append("\xE2\x81\xA9");
        else
            d.text.append(paragraph.substr(off, length));
        // A control that opens a bidirectional run is closed at once inside its own character, so
        // that it reorders nothing while offsets still map one character to one.
        if (!hidden && kit::utf8::OpensBidiRun(cp))
            d.text += kit::text::BidiTerminator(cp);
        off += length;
    }
    d.source.push_back(int32_t(paragraph.size()));
    d.drawn.push_back(int32_t(d.text.size()));
    return d;
}

} // namespace textview
