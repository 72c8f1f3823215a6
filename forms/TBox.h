// TBox<T>: a BBox that reports its view events to a form of class T.
#pragma once

#include "ViewHooks.h"

#include <Box.h>

template <class T> class TBox : public BBox, public TViewEventSource<T> {
public:
    TBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border, T* form)
        : BBox(frame, name, resizingMode, flags, border), TViewEventSource<T>(form)
    {}

    FORMS_VIEW_HOOKS(BBox)

    void Draw(BRect updateRect) override
    {
        BBox::Draw(updateRect);
        this->DoDraw(updateRect);
    }
};
