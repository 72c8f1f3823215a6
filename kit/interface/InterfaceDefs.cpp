/*
 * Supplies the kit's colours and the state of the modifier keys. ui_color answers from a fixed
 * table and gives the panel grey for a value outside it, tint_color computes shades from a base
 * colour, and modifiers asks the application's display object, answering 0 while there is none.
 */
#include <Application.h>
#include <InterfaceDefs.h>

#include "DisplayServer.h"

#include <algorithm>

rgb_color ui_color(color_which which)
{
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
    case B_MENU_BACKGROUND_COLOR:
    case B_CONTROL_BACKGROUND_COLOR: return B_PANEL_GREY;
    case B_KEYBOARD_NAVIGATION_COLOR:
    case B_NAVIGATION_BASE_COLOR: return B_FOCUS_BLUE;
    case B_WINDOW_TAB_COLOR: return rgb_color{255, 203, 0, 255};
    case B_DESKTOP_COLOR: return rgb_color{51, 102, 152, 255};
    case B_MENU_SELECTION_BACKGROUND_COLOR: return rgb_color{152, 152, 152, 255};
    case B_DOCUMENT_BACKGROUND_COLOR:
    case B_SHINE_COLOR: return B_WHITE_COLOR;
    case B_CONTROL_HIGHLIGHT_COLOR: return rgb_color{102, 152, 203, 255};
    case B_CONTROL_BORDER_COLOR: return rgb_color{96, 96, 96, 255};
    case B_MENU_ITEM_TEXT_COLOR:
    case B_MENU_SELECTED_ITEM_TEXT_COLOR:
    case B_PANEL_TEXT_COLOR:
    case B_DOCUMENT_TEXT_COLOR:
    case B_CONTROL_TEXT_COLOR:
    case B_SHADOW_COLOR: return B_BLACK_COLOR;
    }
    return B_PANEL_GREY;
}

rgb_color tint_color(rgb_color c, float tint)
{
    auto channel = [tint](uint8 v) -> uint8 {
        float r;
        // Tint 1 leaves the colour alone, 0 gives white and 2 black. A channel of 200 becomes 228
        // at 0.5 (255 - 55 * 0.5 = 227.5, rounded) and 100 at 1.5.
        if (tint < 1.0f) // lighten towards white
            r = 255.0f - (255.0f - v) * tint;
        else // darken towards black
            r = v * (2.0f - tint);
        return uint8(std::clamp(r + 0.5f, 0.0f, 255.0f));
    };
    return rgb_color{channel(c.red), channel(c.green), channel(c.blue), c.alpha};
}

uint32 modifiers()
{
    if (be_app != nullptr && be_app->_Display() != nullptr)
        return be_app->_Display()->Modifiers();
    return 0;
}
