/*
 * Holds a column's title and width and reports changes to the parent list, if there is one. A new
 * title passes null to ColumnResized, a new width passes the column itself; an unchanged width
 * after clamping reports nothing.
 */
#include "CLVColumn.h"

#include "ColumnListView.h"

#include <algorithm>

CLVColumn::CLVColumn(const char* label, float width, uint32 flags, float minWidth)
    : fLabel(label != nullptr ? label : ""),
      fWidth(std::max(width, minWidth)),
      fMinWidth(std::max(minWidth, 0.0f)),
      fInitialWidth(fWidth),
      fFlags(flags)
{}

CLVColumn::~CLVColumn() = default;

void CLVColumn::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    if (fParent != nullptr)
        fParent->ColumnResized(nullptr);
}

void CLVColumn::SetWidth(float width)
{
    width = std::max(width, fMinWidth);
    if (width == fWidth)
        return;
    fWidth = width;
    if (fParent != nullptr)
        fParent->ColumnResized(this);
}

float CLVColumn::TruncationWidth() const { return (fFlags & CLV_TELL_ITEMS_WIDTH) != 0 ? fWidth : fInitialWidth; }
