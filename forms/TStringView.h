// TStringView<T>: a BStringView that reports its view events to a form of class T.
#pragma once

#include "ViewHooks.h"

#include <StringView.h>

template <class T> class TStringView : public BStringView, public TViewEventSource<T> {
public:
    TStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags, T* form)
        : BStringView(frame, name, text, resizingMode, flags), TViewEventSource<T>(form)
    {}

    FORMS_VIEW_HOOKS(BStringView)

    void Draw(BRect updateRect) override
    {
        BStringView::Draw(updateRect);
        this->DoDraw(updateRect);
    }
};
