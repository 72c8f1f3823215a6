/*
 * Copies a found row's keys and texts into a list item, text n going to column n.
 */
#include "FindItem.h"

#include "FindQuery.h"

FindItem::FindItem(const alerts::FindRow& row) : CLVEasyItem(0, false, false, 20.0f), sid(row.sid), cid(row.cid)
{
    for (int column = 0; column < int(row.texts.size()); ++column)
        SetColumnContent(column, row.texts[size_t(column)].c_str(), true, false);
}

FindItem::~FindItem() = default;
