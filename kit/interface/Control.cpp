#include "Control.h"

#include "controls/Look.h"

#include <Message.h>
#include <Window.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                   uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr), fLabel(label ? label : "")
{
    SetViewColor(B_PANEL_GREY);
    SetLowColor(B_PANEL_GREY);
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
    // Messages go to the window unless a target was chosen.
    if (!Target())
        SetTarget(Window());
    BView::AttachedToWindow();
}

void BControl::SetLabel(const char* label)
{
    std::string next = label ? label : "";
    if (next == fLabel)
        return;
    fLabel = std::move(next);
    Invalidate();
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (!enabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

void BControl::_FocusChanged()
{
    fFocusChanging = true;
    Invalidate();
}

void BControl::MakeFocus(bool focused)
{
    // The window calls MakeFocus(false) after it has moved the focus away, so
    // compare with what the control knew, not with IsFocus before the call.
    BView::MakeFocus(focused);
    if (fHadFocus != IsFocus()) {
        fHadFocus = IsFocus();
        _FocusChanged();
    }
}

void BControl::WindowActivated(bool active)
{
    // The focus mark shows only in the active window.
    if (IsFocus())
        Invalidate();
    BView::WindowActivated(active);
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
        SetValue(Value() ? B_CONTROL_OFF : B_CONTROL_ON);
        Invoke();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

status_t BControl::Invoke(BMessage* message)
{
    if (!message)
        message = Message();
    if (!message)
        return B_BAD_VALUE;
    BMessage copy(*message);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    return BInvoker::Invoke(&copy);
}

void BControl::SetFont(const BFont* font, uint32 mask)
{
    // A new font changes what the view draws.
    BView::SetFont(font, mask);
    Invalidate();
}
