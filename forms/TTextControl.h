// TTextControl<T>: a BTextControl that reports its events to a form of class T.
// Changed fires after the platform's Invoke with the control's current text.
// Typed keys go to the inner text view, so KeyDown and KeyUp fire only for
// keys delivered to the control view itself.
#pragma once

#include "ViewHooks.h"

#include <TextControl.h>
#include <TextView.h>

template <class T> class TTextControl : public BTextControl, public TViewEventSource<T> {
public:
    TTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
                 uint32 resizingMode, uint32 flags, T* form)
        : BTextControl(frame, name, label, text, message, resizingMode, flags), TViewEventSource<T>(form)
    {}

    FORMS_VIEW_HOOKS(BTextControl)

    void Draw(BRect updateRect) override
    {
        // The inner text view holds the typing focus, so its focus is the one that counts.
        if (IsFocusChanging())
            this->Fire(TextView()->IsFocus() ? this->OnGotFocus : this->OnLostFocus);
        BTextControl::Draw(updateRect);
        this->DoDraw(updateRect);
    }

    status_t Invoke(BMessage* message = nullptr) override
    {
        status_t result = BTextControl::Invoke(message);
        this->Fire(OnChanged, Text());
        return result;
    }

    void (T::*OnChanged)(const char* text) = nullptr;
};
