/*
 * Holds a font as plain strings and numbers and hands measuring to kit::text. Three function-local
 * statics build the standard fonts on first use; the global font pointers and the default
 * constructor both go through them, so a BFont made early in static initialisation still finds its
 * source ready. TruncatedString holds the bulk of the logic: it first reduces a long text to its
 * ends and then searches for the largest part that fits beside the ellipsis.
 */
#include <Font.h>

#include "TextEngine.h"
#include "text/Utf8.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

BFont MakeFont(const char* family, const char* style, float size)
{
    // The null form is needed: the default constructor copies PlainFont(), whose static is still
    // being built when this runs for it.
    BFont font(static_cast<const BFont*>(nullptr));
    font.SetFamilyAndStyle(family, style);
    font.SetSize(size);
    return font;
}

// Defined before use by BFont() so that be_plain_font is ready during static initialisation of others.
const BFont& PlainFont()
{
    static const BFont font = MakeFont("Liberation Sans", "Regular", 12);
    return font;
}
const BFont& BoldFont()
{
    static const BFont font = MakeFont("Liberation Sans", "Bold", 12);
    return font;
}
const BFont& FixedFont()
{
    static const BFont font = MakeFont("Liberation Mono", "Regular", 12);
    return font;
}

// Byte offsets of the character boundaries of valid UTF-8 text, the end included.
std::vector<size_t> Boundaries(const std::string& text)
{
    // A text of n characters gives n + 1 offsets: "aé" gives 0, 1 and 3. The text must be valid
    // UTF-8, as g_utf8_next_char takes the length from the lead byte.
    std::vector<size_t> out;
    const char* start = text.c_str();
    const char* p = start;
    const char* end = start + text.size();
    while (p < end) {
        out.push_back(size_t(p - start));
        p = g_utf8_next_char(p);
    }
    out.push_back(text.size());
    return out;
}

} // namespace

const BFont* be_plain_font = &PlainFont();
const BFont* be_bold_font = &BoldFont();
const BFont* be_fixed_font = &FixedFont();

BFont::BFont() : BFont(&PlainFont()) {}

BFont::BFont(const BFont* font)
{
    if (font != nullptr) {
        *this = *font;
    } else {
        fFamily = "Liberation Sans";
        fStyle = "Regular";
    }
}

bool BFont::operator==(const BFont& o) const
{
    return fFamily == o.fFamily && fStyle == o.fStyle && fSize == o.fSize && fShear == o.fShear &&
           fRotation == o.fRotation && fSpacing == o.fSpacing && fFlags == o.fFlags;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
    if (family != nullptr)
        fFamily = family;
    if (style != nullptr)
        fStyle = style;
    return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
    if (family != nullptr) {
        // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
        // hand and longer names are cut to 63 bytes.
        std::strncpy(*family, fFamily.c_str(), sizeof(font_family) - 1);
        (*family)[sizeof(font_family) - 1] = 0;
    }
    if (style != nullptr) {
        std::strncpy(*style, fStyle.c_str(), sizeof(font_style) - 1);
        (*style)[sizeof(font_style) - 1] = 0;
    }
}

void BFont::SetSize(float size) { fSize = std::clamp(size, 1.0f, 10000.0f); }

void BFont::SetFace(uint16 face)
{
    bool bold = face & B_BOLD_FACE;
    bool italic = face & B_ITALIC_FACE;
    // The style name is the one record of the face; Face reads it back by searching for the words.
    fStyle = bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
}

uint16 BFont::Face() const
{
    uint16 face = 0;
    if (fStyle.find("Bold") != std::string::npos)
        face |= B_BOLD_FACE;
    if (fStyle.find("Italic") != std::string::npos || fStyle.find("Oblique") != std::string::npos)
        face |= B_ITALIC_FACE;
    return face ? face : uint16(B_REGULAR_FACE);
}

float BFont::StringWidth(const char* text) const { return text ? kit::text::Width(*this, text, std::strlen(text)) : 0; }

float BFont::StringWidth(const char* text, int32 length) const
{
    if (text == nullptr || length <= 0)
        return 0;
    return kit::text::Width(*this, text, size_t(length));
}

void BFont::GetStringWidths(const char* const strings[], const int32 lengths[], int32 count, float widths[]) const
{
    for (int32 i = 0; i < count; i++)
        widths[i] = StringWidth(strings[i], lengths[i]);
}

void BFont::GetHeight(font_height* height) const
{
    if (height != nullptr)
        kit::text::Height(*this, height);
}

std::string BFont::TruncatedString(const std::string& input, uint32 mode, float width) const
{
    // No character is narrower than half a pixel: a text of more characters than that cannot fit, and
    // only so many from each end need reading and measuring, so a very long text costs no more than a
    // short one. A character takes at most four bytes, so that many characters lie within room * 4
    // bytes of either end.
    size_t room = size_t(std::max(0.0f, width)) * 2 + 64;
    // For a width of 100, room is 264 characters and span 1072 bytes, so texts up to 2144 bytes
    // are taken whole.
    const size_t span = room * 4 + 16;
    const size_t bytes = kit::text::BoundedLength(input.data(), input.size()); // up to a NUL
    std::string text;
    bool cut = false;
    if (bytes <= 2 * span) {
        text = kit::text::Sanitize(input.data(), bytes);
    } else {
        // Only the ends that the mode keeps; each piece starts and ends on a character boundary.
        const std::string_view all(input.data(), bytes);
        std::string head = kit::text::Clip(kit::text::Sanitize(all.data(), span), room);
        // Backs up to a character start, so that the tail does not begin with the loose bytes of a
        // split character.
        const size_t tailStart = kit::utf8::CharStartAtOrBefore(all, bytes - span);
        std::string tail = kit::text::Sanitize(all.data() + tailStart, bytes - tailStart);
        size_t tailChars = size_t(g_utf8_strlen(tail.c_str(), gssize(tail.size())));
        if (tailChars > room)
            tail = tail.substr(Boundaries(tail)[tailChars - room]);
        text = mode == B_TRUNCATE_END ? head : mode == B_TRUNCATE_BEGINNING ? tail : head + tail;
        // Records that text is already missing: even if the rest fits, the result must carry an
        // ellipsis.
        cut = true;
    }
    size_t length = size_t(g_utf8_strlen(text.c_str(), gssize(text.size())));
    if (!cut && length <= room && StringWidth(text) <= width)
        return text;
    static const std::string ellipsis = "\xE2\x80\xA6";
    if (StringWidth(ellipsis) > width)
        return std::string();
    // A text taken whole can still hold more than 2 * room characters; the surplus is dropped here
    // to keep the measuring below short.
    if (!cut && length > 2 * room) {
        std::vector<size_t> all = Boundaries(text);
        std::string head = text.substr(0, all[room]);
        std::string tail = text.substr(all[length - room]);
        text = mode == B_TRUNCATE_END ? head : mode == B_TRUNCATE_BEGINNING ? tail : head + tail;
    }
    std::vector<size_t> b = Boundaries(text);
    size_t chars = b.size() - 1;
    auto build = [&](size_t keep) -> std::string {
        switch (mode) {
        case B_TRUNCATE_BEGINNING: return ellipsis + text.substr(b[chars - keep]);
        case B_TRUNCATE_MIDDLE:
        case B_TRUNCATE_SMART: {
            // An odd count favours the start: 5 kept characters are 3 from the head and 2 from the
            // tail.
            size_t head = (keep + 1) / 2, tail = keep / 2;
            return text.substr(0, b[head]) + ellipsis + text.substr(b[chars - tail]);
        }
        default: return text.substr(0, b[keep]) + ellipsis;
        }
    };
    // The largest number of kept characters that fits.
    size_t lo = 0, hi = chars;
    // Keeping 0 characters is known to fit, as the bare ellipsis was checked above. mid rounds up:
    // with lo 4 and hi 5 it is 5, whereas rounding down would give 4 and loop forever once 4 fits.
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (StringWidth(build(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return build(lo);
}

void BFont::TruncateString(std::string* inOut, uint32 mode, float width) const
{
    if (inOut != nullptr)
        *inOut = TruncatedString(*inOut, mode, width);
}

void BFont::PrintToStream() const { std::printf("BFont(%s %s %.1f)\n", fFamily.c_str(), fStyle.c_str(), fSize); }

std::string BFont::PangoDescription() const
{
    char size[32];
    // The px suffix makes the size absolute pixels instead of points, and %g drops trailing zeros:
    // the plain font gives "Liberation Sans Regular 12px".
    std::snprintf(size, sizeof size, " %gpx", double(fSize));
    return fFamily + " " + fStyle + size;
}
