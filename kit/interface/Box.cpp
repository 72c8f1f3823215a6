#include "Box.h"

#include "controls/Look.h"

#include <cmath>

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fBorder(border)
{
    SetViewColor(B_PANEL_GREY);
    SetLowColor(B_PANEL_GREY);
}

BBox::~BBox() = default;

void BBox::SetBorder(border_style border)
{
    fBorder = border;
    Invalidate();
}

void BBox::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}

float BBox::TopEdge() const
{
    if (fLabel.empty())
        return Bounds().top;
    font_height fh;
    GetFontHeight(&fh);
    return Bounds().top + std::floor((fh.ascent + fh.descent) / 2);
}

BRect BBox::InnerFrame() const
{
    BRect r = Bounds();
    r.top = TopEdge();
    if (!fLabel.empty()) {
        font_height fh;
        GetFontHeight(&fh);
        r.top = Bounds().top + std::ceil(fh.ascent + fh.descent);
    }
    float inset = fBorder == B_FANCY_BORDER ? 2 : fBorder == B_PLAIN_BORDER ? 1 : 0;
    return BRect(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset);
}

void BBox::FrameResized(float width, float height)
{
    // The border runs along the edges: redraw it all when the size changes.
    Invalidate();
    BView::FrameResized(width, height);
}

void BBox::Draw(BRect)
{
    BRect r = Bounds();
    r.top = TopEdge();
    switch (fBorder) {
    case B_FANCY_BORDER:
        // Etched: a dark line with a light line one pixel inside and below it.
        look::Edges(this, BRect(r.left, r.top, r.right - 1, r.bottom - 1), look::kShadow, look::kShadow);
        look::Edges(this, BRect(r.left + 1, r.top + 1, r.right, r.bottom), look::kLight, look::kLight);
        break;
    case B_PLAIN_BORDER: look::Edges(this, r, look::kLight, look::kShadow); break;
    case B_NO_BORDER: break;
    }
    if (fLabel.empty())
        return;

    font_height fh;
    GetFontHeight(&fh);
    float x = Bounds().left + 10;
    float width = StringWidth(fLabel.c_str());
    // Clear the edge behind the label, then draw the label over it.
    rgb_color high = HighColor();
    SetHighColor(look::Opaque(ViewColor()));
    FillRect(BRect(x - 2, Bounds().top, x + width + 1, Bounds().top + std::ceil(fh.ascent + fh.descent)));
    SetHighColor(high);
    DrawString(fLabel.c_str(), BPoint(x, Bounds().top + std::ceil(fh.ascent)));
}

void BBox::SetFont(const BFont* font, uint32 mask)
{
    // A new font changes what the view draws.
    BView::SetFont(font, mask);
    Invalidate();
}
