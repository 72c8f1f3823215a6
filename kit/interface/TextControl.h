// BTextControl: a label and a one-line text field. The field is an inner
// BTextView (TextView()) that holds the typing focus: keys typed into the
// field go to it, so the control's own KeyDown sees only keys delivered to
// the control view itself. The control is invoked when Enter is pressed in
// the field, and when the field loses the focus with a text different from
// the one it had when it got the focus. The divider is the x where the field
// begins; the label is drawn left of it.
#pragma once

#include <Control.h>
#include <TextView.h>

#include <memory>
#include <string>

class BTextControl : public BControl {
public:
    BTextControl(BRect frame, const char* name, const char* label, const char* initialText, BMessage* message,
                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MakeFocus(bool focus = true) override;
    void FrameResized(float width, float height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void SetEnabled(bool enabled) override;
    void SetViewColor(rgb_color color) override;
    using BControl::SetViewColor;
    void GetPreferredSize(float* width, float* height) override;

    virtual void SetText(const char* text);
    const char* Text() const;
    int32 TextLength() const;
    BTextView* TextView() const;

    // Sent (when set) each time the user changes the text.
    virtual void SetModificationMessage(BMessage* message);
    BMessage* ModificationMessage() const { return fModificationMessage.get(); }

    virtual void SetAlignment(alignment label, alignment text);
    void GetAlignment(alignment* label, alignment* text) const;
    virtual void SetDivider(float xCoordinate);
    float Divider() const { return fDivider; }

    status_t Invoke(BMessage* message = nullptr) override;

    // The sunken frame around the field, in the control's coordinates.
    BRect FieldFrame() const;

private:
    class Input;
    friend class Input;

    void _Layout();
    void _InputFocusChanged(bool focused);
    void _InputModified();

    Input* fInput;
    float fDivider;
    alignment fLabelAlign = B_ALIGN_LEFT;
    std::string fPreviousText;
    std::unique_ptr<BMessage> fModificationMessage;
};
