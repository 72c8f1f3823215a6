/*
 * Decodes UTF-8 and builds character steps, clean-up, clipping and word motion on that one
 * decoder. DecodeAt decides what is one character, and NextChar, PrevChar and CharStartAtOrBefore
 * turn its answer into byte offsets for the other functions. The functions share no state, and
 * views they return point into the caller's bytes. An invalid byte has length 1, so forward loops
 * always advance, even over broken input.
 */
#include "text/Utf8.h"

#include <algorithm>
#include <cstring>

namespace kit::utf8 {

int32_t DecodeAt(std::string_view text, size_t off, int* length)
{
    *length = 1;
    if (off >= text.size())
        return kInvalid;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(off);
    if (lead < 0x80)
        return lead == 0 ? kInvalid : lead;
    int count;
    int32_t cp;
    int32_t minimum;
    // The lead byte gives the sequence length and the top bits of the value, and each continuation
    // byte adds six more. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    if ((lead & 0xE0) == 0xC0) {
        count = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kInvalid;
    }
    // Must come before the loop, which would otherwise read past the view when the last sequence
    // is truncated.
    if (off + size_t(count) > text.size())
        return kInvalid;
    for (int i = 1; i < count; i++) {
        const uint8_t b = byte(off + size_t(i));
        if ((b & 0xC0) != 0x80)
            return kInvalid;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and so has a
    // one-byte form.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kInvalid;
    *length = count;
    return cp;
}

size_t NextChar(std::string_view text, size_t off)
{
    if (off >= text.size())
        return text.size();
    int length;
    DecodeAt(text, off, &length);
    return off + size_t(length);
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
        if (DecodeAt(text, start, &length) >= 0 && start + size_t(length) > off)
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
    // A sequence counts only if it ends exactly at off. In C3 A9 80 with off 3, the sequence at 0
    // ends at 2, so the stray 80 is stepped over alone and the answer is 2.
    for (size_t back = 1; back <= 4 && back <= off; back++) {
        size_t start = off - back;
        int length;
        if (DecodeAt(text, start, &length) >= 0 && start + size_t(length) == off)
            return start;
    }
    return off - 1;
}

bool IsValid(std::string_view text)
{
    size_t off = 0;
    while (off < text.size()) {
        // ASCII runs are most of every text.
        const auto b = static_cast<uint8_t>(text[off]);
        // NUL is kept out of the shortcut so that DecodeAt rejects it.
        if (b != 0 && b < 0x80) {
            off++;
            continue;
        }
        int length;
        if (DecodeAt(text, off, &length) == kInvalid)
            return false;
        off += size_t(length);
    }
    return true;
}

size_t TextLength(const char* text, size_t length)
{
    // A default string_view has null data, and Sanitize passes that on here.
    if (text == nullptr)
        return 0;
    const void* nul = std::memchr(text, 0, length);
    return nul ? size_t(static_cast<const char*>(nul) - text) : length;
}

std::string Sanitize(std::string_view text)
{
    text = text.substr(0, TextLength(text.data(), text.size()));
    if (IsValid(text))
        return std::string(text);
    std::string out;
    // Only a first guess: each invalid byte grows from one byte to three, and the string grows
    // further if needed.
    out.reserve(text.size() + 8);
    size_t off = 0;
    while (off < text.size()) {
        int length;
        if (DecodeAt(text, off, &length) == kInvalid)
            out.append("\xEF\xBF\xBD");
        else
            out.append(text.substr(off, size_t(length)));
        off += size_t(length);
    }
    return out;
}

std::string_view ClipChars(std::string_view validText, size_t maxChars)
{
    size_t off = 0;
    for (size_t n = 0; n < maxChars && off < validText.size(); n++)
        off = NextChar(validText, off);
    return validText.substr(0, off);
}

std::vector<std::string> SplitChars(const char* text)
{
    std::vector<std::string> chars;
    if (text == nullptr)
        return chars;
    std::string_view all(text);
    for (size_t off = 0; off < all.size();) {
        // Invalid bytes are kept as they are, so the pieces joined together give the input back.
        size_t next = NextChar(all, off);
        chars.emplace_back(all.substr(off, next - off));
        off = next;
    }
    return chars;
}

bool IsBidiControl(int32_t c) { return IsBidiMark(c) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool IsWordChar(int32_t c)
{
    // kInvalid is negative, so invalid bytes and NUL separate words.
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
    // At the end of the text the last character decides, so a caret behind a final word selects
    // that word. Empty text gives 0 for both ends.
    if (off >= text.size() && off > 0)
        off = PrevChar(text, off);
    int length;
    const bool word = IsWordChar(DecodeAt(text, off, &length));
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
    // Happens only when off is on a line break, which same() refuses; the break itself is then
    // taken so that the range is not empty.
    if (e == off && off < text.size())
        e = NextChar(text, off);
    *start = s;
    *end = e;
}

size_t WordStartBefore(std::string_view text, size_t off)
{
    size_t p = std::min(off, text.size());
    // Writes the previous character's start even when the test fails, so the loops move p only on
    // success.
    auto wordBefore = [&](size_t at, size_t* start) {
        *start = PrevChar(text, at);
        int l;
        return IsWordChar(DecodeAt(text, *start, &l));
    };
    size_t q;
    // In "foo, bar" from 5, this loop goes back over the space and comma to 3, and the next one
    // reaches 0.
    while (p > 0 && !wordBefore(p, &q))
        p = q;
    while (p > 0 && wordBefore(p, &q))
        p = q;
    return p;
}

size_t WordEndAfter(std::string_view text, size_t off)
{
    size_t p = off;
    int l;
    // Line breaks are non-word characters, so the motion crosses them. In "foo, bar" from 3, this
    // stops at 5 and the next loop ends at 8.
    while (p < text.size() && !IsWordChar(DecodeAt(text, p, &l)))
        p = NextChar(text, p);
    while (p < text.size() && IsWordChar(DecodeAt(text, p, &l)))
        p = NextChar(text, p);
    return p;
}

} // namespace kit::utf8
