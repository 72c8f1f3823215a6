/*
 * Draws a two-tone groove across its menu's width and asks for height but no width, so it never
 * widens the menu.
 */
#include "SeparatorItem.h"

#include "controls/Look.h"

#include <Menu.h>

#include <cmath>

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
    fSeparator = true;
    fEnabled = false;
}

BSeparatorItem::~BSeparatorItem() = default;

void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 3;
}

void BSeparatorItem::Draw()
{
    BMenu* menu = Menu();
    if (!menu)
        return;
    BRect f = Frame();
    // A frame from 10 to 13 gives floor(11.5) = 11, so the dark line is at 11 and the light one at
    // 12.
    float y = std::floor((f.top + f.bottom) / 2);
    rgb_color high = menu->HighColor();
    menu->SetHighColor(look::kShadow);
    menu->StrokeLine(BPoint(f.left + 1, y), BPoint(f.right - 1, y));
    menu->SetHighColor(look::kLight);
    menu->StrokeLine(BPoint(f.left + 1, y + 1), BPoint(f.right - 1, y + 1));
    menu->SetHighColor(high);
}
