/*
 * Measures a text row in Update and paints it in DrawItem. Update must run first and again after a
 * change of font, since DrawItem relies on the baseline it stores; SetText neither measures nor
 * redraws.
 */
#include "StringItem.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>

#include <cmath>

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text != nullptr ? text : "")
{}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text) { fText = text != nullptr ? text : ""; }

void BStringItem::Update(BView* /*owner*/, const BFont* font)
{
    font_height fh;
    font->GetHeight(&fh);
    // A little air above and below the line, as list rows have.
    SetHeight(ceilf(fh.ascent + fh.descent + fh.leading) + 2);
    SetWidth(font->StringWidth(fText.c_str()));
    fBaseline = 1 + ceilf(fh.ascent);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    const rgb_color background = IsSelected() ? tint_color(B_WHITE_COLOR, B_HIGHLIGHT_BACKGROUND_TINT)
                                              : owner->ViewColor();
    // An unselected row is not cleared unless complete is set, so what was there before stays
    // under the text.
    if (IsSelected() || complete) {
        owner->SetHighColor(background);
        owner->FillRect(frame);
    }
    owner->SetLowColor(background);
    owner->SetHighColor(IsEnabled() ? B_BLACK_COLOR : tint_color(B_WHITE_COLOR, B_DARKEN_3_TINT));
    // Each outline level adds 10 pixels to a margin of 4, so level 2 starts at 24.
    const float indent = 4 + 10.0f * float(OutlineLevel());
    owner->DrawString(fText.c_str(), int32(fText.size()), BPoint(frame.left + indent, frame.top + fBaseline));
}
