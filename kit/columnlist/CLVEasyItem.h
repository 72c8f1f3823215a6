// CLVEasyItem: a text row of a ColumnListView. Each cell holds a text the row
// copies (the caller's buffer may be reused at once), drawn left or right
// aligned and, when asked, cut with an ellipsis to the column width.
//
// A row's texts lie together in one block, and rows and their blocks are
// carved from shared chunks (RowArena) in the order they are made: a million
// rows cost little more than their texts, and deleting them frees chunks, not
// rows.
#pragma once

#include <CLVListItem.h>

#include <cstddef>
#include <string>
#include <string_view>

class ColumnListView;

namespace clv_detail {
struct TextBlock;
}

class CLVEasyItem : public CLVListItem {
public:
    CLVEasyItem(uint32 level = 0, bool superitem = false, bool expanded = false, float minHeight = 0.0f);
    ~CLVEasyItem() override;

    CLVEasyItem(const CLVEasyItem&) = delete;
    CLVEasyItem& operator=(const CLVEasyItem&) = delete;

    // Rows (of this class and of classes derived from it) come from the row
    // arena; `delete` passes the row's own size back.
    static void* operator new(size_t size);
    static void operator delete(void* row, size_t size);

    // Sets the text of a cell, replacing what it held. A null or empty text
    // leaves the cell empty. Columns may be set in any order; setting them from
    // 0 upwards is the fast path.
    void SetColumnContent(int32 column, const char* text, bool truncate = true, bool rightJustify = false);

    // The cell's text, "" for an empty or never-set cell. Valid until the cell is set again.
    const char* GetColumnContentText(int32 column) const;
    std::string_view ColumnText(int32 column) const;
    bool ColumnTruncates(int32 column) const;
    bool ColumnRightJustified(int32 column) const;
    // Number of cells set so far (the highest column set, plus one).
    int32 CountColumnContents() const;

    // The cell's text as `list` draws it: cut with an ellipsis to the column's
    // truncation width when the cell truncates, else whole (and clipped).
    std::string_view ShownText(ColumnListView* list, int32 column);

    void DrawItemColumn(BView* owner, BRect cellRect, int32 column, bool complete) override;
    float ColumnContentWidth(BView* owner, int32 column) override;
    std::string ColumnCutText(BView* owner, int32 column) override;
    void Update(BView* owner, const BFont* font) override;

    // The list's sort function for text rows: compares the two rows' texts in
    // column `sortKey` in natural order (see CompareTexts).
    static int CompareItems(const CLVListItem* item1, const CLVListItem* item2, int32 sortKey);

    // Natural text order: runs of digits compare by their numeric value (7 <
    // 12 < 100, 10.0.0.2 < 10.0.0.10), a digit run that is the fraction of a
    // number such as seconds ("03:04:05.25") compares as a decimal fraction,
    // everything else compares case-insensitively byte by byte. Two empty
    // texts are equal; an empty text comes before any other.
    static int CompareTexts(std::string_view a, std::string_view b);

    // Appends to `key` a byte string whose plain byte order (memcmp, shorter
    // first on a tie) is exactly the order of CompareTexts, so that long lists
    // sort by cheap byte comparisons.
    static void AppendSortKey(std::string_view text, std::string* key);
    // The same key written at `out`, which has room for SortKeyBound(text.size())
    // bytes; returns the end of what was written.
    static char* WriteSortKey(std::string_view text, char* out);
    static constexpr size_t SortKeyBound(size_t textLength) { return 3 * textLength; }

    // Counts every change of any row's texts, so that a list can tell whether
    // what it learnt of its rows' texts still holds.
    static uint64 TextGeneration();

private:
    void Rebuild(int32 column, std::string_view text, uint8 cellFlags);
    void Shrink();

    clv_detail::TextBlock* fBlock = nullptr;
};
