// TButton<T>: a BButton that reports its events to a form of class T.
// Invoked fires after the platform's Invoke, so a click runs the button's own
// handling and then the form's handler once.
#pragma once

#include "ViewHooks.h"

#include <Button.h>

template <class T> class TButton : public BButton, public TViewEventSource<T> {
public:
    TButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags,
            T* form)
        : BButton(frame, name, label, message, resizingMode, flags), TViewEventSource<T>(form)
    {}

    FORMS_VIEW_HOOKS(BButton)

    void Draw(BRect updateRect) override
    {
        // Focus events only when this redraw is for a change of focus.
        if (IsFocusChanging())
            this->Fire(IsFocus() ? this->OnGotFocus : this->OnLostFocus);
        BButton::Draw(updateRect);
        this->DoDraw(updateRect);
    }

    status_t Invoke(BMessage* message = nullptr) override
    {
        status_t result = BButton::Invoke(message);
        // The handler may close the window: nothing of this object is used after it.
        this->Fire(OnInvoked);
        return result;
    }

    virtual void SetDefault(bool flag) { MakeDefault(flag); }
    virtual bool Default() const { return IsDefault(); }

    void (T::*OnInvoked)() = nullptr;
};
