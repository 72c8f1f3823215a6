#include "textview/Utf8.h"

#include <algorithm>

namespace textview {

int32_t DecodeAt(std::string_view text, size_t off, int* length)
{
    *length = 1;
    if (off >= text.size())
        return -1;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(off);
    if (lead < 0x80)
        return lead;
    int count;
    int32_t cp;
    int32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        count = 2; cp = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3; cp = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4; cp = lead & 0x07; minimum = 0x10000;
    } else {
        return -1;
    }
    if (off + count > text.size())
        return -1;
    for (int i = 1; i < count; i++) {
        uint8_t b = byte(off + i);
        if ((b & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    *length = count;
    return cp;
}

size_t NextChar(std::string_view text, size_t off)
{
    if (off >= text.size())
        return text.size();
    int length;
    DecodeAt(text, off, &length);
    return off + length;
}

size_t CharStartAtOrBefore(std::string_view text, size_t off)
{
    if (off >= text.size())
        return text.size();
    // off is inside a character when a valid sequence begun before it covers it;
    // otherwise it starts one (an invalid byte is a character of its own).
    for (size_t back = 1; back <= 3 && back <= off; back++) {
        size_t start = off - back;
        int length;
        if (DecodeAt(text, start, &length) >= 0 && start + length > off)
            return start;
    }
    return off;
}

size_t PrevChar(std::string_view text, size_t off)
{
    if (off == 0)
        return 0;
    if (off > text.size())
        off = text.size();
    for (size_t back = 1; back <= 4 && back <= off; back++) {
        size_t start = off - back;
        int length;
        int32_t cp = DecodeAt(text, start, &length);
        if (cp >= 0 && start + length == off)
            return start;
    }
    return off - 1;
}

bool IsWordChar(int32_t c)
{
    if (c < 0)
        return false;
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    // Non-ASCII: treat everything but the common spaces and punctuation as letters.
    return c != 0xA0 && !(c >= 0x2000 && c <= 0x206F) && c != 0x3000;
}

void WordAround(std::string_view text, size_t off, size_t* start, size_t* end)
{
    off = CharStartAtOrBefore(text, off);
    if (off >= text.size() && off > 0)
        off = PrevChar(text, off);
    int length;
    bool word = IsWordChar(DecodeAt(text, off, &length));
    auto same = [&](size_t at) {
        int l;
        int32_t c = DecodeAt(text, at, &l);
        return c != '\n' && IsWordChar(c) == word;
    };
    size_t s = off;
    while (s > 0) {
        size_t p = PrevChar(text, s);
        if (!same(p))
            break;
        s = p;
    }
    size_t e = off;
    while (e < text.size() && same(e))
        e = NextChar(text, e);
    if (e == off && off < text.size())
        e = NextChar(text, off);
    *start = s;
    *end = e;
}

int32_t DisplayText::ToDrawn(int32_t sourceOffset) const
{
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
        else if (cp < 0 || cp == 0)
            d.text += kReplacement;
        else
            d.text.append(paragraph.substr(off, length));
        off += length;
    }
    d.source.push_back(int32_t(paragraph.size()));
    d.drawn.push_back(int32_t(d.text.size()));
    return d;
}

}  // namespace textview
