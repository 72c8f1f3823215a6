// TCheckBox<T>: a BCheckBox that reports its events to a form of class T.
// Checked fires after the platform's Invoke with the new state.
#pragma once

#include "ViewHooks.h"

#include <CheckBox.h>

template <class T> class TCheckBox : public BCheckBox, public TViewEventSource<T> {
public:
    TCheckBox(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags,
              T* form)
        : BCheckBox(frame, name, label, message, resizingMode, flags), TViewEventSource<T>(form)
    {}

    FORMS_VIEW_HOOKS(BCheckBox)

    void Draw(BRect updateRect) override
    {
        if (IsFocusChanging())
            this->Fire(IsFocus() ? this->OnGotFocus : this->OnLostFocus);
        BCheckBox::Draw(updateRect);
        this->DoDraw(updateRect);
    }

    status_t Invoke(BMessage* message = nullptr) override
    {
        status_t result = BCheckBox::Invoke(message);
        this->Fire(OnChecked, Value() != 0);
        return result;
    }

    void (T::*OnChecked)(bool checked) = nullptr;
};
