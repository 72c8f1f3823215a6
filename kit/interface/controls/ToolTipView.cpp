/*
 * Wraps a text into at most kMaxLines lines, sizes a small box around them and places it near the
 * pointer. SetTip does the measuring and keeps the result in fLines; Draw paints those lines
 * without wrapping again. Both derive the line height from the font metrics in the same way, and
 * the box fits its text only while they agree.
 */
#include "controls/ToolTipView.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr rgb_color kBackground = {255, 255, 220, 255};
constexpr rgb_color kBorder = {96, 96, 96, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr float kInset = 4;
constexpr float kPointerGap = 18; // below the pointer, clear of its arrow
// The most of a text that is laid out: what fits in kMaxLines lines is far less.
constexpr size_t kMaxBytes = 4096;

// The end of the UTF-8 character that starts at i.
size_t NextChar(const std::string& s, size_t i)
{
    // Continuation bytes have the form 10xxxxxx, so the loop runs to the next lead byte: from
    // index 0 of the bytes C3 A9 it answers 2.
    ++i;
    while (i < s.size() && (uint8(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

ToolTipView::ToolTipView() : BView(BRect(0, 0, 10, 10), "_tool_tip_", B_FOLLOW_NONE, B_WILL_DRAW)
{
    SetViewColor(kBackground);
}

ToolTipView::~ToolTipView() = default;

void ToolTipView::SetTip(const std::string& text, const BFont* font, BPoint pointer, BRect windowBounds)
{
    fText = text;
    if (font != nullptr)
        SetFont(font);
    // Leaves room for both insets and the border, within 40 to kMaxWidth: a window 200 wide gives
    // 200 - 8 - 2 = 190.
    const float maxWidth = std::min(kMaxWidth, std::max(40.0f, windowBounds.Width() - 2 * kInset - 2));
    std::string rest = text.substr(0, kMaxBytes);
    bool cut = rest.size() < text.size();
    if (cut)
        while (!rest.empty() && (uint8(rest.back()) & 0xC0) == 0x80)
            rest.pop_back();

    // Greedy wrapping at spaces (and at line breaks of the text); a word wider than a line is broken
    // between characters.
    fLines.clear();
    std::string line;
    auto push = [&] {
        fLines.push_back(line);
        line.clear();
    };
    size_t i = 0;
    while (i < rest.size() && int32(fLines.size()) < kMaxLines) {
        // A line break ends the current line even when that is empty, so blank lines are kept.
        if (rest[i] == '\n') {
            push();
            ++i;
            continue;
        }
        size_t end = i;
        while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n')
            ++end;
        std::string word = rest.substr(i, end - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (StringWidth(candidate.c_str()) <= maxWidth) {
            line = candidate;
        } else if (!line.empty() && StringWidth(word.c_str()) <= maxWidth) {
            push();
            line = word;
        } else {
            // Too wide alone: as many characters as fit on each line.
            if (!line.empty())
                line += " ";
            for (size_t c = 0; c < word.size() && int32(fLines.size()) < kMaxLines;) {
                size_t next = NextChar(word, c);
                std::string longer = line + word.substr(c, next - c);
                // An empty line takes its character whatever the width; otherwise a character
                // wider than maxWidth would push empty lines without advancing.
                if (!line.empty() && StringWidth(longer.c_str()) > maxWidth) {
                    push();
                    continue;
                }
                line = longer;
                c = next;
            }
        }
        i = end;
        while (i < rest.size() && rest[i] == ' ')
            ++i;
    }
    if (!line.empty() && int32(fLines.size()) < kMaxLines)
        push();
    if ((cut || i < rest.size()) && !fLines.empty())
        fLines.back() += "\xE2\x80\xA6";
    if (fLines.empty())
        fLines.push_back(std::string());

    font_height fh;
    GetFontHeight(&fh);
    const float lineHeight = ceilf(fh.ascent + fh.descent + fh.leading);
    // Measured after the ellipsis was added, so the box covers it too.
    float width = 0;
    for (const std::string& l : fLines)
        width = std::max(width, ceilf(StringWidth(l.c_str())));
    const float w = width + 2 * kInset + 1;
    // A rectangle of height h covers h + 1 pixel rows, hence the - 1: two lines of 15 give 30 + 8
    // - 1 = 37, which is 38 rows.
    const float h = lineHeight * float(fLines.size()) + 2 * kInset - 1;
    float left = std::min(pointer.x, windowBounds.right - w);
    float top = pointer.y + kPointerGap;
    // With the pointer at y 290, h 37 and a window bottom of 300, 308 + 37 is past the edge, so
    // top becomes 290 - 4 - 37 = 249.
    if (top + h > windowBounds.bottom)
        top = pointer.y - 4 - h;
    // The max comes last, so a box larger than the window keeps its left and top edges inside.
    left = std::max(windowBounds.left, floorf(left));
    top = std::max(windowBounds.top, floorf(top));
    ResizeTo(w, h);
    MoveTo(left, top);
    Invalidate();
}

void ToolTipView::Draw(BRect)
{
    BRect b = Bounds();
    SetHighColor(kBackground);
    FillRect(b);
    SetHighColor(kBorder);
    StrokeRect(b);
    font_height fh;
    GetFontHeight(&fh);
    const float lineHeight = ceilf(fh.ascent + fh.descent + fh.leading);
    SetHighColor(kText);
    SetLowColor(kBackground);
    float baseline = b.top + kInset + ceilf(fh.ascent);
    for (const std::string& l : fLines) {
        DrawString(l.c_str(), BPoint(b.left + kInset, baseline));
        baseline += lineHeight;
    }
}

} // namespace kit
