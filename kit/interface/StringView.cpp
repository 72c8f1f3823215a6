/*
 * Measures and places one line of text anew at each draw, so the setters only store a value and
 * invalidate. Rectangles here include both edges, which is why widths and heights get a + 1.
 */
#include "StringView.h"

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text ? text : "")
{
    SetViewColor(B_PANEL_GREY);
    SetLowColor(B_PANEL_GREY);
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char* text)
{
    std::string next = text ? text : "";
    // An unchanged text costs no redraw.
    if (next == fText)
        return;
    fText = std::move(next);
    Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
    fAlign = flag;
    Invalidate();
}

void BStringView::Draw(BRect)
{
    if (fText.empty())
        return;
    BRect b = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    float width = StringWidth(fText.c_str());
    float x = b.left;
    // In a view 100 pixels wide (Width() is 99), a text 40 wide starts at 30 when centred and at
    // 60 when aligned right. A text wider than the view starts left of it, so centring cuts both
    // ends and right alignment cuts the start.
    if (fAlign == B_ALIGN_CENTER)
        x = std::floor(b.left + (b.Width() + 1 - width) / 2);
    else if (fAlign == B_ALIGN_RIGHT)
        x = b.right + 1 - width;
    float textHeight = std::ceil(fh.ascent + fh.descent);
    // DrawString takes the baseline, so the rounded-up ascent is added to the top of the centred
    // text.
    float y = std::floor(b.top + (b.Height() + 1 - textHeight) / 2) + std::ceil(fh.ascent);
    DrawString(fText.c_str(), BPoint(x, y));
}

bool BStringView::GetToolTipAt(BPoint where, std::string* text)
{
    if (BView::GetToolTipAt(where, text))
        return true;
    if (fText.empty() || StringWidth(fText.c_str()) <= Bounds().Width() + 1)
        return false;
    *text = fText;
    return true;
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    if (width)
        *width = std::ceil(StringWidth(fText.c_str()));
    if (height)
        *height = std::ceil(fh.ascent + fh.descent + fh.leading);
}

void BStringView::SetFont(const BFont* font, uint32 mask)
{
    // A new font changes what the view draws.
    BView::SetFont(font, mask);
    Invalidate();
}
