/*
 * Keeps a value within 0 to its maximum and paints it as a partly filled bar under a line of text.
 * Direct calls and the two messages end in the same methods: Update goes through SetTo, and both
 * SetTo and SetMaxValue clamp through _SetValue. Setters only store state and invalidate; Draw
 * then takes the geometry from BarFrame and FillWidth, which work it out afresh from the current
 * font, bounds and value.
 */
#include "StatusBar.h"

#include "controls/Look.h"

#include <Message.h>

#include <algorithm>
#include <cmath>

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fLabel(label ? label : ""),
      fTrailingLabel(trailingLabel ? trailingLabel : "")
{
    SetViewColor(B_PANEL_GREY);
    SetLowColor(B_PANEL_GREY);
}

BStatusBar::~BStatusBar() = default;

void BStatusBar::AttachedToWindow() { BView::AttachedToWindow(); }

void BStatusBar::_SetValue(float value)
{
    // The value never leaves 0..max; with a maximum of 0 or less it stays 0.
    float top = std::max(fMax, 0.0f);
    // Written as a negated test because a comparison with NaN is false; value < 0 would let NaN
    // through.
    if (!(value >= 0)) // also catches NaN
        value = 0;
    fValue = std::min(value, top);
}

void BStatusBar::SetBarColor(rgb_color color)
{
    fBarColor = color;
    Invalidate();
}

void BStatusBar::SetBarHeight(float height)
{
    fBarHeight = std::max(height, 2.0f);
    Invalidate();
}

void BStatusBar::SetText(const char* text)
{
    fText = text ? text : "";
    Invalidate();
}

void BStatusBar::SetTrailingText(const char* text)
{
    fTrailingText = text ? text : "";
    Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
    fMax = std::isnan(max) ? 0 : max;
    // Clamps the old value to the new maximum. Lowering it from 100 to 50 turns a value of 80 into
    // 50, and raising it again does not bring 80 back.
    _SetValue(fValue);
    Invalidate();
}

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
    SetTo(fValue + delta, text, trailingText);
}

void BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
    _SetValue(value);
    if (text)
        fText = text;
    if (trailingText)
        fTrailingText = trailingText;
    Invalidate();
}

void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
    fLabel = label ? label : "";
    fTrailingLabel = trailingLabel ? trailingLabel : "";
    fText.clear();
    fTrailingText.clear();
    fMax = 100;
    fValue = 0;
    Invalidate();
}

void BStatusBar::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_UPDATE_STATUS_BAR: {
        float delta = 0;
        const char* text = nullptr;
        const char* trailing = nullptr;
        message->FindFloat("delta", &delta);
        message->FindString("text", &text);
        message->FindString("trailing_text", &trailing);
        // A null text keeps the current one here, while a null label passed to Reset below empties
        // it.
        Update(delta, text, trailing);
        break;
    }
    case B_RESET_STATUS_BAR: {
        const char* label = nullptr;
        const char* trailing = nullptr;
        message->FindString("label", &label);
        message->FindString("trailing_label", &trailing);
        Reset(label, trailing);
        break;
    }
    default: BView::MessageReceived(message);
    }
}

BRect BStatusBar::BarFrame() const
{
    font_height fh;
    GetFontHeight(&fh);
    BRect b = Bounds();
    float top = std::ceil(fh.ascent + fh.descent) + 3;
    // Keep the bar inside the view when the frame is lower than the text plus the bar.
    float bottom = std::min(top + fBarHeight - 1, b.bottom);
    // Recomputed from the bottom so that a low view keeps the bar's height and lets it overlap the
    // text. With a text height of 14 the bar wants 17 to 32; if the view ends at 24, it gets 9 to
    // 24.
    top = std::max(b.top, bottom - fBarHeight + 1);
    return BRect(b.left, top, b.right, bottom);
}

float BStatusBar::FillWidth() const
{
    BRect inner = BarFrame().InsetByCopy(2, 2);
    float width = inner.Width() + 1;
    // Returning here also keeps the division below from meeting a maximum of zero.
    if (!(fMax > 0) || width <= 0)
        return 0;
    float share = std::clamp(fValue / fMax, 0.0f, 1.0f);
    // Rounds to the nearest whole pixel: 96 pixels at a value of 33 out of 100 give 31.68, so 32
    // are filled.
    return std::floor(width * share + 0.5f);
}

void BStatusBar::Draw(BRect)
{
    font_height fh;
    GetFontHeight(&fh);
    BRect b = Bounds();
    float baseline = std::ceil(fh.ascent);
    // The high colour is also the text colour, so it is saved here and put back at the end for the
    // next Draw.
    rgb_color text = HighColor();

    // Left: label, then text; right: trailing text, then trailing label.
    float x = b.left;
    if (!fLabel.empty()) {
        DrawString(fLabel.c_str(), BPoint(x, baseline));
        x += StringWidth(fLabel.c_str()) + 4;
    }
    if (!fText.empty())
        DrawString(fText.c_str(), BPoint(x, baseline));
    float right = b.right;
    if (!fTrailingLabel.empty()) {
        right -= StringWidth(fTrailingLabel.c_str());
        DrawString(fTrailingLabel.c_str(), BPoint(right, baseline));
        right -= 4;
    }
    if (!fTrailingText.empty())
        DrawString(fTrailingText.c_str(), BPoint(right - StringWidth(fTrailingText.c_str()), baseline));

    BRect bar = BarFrame();
    look::Sunken(this, bar);
    BRect inner = bar.InsetByCopy(2, 2);
    if (inner.IsValid()) {
        float fill = FillWidth();
        if (fill > 0) {
            // The program's colours come with alpha 0: the bar is always drawn solid.
            SetHighColor(look::Opaque(fBarColor));
            FillRect(BRect(inner.left, inner.top, inner.left + fill - 1, inner.bottom));
        }
        // A full bar leaves no column for the light part, and the test then skips it.
        if (inner.left + fill <= inner.right) {
            SetHighColor(look::kLight);
            FillRect(BRect(inner.left + fill, inner.top, inner.right, inner.bottom));
        }
    }
    SetHighColor(text);
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    if (width)
        *width = Bounds().Width();
    // This is the bar's bottom edge as BarFrame computes it, so at this height the bar fits
    // without moving up over the text.
    if (height)
        *height = std::ceil(fh.ascent + fh.descent) + 3 + fBarHeight - 1;
}

void BStatusBar::SetFont(const BFont* font, uint32 mask)
{
    // A new font changes what the view draws.
    BView::SetFont(font, mask);
    Invalidate();
}
