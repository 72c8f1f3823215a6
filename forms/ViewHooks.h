// The hooks shared by every view wrapper: each runs the platform class's own
// implementation first, with the same arguments, then fires the event of the
// same name. Value arguments are passed on as the hook received them, so a
// platform implementation that changes its copy cannot change what the
// handler sees. Draw is not here: each wrapper has its own focus rule.
#pragma once

#include "ViewEventSource.h"

#include <Font.h>

// Expands, inside a class derived from Base and TViewEventSource<T>, to overrides that route
// attachment, input, frame, scroll and font calls through Base and then a Do method. The Do
// methods are virtual, so a subclass can step in before Fire tests the slot. They need this->
// because their class depends on T and plain names would not be found. A mouse press on a TBox<T>
// runs BBox::MouseDown, DoMouseDown, then the form member in OnMouseDown. Calls made while Base is
// being constructed do not reach these overrides, and declaring SetFont hides Base's other
// overloads of it.
#define FORMS_VIEW_HOOKS(Base)                                                      \
    void AttachedToWindow() override                                                \
    {                                                                               \
        Base::AttachedToWindow();                                                   \
        this->DoAttachedToWindow();                                                 \
    }                                                                               \
    void AllAttached() override                                                     \
    {                                                                               \
        Base::AllAttached();                                                        \
        this->DoAllAttached();                                                      \
    }                                                                               \
    void DetachedFromWindow() override                                              \
    {                                                                               \
        Base::DetachedFromWindow();                                                 \
        this->DoDetachedFromWindow();                                               \
    }                                                                               \
    void AllDetached() override                                                     \
    {                                                                               \
        Base::AllDetached();                                                        \
        this->DoAllDetached();                                                      \
    }                                                                               \
    void MouseDown(BPoint where) override                                           \
    {                                                                               \
        Base::MouseDown(where);                                                     \
        this->DoMouseDown(where);                                                   \
    }                                                                               \
    void MouseUp(BPoint where) override                                             \
    {                                                                               \
        Base::MouseUp(where);                                                       \
        this->DoMouseUp(where);                                                     \
    }                                                                               \
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override \
    {                                                                               \
        Base::MouseMoved(where, transit, dragged);                                  \
        this->DoMouseMoved(where, transit, dragged);                                \
    }                                                                               \
    void WindowActivated(bool active) override                                      \
    {                                                                               \
        Base::WindowActivated(active);                                              \
        this->DoWindowActivated(active);                                            \
    }                                                                               \
    void KeyDown(const char* bytes, int32 numBytes) override                        \
    {                                                                               \
        Base::KeyDown(bytes, numBytes);                                             \
        this->DoKeyDown(bytes, numBytes);                                           \
    }                                                                               \
    void KeyUp(const char* bytes, int32 numBytes) override                          \
    {                                                                               \
        Base::KeyUp(bytes, numBytes);                                               \
        this->DoKeyUp(bytes, numBytes);                                             \
    }                                                                               \
    void Pulse() override                                                           \
    {                                                                               \
        Base::Pulse();                                                              \
        this->DoPulse();                                                            \
    }                                                                               \
    void FrameMoved(BPoint newPosition) override                                    \
    {                                                                               \
        Base::FrameMoved(newPosition);                                              \
        this->DoFrameMoved(newPosition);                                            \
    }                                                                               \
    void FrameResized(float newWidth, float newHeight) override                     \
    {                                                                               \
        Base::FrameResized(newWidth, newHeight);                                    \
        this->DoFrameResized(newWidth, newHeight);                                  \
    }                                                                               \
    void TargetedByScrollView(BScrollView* scrollView) override                     \
    {                                                                               \
        Base::TargetedByScrollView(scrollView);                                     \
        this->DoTargetedByScrollView(scrollView);                                   \
    }                                                                               \
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override              \
    {                                                                               \
        Base::SetFont(font, mask);                                                  \
        this->DoSetFont(font, mask);                                                \
    }
