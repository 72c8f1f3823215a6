// BCheckBox: a sunken box with a mark and a label to its right. A click
// (released inside) or space toggles Value between 0 and 1 and then invokes,
// so the message and any hook see the new value.
#pragma once

#include <Control.h>

class BCheckBox : public BControl {
public:
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BCheckBox() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void GetPreferredSize(float* width, float* height) override;

    status_t Invoke(BMessage* message = nullptr) override;

    // The sunken box, frame included, in the view's coordinates.
    BRect BoxFrame() const;

private:
    bool fPressed = false;
};
