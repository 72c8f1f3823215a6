// TMenu<T>: a BMenu whose Show also fires Shown on a form of class T.
// No view hook is overridden, so its view-event slots never fire.
#pragma once

#include "ViewEventSource.h"

#include <Menu.h>

template <class T> class TMenu : public BMenu, public TViewEventSource<T> {
public:
    TMenu(const char* name, menu_layout layout, T* form) : BMenu(name, layout), TViewEventSource<T>(form) {}

    void Show() override
    {
        BMenu::Show();
        this->Fire(OnShown);
    }

    void (T::*OnShown)() = nullptr;
};
