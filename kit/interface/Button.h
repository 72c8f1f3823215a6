// BButton: a bevelled push button. A click fires on release inside the
// button: pressing shows the button inverted, moving out while the mouse
// button is held raises it again, and releasing outside fires nothing. The
// default button of a window draws a heavier frame and takes Enter.
#pragma once

#include <Control.h>

class BButton : public BControl {
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void GetPreferredSize(float* width, float* height) override;

    virtual void MakeDefault(bool flag);
    bool IsDefault() const { return fDefault; }
    status_t Invoke(BMessage* message = nullptr) override;

    // The bevelled face, inside the default frame when there is one.
    BRect ButtonFrame() const;

private:
    bool fDefault = false;
};
