/*
 * Sizes a row and paints it cell by cell. Update sets the height from the list's line height or,
 * under another owner, from the font. DrawItem fills the background, then passes each column in
 * view to the subclass's DrawItemColumn.
 */
#include "CLVListItem.h"

#include "CLVColumn.h"
#include "ColumnListView.h"

#include <Font.h>
#include <Region.h>
#include <View.h>

#include <algorithm>
#include <cmath>

CLVListItem::CLVListItem(uint32 level, bool superitem, bool expanded, float minHeight)
    : BListItem(level, expanded), fMinHeight(minHeight), fSuperItem(superitem)
{
    SetHeight(std::max(minHeight, 1.0f));
}

CLVListItem::~CLVListItem() = default;

void CLVListItem::Update(BView* owner, const BFont* font)
{
    // Rows of a column list share the list's cached line height, so adding a
    // million rows does not measure the font a million times.
    float line;
    if (auto* list = dynamic_cast<ColumnListView*>(owner))
        line = list->LineHeight();
    else {
        font_height fh;
        font->GetHeight(&fh);
        // Same formula as ColumnListView::UpdateLineHeight, so a row is equally tall under either
        // owner: 10.2 + 2.9 + 0.5 rounds up to 14, plus 2 is 16.
        line = ceilf(fh.ascent + fh.descent + fh.leading) + 2;
    }
    SetHeight(std::max(fMinHeight, line));
}

void CLVListItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    auto* list = dynamic_cast<ColumnListView*>(owner);
    const rgb_color background = IsSelected() ? ColumnListView::SelectedRowColor() : owner->ViewColor();
    // An unselected row drawn without `complete` is not filled and relies on the background
    // already there.
    if (complete || IsSelected()) {
        owner->SetHighColor(background);
        owner->FillRect(frame);
    }
    // Without a column list there are no columns to lay out, so only the background is drawn.
    if (list == nullptr)
        return;
    owner->SetLowColor(background);
    const rgb_color text = IsEnabled() ? B_BLACK_COLOR : tint_color(B_WHITE_COLOR, B_DARKEN_3_TINT);
    BRect visible = owner->Bounds();
    for (int32 i = 0; i < list->CountColumns(); ++i) {
        const float left = list->ColumnLeft(i);
        BRect cell(left, frame.top, left + list->ColumnAt(i)->Width() - 1, frame.bottom);
        if (cell.right < visible.left || cell.left > visible.right)
            continue;
        // Undoes the cell's clip and any colours DrawItemColumn changes before the next column.
        owner->PushState();
        BRegion clip(cell);
        owner->ConstrainClippingRegion(&clip);
        owner->SetHighColor(text);
        DrawItemColumn(owner, cell, i, complete);
        owner->PopState();
    }
}

float CLVListItem::ColumnContentWidth(BView* /*owner*/, int32 /*column*/) { return 0; }

std::string CLVListItem::ColumnCutText(BView* /*owner*/, int32 /*column*/) { return std::string(); }
