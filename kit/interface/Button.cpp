/*
 * Draws a push button and turns mouse and keyboard input into one Invoke per click. MouseDown
 * starts tracking and sets the value on; MouseMoved and MouseUp act just while tracking lasts, so
 * the control's value doubles as the pressed look that Draw reads. fDefault is passed on to the
 * window from MakeDefault, AttachedToWindow and DetachedFromWindow, and it also widens the frame
 * by three pixels a side in drawing and sizing.
 */
#include "Button.h"

#include "controls/Look.h"

#include <Window.h>

#include <cmath>

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW)
{}

BButton::~BButton() = default;

void BButton::AttachedToWindow()
{
    BControl::AttachedToWindow();
    // MakeDefault may have run before there was a window and then just stored the flag, so the
    // button registers itself here.
    if (fDefault && Window())
        Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
    // fDefault stays set, so attaching again registers the button again; the window's pointer is
    // cleared only if it still names this button.
    if (fDefault && Window() && Window()->DefaultButton() == this)
        Window()->SetDefaultButton(nullptr);
    BControl::DetachedFromWindow();
}

void BButton::MakeDefault(bool flag)
{
    if (flag == fDefault)
        return;
    fDefault = flag;
    if (BWindow* window = Window()) {
        if (flag)
            window->SetDefaultButton(this);
        else if (window->DefaultButton() == this)
            window->SetDefaultButton(nullptr);
    }
    Invalidate();
}

BRect BButton::ButtonFrame() const
{
    BRect r = Bounds();
    if (fDefault)
        r.InsetBy(3, 3);
    return r;
}

void BButton::Draw(BRect)
{
    BRect r = Bounds();
    bool pressed = Value() != B_CONTROL_OFF;
    if (fDefault) {
        // A sunken groove with a dark ring: the heavier frame of the default button.
        look::Edges(this, r, look::kShadow, look::kLight);
        r.InsetBy(1, 1);
        look::Edges(this, r, look::kFrame, look::kFrame);
        r.InsetBy(1, 1);
        look::Edges(this, r, look::kFrame, look::kFrame);
        r.InsetBy(1, 1);
    }
    rgb_color high = HighColor();
    // Outer dark frame with its corners left open, as a slightly rounded edge.
    SetHighColor(IsEnabled() ? look::kFrame : look::kShadow);
    StrokeLine(BPoint(r.left + 1, r.top), BPoint(r.right - 1, r.top));
    StrokeLine(BPoint(r.left + 1, r.bottom), BPoint(r.right - 1, r.bottom));
    StrokeLine(BPoint(r.left, r.top + 1), BPoint(r.left, r.bottom - 1));
    StrokeLine(BPoint(r.right, r.top + 1), BPoint(r.right, r.bottom - 1));
    BRect face = r.InsetByCopy(1, 1);
    SetHighColor(pressed ? tint_color(look::kPanel, B_DARKEN_2_TINT) : look::kPanel);
    FillRect(face.InsetByCopy(2, 2));
    look::Bevel(this, face, pressed);

    font_height fh;
    GetFontHeight(&fh);
    const char* label = Label();
    float width = StringWidth(label);
    float x = std::floor(face.left + (face.Width() + 1 - width) / 2);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    // A BRect's Height is last minus first, hence the + 1: a face 22 pixels high with 15-pixel
    // text leaves 7, so the text starts 3 rows down and the baseline lies the rounded-up ascent
    // below that.
    float y = std::floor(face.top + (face.Height() + 1 - textHeight) / 2) + std::ceil(fh.ascent);
    SetHighColor(IsEnabled() ? high : look::kDisabledText);
    DrawString(label, BPoint(x, y));
    if (IsFocus() && Window() && Window()->IsActive()) {
        SetHighColor(look::kFocus);
        StrokeLine(BPoint(x, y + 2), BPoint(x + width, y + 2));
    }
    SetHighColor(high);
    _FocusDrawn();
}

void BButton::MouseDown(BPoint)
{
    if (!IsEnabled())
        return;
    SetTracking(true);
    SetValue(B_CONTROL_ON);
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!IsTracking())
        return;
    SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
    if (!IsTracking())
        return;
    SetTracking(false);
    bool inside = Bounds().Contains(where);
    // The value goes off before Invoke, so code called from Invoke finds the button raised.
    SetValue(B_CONTROL_OFF);
    if (inside)
        Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
    // Handled here because BControl::KeyDown would toggle the value and leave the button drawn
    // pressed; when disabled the key is swallowed.
    if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
        if (IsEnabled())
            Invoke();
        return;
    }
    BControl::KeyDown(bytes, numBytes);
}

status_t BButton::Invoke(BMessage* message) { return BControl::Invoke(message); }

void BButton::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    float extra = fDefault ? 6 : 0;
    if (width)
        *width = std::max(75.0f, std::ceil(StringWidth(Label())) + 20) + extra;
    if (height)
        *height = std::ceil(fh.ascent + fh.descent) + 12 + extra;
}
