// CLVHeaderView: the column header of a ColumnListView. It draws each
// column's title (cut with an ellipsis with CLV_HEADER_TRUNCATE, else clipped),
// marks the sort column with a triangle, sorts on a click (press and release on
// the same sortable column) and resizes a column when its right edge is
// dragged. It scrolls sideways with the list, so its coordinates are the list's.
#pragma once

#include <View.h>

#include <string>

class ColumnListView;

class CLVHeaderView : public BView {
public:
    CLVHeaderView(BRect frame, ColumnListView* list, const BFont* labelFont);
    ~CLVHeaderView() override;

    // The column whose right edge is within reach of x (list coordinates), -1 for none.
    int32 ResizeEdgeAt(float x) const;
    // The column under x, -1 for none.
    int32 ColumnAt(float x) const;
    // The title as drawn: cut to the room left in the column with
    // CLV_HEADER_TRUNCATE, else whole (and clipped by the column's edge).
    std::string DisplayedTitle(int32 column) const;
    // The column width that shows the whole title (and the sort mark when it is the sort column).
    float TitleFitWidth(int32 column) const;

    void Draw(BRect updateRect) override;
    // A title cut to its column shows whole as the tooltip.
    bool GetToolTipAt(BPoint where, std::string* text) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void MessageReceived(BMessage* message) override;

private:
    ColumnListView* fList;
    int32 fResizing = -1; // column being resized
    float fResizeStartX = 0;
    float fResizeStartWidth = 0;
    int32 fPressed = -1; // column pressed for a sort click
    bool fPressedInside = false;
};
