// BControl: the base of the views the user operates (buttons, check boxes,
// text controls). It holds a label, a value and an enabled state, and sends
// its message to its target when invoked. With no message, Invoke sends
// nothing and answers B_BAD_VALUE; subclasses and wrappers still react.
//
// Focus: when the control gains or loses the keyboard focus it redraws, and
// IsFocusChanging answers true during that redraw. A focused, enabled control
// takes space and Enter as a click. All hooks run on the window's thread with
// the window locked.
#pragma once

#include <Invoker.h>
#include <View.h>

#include <string>

enum : int32 { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

class BControl : public BView, public BInvoker {
public:
    BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags);
    ~BControl() override;

    void AttachedToWindow() override;
    void MakeFocus(bool focused = true) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void WindowActivated(bool active) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Sends a copy of message (or of the control's own message) with the
    // fields "when" (system_time) and "source" (this control) to the target.
    status_t Invoke(BMessage* message = nullptr) override;

protected:
    // True while the control redraws because the focus changed.
    bool IsFocusChanging() const { return fFocusChanging; }
    bool IsTracking() const { return fTracking; }
    void SetTracking(bool tracking) { fTracking = tracking; }
    // Changes the value without redrawing.
    void SetValueNoUpdate(int32 value) { fValue = value; }
    // Marks the next redraw as one for a focus change. Subclasses whose focus
    // lives in a child view call it when that child gains or loses focus.
    void _FocusChanged();
    // Subclasses call this at the end of Draw: the focus redraw is over.
    void _FocusDrawn() { fFocusChanging = false; }

private:
    std::string fLabel;
    int32 fValue = B_CONTROL_OFF;
    bool fEnabled = true;
    bool fTracking = false;
    bool fFocusChanging = false;
    bool fHadFocus = false;
};
