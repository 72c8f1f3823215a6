// ColumnListView: a list view with columns: a header with titles that can be
// clicked to sort and dragged at their edges to resize, rows of cells
// (CLVListItem, usually CLVEasyItem), both scroll bars and a border, all in a
// CLVContainerView that the constructor creates and hands back. Add the
// container, not the list, to the parent view.
//
// Sized for very long lists: rows share one height so that positions and hit
// tests are arithmetic, only visible rows are drawn, and sorting reorders the
// row pointers (a permutation) without touching the rows themselves. With the
// kit's own CLVEasyItem::CompareItems, a column's distinct texts are ranked once
// (kept while the rows and their texts stay the same) and every sort by that
// column is a counting sort of the rows by rank.
//
// Rows are never deleted by the list: RemoveItem and MakeEmpty hand them back
// to whoever created them. Columns belong to the list.
#pragma once

#include <ListView.h>

#include <CLVColumn.h>

#include <memory>
#include <string>
#include <vector>

class CLVContainerView;
class CLVHeaderView;
class CLVListItem;

typedef int (*CLVCompareFuncPtr)(const CLVListItem* item1, const CLVListItem* item2, int32 sortKey);

class ColumnListView : public BListView {
public:
    // `frame` is the area of header and rows in the parent's coordinates; the
    // container grows outside it by the border and the scroll bars.
    // `resizingMode` is the container's; the list follows the container.
    ColumnListView(BRect frame, CLVContainerView** containerView, const char* name = nullptr,
                   uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                   uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE,
                   list_view_type type = B_SINGLE_SELECTION_LIST, bool hierarchical = false, bool horizontal = true,
                   bool vertical = true, bool scrollViewCorner = true, border_style border = B_NO_BORDER,
                   const BFont* labelFont = be_plain_font);
    ~ColumnListView() override;

    // Columns, left to right. AddColumn takes ownership; it fails (false) for a
    // null column or one already in a list.
    virtual bool AddColumn(CLVColumn* column);
    // Hands the column back to the caller; false when it is not in this list.
    virtual bool RemoveColumn(CLVColumn* column);
    int32 CountColumns() const { return int32(fColumns.size()); }
    CLVColumn* ColumnAt(int32 index) const;
    int32 IndexOfColumn(const CLVColumn* column) const;
    // Left edge of a column in the list's coordinates.
    float ColumnLeft(int32 index) const;
    // Width of all columns together.
    float DataWidth() const override;

    // The comparison used when the user sorts; null disables sorting.
    void SetSortFunction(CLVCompareFuncPtr compare);
    CLVCompareFuncPtr SortFunction() const { return fCompare; }
    // Makes `column` the sort key (-1: none) and sorts the rows, stably and in
    // the given direction. Selected rows stay selected.
    void SetSortKey(int32 column, bool descending = false);
    int32 SortKey() const { return fSortKey; }
    bool SortDescending() const { return fSortDescending; }
    // What a click on a sortable header does: first ascending, then reversed.
    void ToggleSortKey(int32 column);

    // The width that shows the column's title and the cells of the rows on screen whole (never below the
    // column's minimum); FitColumn gives the column that width (a double click on its header edge).
    float ColumnFitWidth(int32 column);
    void FitColumn(int32 column);

    // Called after a column's width changed (by the user or SetWidth).
    virtual void ColumnWidthChanged(int32 column, float newWidth);

    // Appends after the last row; the list is not sorted again (a click on a
    // header sorts). Rows must be CLVListItems.
    bool AddItem(BListItem* item) override;
    bool AddItem(BListItem* item, int32 index) override;
    bool AddList(const std::vector<BListItem*>& items, int32 index) override;
    bool RemoveItems(int32 index, int32 count) override;
    using BListView::RemoveItem;
    // Removes every row; the rows stay alive for their owner to release.
    void MakeEmpty() override;

    CLVContainerView* Container() const { return fContainer; }
    CLVHeaderView* HeaderView() const { return fHeader; }
    const BFont* LabelFont() const { return &fLabelFont; }

    // The text a cell shows: `text` cut with an ellipsis to `width`, cached
    // for the rows on screen. For row classes that draw their own texts.
    const std::string& TruncatedText(const CLVListItem* item, int32 column, std::string_view text, float width);

    // The selected rows' cells in the list's order, tab-separated, one line per
    // row (no newline after the last), each cell made safe and quoted as
    // kit::AppendField does for tab-separated text.
    std::string SelectionText() const;
    // Appends one row's cells as SelectionText writes them.
    void AppendRowText(std::string* out, int32 index) const;
    // Puts SelectionText on the clipboard and the primary selection (what
    // Ctrl-C does); nothing without a selection.
    void CopySelection();
    // One cell as a field of that text; empty for a row or column that is not there.
    std::string CellText(int32 index, int32 column) const;
    // Puts a text on the clipboard and the primary selection, as CopySelection does.
    static void CopyText(const std::string& text);
    // The column at x (the list's coordinates), -1 beside every column.
    int32 ColumnIndexAt(float x) const;

    // Height of one line of the list's font with a little air: the least a row is high.
    float LineHeight() const { return fLineHeight; }
    static rgb_color SelectedRowColor();

    // A cell whose text is cut (or clipped) by its column shows its whole text as the tooltip.
    bool GetToolTipAt(BPoint where, std::string* text) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void ScrollTo(BPoint where) override;
    using BView::ScrollTo;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void AttachedToWindow() override;

private:
    friend class CLVColumn;
    friend class CLVHeaderView;
    void ColumnResized(CLVColumn* column);
    void ColumnsChanged();
    void SortRows();
    void UpdateLineHeight();

    std::vector<CLVColumn*> fColumns;
    std::vector<float> fColumnLefts; // left edge of each column, then the total width
    float fLineHeight = 16;
    CLVContainerView* fContainer = nullptr;
    CLVHeaderView* fHeader = nullptr;
    BFont fLabelFont;
    CLVCompareFuncPtr fCompare = nullptr;
    int32 fSortKey = -1;
    bool fSortDescending = false;
    bool fHierarchical;

    struct TruncationCache;
    std::unique_ptr<TruncationCache> fTruncation;
    struct SortCache;
    std::unique_ptr<SortCache> fSortCache;
    bool SortByRanks();
};
