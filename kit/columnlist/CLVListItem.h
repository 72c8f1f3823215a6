// CLVListItem: a row of a ColumnListView. The list draws the row's background
// and asks the row to draw each visible column in turn (DrawItemColumn), clipped
// to that column. Rows keep their outline level and whether they have sub-rows;
// the list shows every row flat.
#pragma once

#include <ListItem.h>

#include <string>

class ColumnListView;

class CLVListItem : public BListItem {
public:
    CLVListItem(uint32 level = 0, bool superitem = false, bool expanded = false, float minHeight = 0.0f);
    ~CLVListItem() override;

    bool IsSuperItem() const { return fSuperItem; }
    void SetSuperItem(bool superitem) { fSuperItem = superitem; }
    float MinHeight() const { return fMinHeight; }

    // Draws one cell. `cellRect` is the column's part of the row in the
    // list's coordinates; drawing is clipped to it. `column` is the column's
    // index in the list.
    virtual void DrawItemColumn(BView* owner, BRect cellRect, int32 column, bool complete) = 0;

    // Draws the row: background (selected or not), then every column that
    // meets the area being drawn.
    void DrawItem(BView* owner, BRect frame, bool complete = false) override;

    // The width a column must have to show this row's cell whole, as drawn on `owner`; 0 when the row
    // cannot tell (a column fitted to its content then ignores the row).
    virtual float ColumnContentWidth(BView* owner, int32 column);
    // The cell's whole text when the cell shows less of it (cut to the column), else "" (its tooltip).
    virtual std::string ColumnCutText(BView* owner, int32 column);

    // Sizes the row: one line of the list's font, at least MinHeight.
    void Update(BView* owner, const BFont* font) override;

    // True for CLVEasyItem rows, whose texts the list's own sort reads directly.
    bool IsTextRow() const { return fTextRow; }

protected:
    void SetTextRow() { fTextRow = true; }

private:
    float fMinHeight;
    bool fSuperItem;
    bool fTextRow = false;
};
