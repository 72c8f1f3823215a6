// TViewEventSource<T>: the handler slots of one control of a form of class T.
//
// A slot is a pointer to a member function of T (empty by default). Firing a
// slot calls that member on Form; a slot naming a virtual member runs the
// override of the form's actual class, since a pointer to a virtual member
// dispatches through the object's table. Empty slots are silent.
// Slots fire on the thread that runs the hook firing them: the window's
// thread for input, drawing and frame hooks; the caller's for SetFont,
// attachment and the wrappers' Reset and Show.
#pragma once

#include <SupportDefs.h>

#include <Rect.h>

class BFont;
class BMessage;
class BScrollView;

template <class T> class TViewEventSource {
public:
    explicit TViewEventSource(T* form) : Form(form) {}

    void (T::*OnAllAttached)() = nullptr;
    void (T::*OnAttachedToWindow)() = nullptr;
    void (T::*OnAllDetached)() = nullptr;
    void (T::*OnDetachedFromWindow)() = nullptr;
    void (T::*OnDraw)(BRect updateRect) = nullptr;
    void (T::*OnFrameMoved)(BPoint newPosition) = nullptr;
    void (T::*OnFrameResized)(float newWidth, float newHeight) = nullptr;
    void (T::*OnKeyDown)(const char* bytes, int32 numBytes) = nullptr;
    void (T::*OnKeyUp)(const char* bytes, int32 numBytes) = nullptr;
    void (T::*OnGotFocus)() = nullptr;
    void (T::*OnLostFocus)() = nullptr;
    void (T::*OnMouseDown)(BPoint where) = nullptr;
    void (T::*OnMouseUp)(BPoint where) = nullptr;
    void (T::*OnMouseMoved)(BPoint where, uint32 transit, const BMessage* dragged) = nullptr;
    void (T::*OnPulse)() = nullptr;
    void (T::*OnTargetedByScrollView)(BScrollView* scrollView) = nullptr;
    void (T::*OnWindowActivated)(bool active) = nullptr;
    void (T::*OnSetFont)(const BFont* font, uint32 mask) = nullptr;

    // The owning form; not owned.
    T* const Form;

    virtual void DoAllAttached() { Fire(OnAllAttached); }
    virtual void DoAttachedToWindow() { Fire(OnAttachedToWindow); }
    virtual void DoAllDetached() { Fire(OnAllDetached); }
    virtual void DoDetachedFromWindow() { Fire(OnDetachedFromWindow); }
    virtual void DoDraw(BRect updateRect) { Fire(OnDraw, updateRect); }
    virtual void DoFrameMoved(BPoint newPosition) { Fire(OnFrameMoved, newPosition); }
    virtual void DoFrameResized(float newWidth, float newHeight) { Fire(OnFrameResized, newWidth, newHeight); }
    virtual void DoKeyDown(const char* bytes, int32 numBytes) { Fire(OnKeyDown, bytes, numBytes); }
    virtual void DoKeyUp(const char* bytes, int32 numBytes) { Fire(OnKeyUp, bytes, numBytes); }
    virtual void DoMouseDown(BPoint where) { Fire(OnMouseDown, where); }
    virtual void DoMouseUp(BPoint where) { Fire(OnMouseUp, where); }
    virtual void DoMouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
    {
        Fire(OnMouseMoved, where, transit, dragged);
    }
    virtual void DoPulse() { Fire(OnPulse); }
    virtual void DoTargetedByScrollView(BScrollView* scrollView) { Fire(OnTargetedByScrollView, scrollView); }
    virtual void DoWindowActivated(bool active) { Fire(OnWindowActivated, active); }
    virtual void DoSetFont(const BFont* font, uint32 mask) { Fire(OnSetFont, font, mask); }

protected:
    // Never deleted through this type: a control goes through its platform class.
    ~TViewEventSource() = default;

    template <class... Params, class... Args> void Fire(void (T::*slot)(Params...), Args... args)
    {
        if (slot != nullptr && Form != nullptr)
            (Form->*slot)(args...);
    }
};
