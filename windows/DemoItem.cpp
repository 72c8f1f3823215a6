/*
 * Fills columns 0 and 1 of a list row with the two texts when it is built.
 */
#include "DemoItem.h"

DemoItem::DemoItem(uint32 level, bool superitem, bool expanded, const char* text0, const char* text1)
    : CLVEasyItem(level, superitem, expanded, 20.0f)
{
    SetColumnContent(0, text0, true, false);
    SetColumnContent(1, text1, true, false);
}

DemoItem::~DemoItem() = default;
