// TMenuItem<T>: a BMenuItem whose Invoke also fires Invoked on a form of class T.
// A menu item is no view: its view-event slots never fire.
#pragma once

#include "ViewEventSource.h"

#include <MenuItem.h>

template <class T> class TMenuItem : public BMenuItem, public TViewEventSource<T> {
public:
    TMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers, T* form)
        : BMenuItem(label, message, shortcut, modifiers), TViewEventSource<T>(form)
    {}

    status_t Invoke(BMessage* message = nullptr) override
    {
        status_t result = BMenuItem::Invoke(message);
        this->Fire(OnInvoked);
        return result;
    }

    void (T::*OnInvoked)() = nullptr;
};
