/*
 * Draws a check box and handles clicks on the box or its label. While the mouse button is held,
 * fPressed just shades the box and the value stays as it was; MouseUp inside the view flips the
 * value and then invokes. Space and Enter take the path in BControl::KeyDown, which does the same
 * two steps.
 */
#include "CheckBox.h"

#include "controls/Look.h"

#include <Window.h>

#include <cmath>

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                     uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW)
{}

BCheckBox::~BCheckBox() = default;

BRect BCheckBox::BoxFrame() const
{
    BRect b = Bounds();
    float size = 12;
    // A view 18 pixels high leaves 6 around the 12-pixel box, so the box covers rows 3 to 14, both
    // ends included.
    float top = std::floor(b.top + (b.Height() + 1 - size) / 2);
    return BRect(b.left + 1, top, b.left + size, top + size - 1);
}

void BCheckBox::Draw(BRect)
{
    rgb_color high = HighColor();
    BRect box = BoxFrame();
    look::Sunken(this, box);
    BRect inner = box.InsetByCopy(2, 2);
    SetHighColor(fPressed ? look::kShadow : IsEnabled() ? look::kLight : look::kPanel);
    FillRect(inner);
    if (Value() != B_CONTROL_OFF) {
        // The mark: an X two pixels thick, inset one pixel from the box.
        SetHighColor(IsEnabled() ? rgb_color{27, 27, 27, 255} : look::kDisabledText);
        BRect m = inner.InsetByCopy(1, 1);
        StrokeLine(m.LeftTop(), m.RightBottom());
        StrokeLine(BPoint(m.left + 1, m.top), BPoint(m.right, m.bottom - 1));
        StrokeLine(m.LeftBottom(), m.RightTop());
        StrokeLine(BPoint(m.left + 1, m.bottom), BPoint(m.right, m.top + 1));
    }

    font_height fh;
    GetFontHeight(&fh);
    float x = box.right + 6;
    BRect b = Bounds();
    float textHeight = std::ceil(fh.ascent + fh.descent);
    float y = std::floor(b.top + (b.Height() + 1 - textHeight) / 2) + std::ceil(fh.ascent);
    SetHighColor(IsEnabled() ? high : look::kDisabledText);
    DrawString(Label(), BPoint(x, y));
    if (IsFocus() && Window() && Window()->IsActive()) {
        SetHighColor(look::kFocus);
        StrokeLine(BPoint(x, y + 2), BPoint(x + StringWidth(Label()), y + 2));
    }
    SetHighColor(high);
    _FocusDrawn();
}

void BCheckBox::MouseDown(BPoint)
{
    if (!IsEnabled())
        return;
    SetTracking(true);
    fPressed = true;
    Invalidate();
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!IsTracking())
        return;
    bool inside = Bounds().Contains(where);
    // Redraws just when the pointer crosses the view's edge, not on each move.
    if (inside != fPressed) {
        fPressed = inside;
        Invalidate();
    }
}

void BCheckBox::MouseUp(BPoint where)
{
    if (!IsTracking())
        return;
    SetTracking(false);
    fPressed = false;
    Invalidate();
    if (Bounds().Contains(where)) {
        // Any value other than 0 counts as on here, so 2 would go to 0, not to 1.
        SetValue(Value() ? B_CONTROL_OFF : B_CONTROL_ON);
        Invoke();
    }
}

status_t BCheckBox::Invoke(BMessage* message) { return BControl::Invoke(message); }

void BCheckBox::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    // The label starts 18 pixels in (12 for the box's right edge plus 6), which leaves 2 spare at
    // the right.
    if (width)
        *width = std::ceil(StringWidth(Label())) + 20;
    if (height)
        *height = std::max(14.0f, std::ceil(fh.ascent + fh.descent) + 2);
}
