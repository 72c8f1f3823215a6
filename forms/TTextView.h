// TTextView<T>: a BTextView that reports its view events to a form of class T.
#pragma once

#include "ViewHooks.h"

#include <TextView.h>

template <class T> class TTextView : public BTextView, public TViewEventSource<T> {
public:
    TTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags, T* form)
        : BTextView(frame, name, textRect, resizingMode, flags), TViewEventSource<T>(form)
    {}

    FORMS_VIEW_HOOKS(BTextView)

    void Draw(BRect updateRect) override
    {
        BTextView::Draw(updateRect);
        this->DoDraw(updateRect);
    }
};
