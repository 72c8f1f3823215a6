// TStatusBar<T>: a BStatusBar that reports its events to a form of class T.
// A status bar is no control, so it has no focus-change test: every redraw
// fires GotFocus or LostFocus. Reset fires after the platform's Reset.
#pragma once

#include "ViewHooks.h"

#include <StatusBar.h>

template <class T> class TStatusBar : public BStatusBar, public TViewEventSource<T> {
public:
    TStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel, T* form)
        : BStatusBar(frame, name, label, trailingLabel), TViewEventSource<T>(form)
    {}

    FORMS_VIEW_HOOKS(BStatusBar)

    void Draw(BRect updateRect) override
    {
        this->Fire(IsFocus() ? this->OnGotFocus : this->OnLostFocus);
        BStatusBar::Draw(updateRect);
        this->DoDraw(updateRect);
    }

    void Reset(const char* label = nullptr, const char* trailingLabel = nullptr) override
    {
        BStatusBar::Reset(label, trailingLabel);
        this->Fire(OnReset);
    }

    void (T::*OnReset)() = nullptr;
};
