#include "MainItems.h"

MainItems::MainItems(uint32 level, bool superitem, bool expanded, const char* sid, const char* description,
                     const char* type, const char* source, const char* sourcePort, const char* destination,
                     const char* destinationPort, const char* timestamp)
    : CLVEasyItem(level, superitem, expanded, 20.0f)
{
    // Array order is column order: sid goes to column 0, timestamp to column 7.
    const char* texts[] = {sid, description, type, source, sourcePort, destination, destinationPort, timestamp};
    for (int column = 0; column < 8; ++column)
        SetColumnContent(column, texts[column], true, false);
}

MainItems::MainItems(const char* const (&values)[alerts::kAlertRowFields]) : CLVEasyItem(0, false, false, 20.0f)
{
    alerts::AlertRowTexts row;
    alerts::readAlertRow(values, &row);
    for (size_t column = 0; column < alerts::kAlertListColumnCount; ++column)
        SetColumnContent(int32(column), row.texts[column], true, false);
    key = row.key;
}

MainItems::~MainItems() = default;
