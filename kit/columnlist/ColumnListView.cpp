#include "ColumnListView.h"

#include "CLVContainerView.h"
#include "CLVEasyItem.h"
#include "CLVHeaderView.h"
#include "CLVListItem.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

// Truncated texts of the cells drawn lately. Keyed by row and column and
// checked against the source text and width, so a row that changed its text,
// or a new row at a freed row's address, never shows a stale text.
struct ColumnListView::TruncationCache {
    struct Key {
        const void* item;
        int32 column;
        bool operator==(const Key& other) const { return item == other.item && column == other.column; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.item) ^ (size_t(key.column) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Entry {
        std::string source;
        float width = -1;
        std::string shown;
    };
    // A few screens' worth; beyond that the cache starts afresh.
    static constexpr size_t kLimit = 4096;
    std::unordered_map<Key, Entry, KeyHash> entries;
};

ColumnListView::ColumnListView(BRect frame, CLVContainerView** containerView, const char* name,
                               uint32 resizingMode, uint32 flags, list_view_type type, bool hierarchical,
                               bool horizontal, bool vertical, bool scrollViewCorner, border_style border,
                               const BFont* labelFont)
    : BListView(frame, name, type, B_FOLLOW_ALL, flags),
      fLabelFont(labelFont),
      fHierarchical(hierarchical),
      fTruncation(std::make_unique<TruncationCache>())
{
    UpdateLineHeight();
    const float headerHeight = CLVContainerView::HeaderHeight(&fLabelFont);
    fHeader = new CLVHeaderView(BRect(0, 0, frame.Width(), headerHeight - 1), this, &fLabelFont);
    fContainer = new CLVContainerView(this, fHeader, frame, resizingMode, horizontal, vertical, scrollViewCorner,
                                      border);
    if (containerView != nullptr)
        *containerView = fContainer;
}

ColumnListView::~ColumnListView()
{
    for (CLVColumn* column : fColumns) {
        column->fParent = nullptr;
        delete column;
    }
}

rgb_color ColumnListView::SelectedRowColor()
{
    return tint_color(B_WHITE_COLOR, B_HIGHLIGHT_BACKGROUND_TINT);
}

void ColumnListView::UpdateLineHeight()
{
    font_height fh;
    GetFontHeight(&fh);
    fLineHeight = ceilf(fh.ascent + fh.descent + fh.leading) + 2;
}

// --- Columns ----------------------------------------------------------------

bool ColumnListView::AddColumn(CLVColumn* column)
{
    if (column == nullptr || column->fParent != nullptr)
        return false;
    column->fParent = this;
    fColumns.push_back(column);
    ColumnsChanged();
    return true;
}

bool ColumnListView::RemoveColumn(CLVColumn* column)
{
    const int32 index = IndexOfColumn(column);
    if (index < 0)
        return false;
    fColumns.erase(fColumns.begin() + index);
    column->fParent = nullptr;
    if (fSortKey == index)
        fSortKey = -1;
    else if (fSortKey > index)
        --fSortKey;
    fTruncation->entries.clear();
    ColumnsChanged();
    return true;
}

CLVColumn* ColumnListView::ColumnAt(int32 index) const
{
    if (index < 0 || index >= CountColumns())
        return nullptr;
    return fColumns[size_t(index)];
}

int32 ColumnListView::IndexOfColumn(const CLVColumn* column) const
{
    auto it = std::find(fColumns.begin(), fColumns.end(), column);
    return it == fColumns.end() ? -1 : int32(it - fColumns.begin());
}

float ColumnListView::ColumnLeft(int32 index) const
{
    if (index < 0 || index >= CountColumns())
        return DataWidth();
    return fColumnLefts[size_t(index)];
}

float ColumnListView::DataWidth() const
{
    return fColumnLefts.empty() ? 0 : fColumnLefts.back();
}

void ColumnListView::ColumnsChanged()
{
    fColumnLefts.resize(fColumns.size() + 1);
    float left = 0;
    for (size_t i = 0; i < fColumns.size(); ++i) {
        fColumnLefts[i] = left;
        left += fColumns[i]->Width();
    }
    fColumnLefts[fColumns.size()] = left;
    Invalidate();
    if (fHeader != nullptr)
        fHeader->Invalidate();
    SyncScrollBars();
}

void ColumnListView::ColumnResized(CLVColumn* column)
{
    ColumnsChanged();
    const int32 index = IndexOfColumn(column);
    if (index >= 0)
        ColumnWidthChanged(index, column->Width());
}

void ColumnListView::ColumnWidthChanged(int32 /*column*/, float /*newWidth*/) {}

// --- Sorting ----------------------------------------------------------------

void ColumnListView::SetSortFunction(CLVCompareFuncPtr compare)
{
    fCompare = compare;
}

void ColumnListView::SetSortKey(int32 column, bool descending)
{
    if (column >= CountColumns())
        return;
    fSortKey = column < 0 ? -1 : column;
    fSortDescending = fSortKey >= 0 && descending;
    if (fHeader != nullptr)
        fHeader->Invalidate();
    SortRows();
}

void ColumnListView::ToggleSortKey(int32 column)
{
    if (column == fSortKey)
        SetSortKey(column, !fSortDescending);
    else
        SetSortKey(column, false);
}

void ColumnListView::SortRows()
{
    if (fCompare == nullptr || fSortKey < 0 || CountItems() < 2)
        return;
    BListItem* anchor = ItemAt(Anchor());
    std::vector<BListItem*>& items = MutableItems();
    const int32 key = fSortKey;
    const bool descending = fSortDescending;
    // Stable either way: rows that compare equal keep the order they had.
    if (fCompare == &CLVEasyItem::CompareItems) {
        // Text rows: turn each row's text into a byte key once (same order as
        // CompareItems), then sort (key, row) pairs, mostly on the key's first
        // eight bytes held in the pair itself.
        struct Entry {
            uint64 head;
            uint32 offset;
            uint32 length;
            BListItem* item;
        };
        std::string keys;
        keys.reserve(items.size() * 16);
        std::vector<Entry> entries;
        entries.reserve(items.size());
        for (BListItem* item : items) {
            auto* easy = dynamic_cast<CLVEasyItem*>(item);
            const size_t offset = keys.size();
            if (easy != nullptr)
                CLVEasyItem::AppendSortKey(easy->ColumnText(key), &keys);
            entries.push_back({0, uint32(offset), uint32(keys.size() - offset), item});
        }
        const char* base = keys.data();
        for (Entry& entry : entries) {
            uint64 head = 0;
            for (uint32 b = 0; b < 8; ++b)
                head = (head << 8) | (b < entry.length ? uint8(base[entry.offset + b]) : 0);
            entry.head = head;
        }
        auto less = [base](const Entry& a, const Entry& b) {
            if (a.head != b.head)
                return a.head < b.head;
            const uint32 n = std::min(a.length, b.length);
            if (n > 8) {
                const int r = memcmp(base + a.offset + 8, base + b.offset + 8, n - 8);
                if (r != 0)
                    return r < 0;
            }
            return a.length < b.length;
        };
        if (descending)
            std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return less(b, a); });
        else
            std::stable_sort(entries.begin(), entries.end(), less);
        for (size_t i = 0; i < entries.size(); ++i)
            items[i] = entries[i].item;
    } else {
        CLVCompareFuncPtr compare = fCompare;
        std::stable_sort(items.begin(), items.end(), [=](BListItem* a, BListItem* b) {
            const int r = compare(static_cast<CLVListItem*>(a), static_cast<CLVListItem*>(b), key);
            return descending ? r > 0 : r < 0;
        });
    }
    SelectionReordered();
    SetAnchor(anchor != nullptr ? IndexOf(anchor) : -1);
    Invalidate();
    ScrollToSelection();
}

// --- Rows -------------------------------------------------------------------

bool ColumnListView::AddItem(BListItem* item)
{
    return AddItem(item, CountItems());
}

bool ColumnListView::AddItem(BListItem* item, int32 index)
{
    if (dynamic_cast<CLVListItem*>(item) == nullptr)
        return false;
    return BListView::AddItem(item, index);
}

bool ColumnListView::RemoveItems(int32 index, int32 count)
{
    fTruncation->entries.clear();
    return BListView::RemoveItems(index, count);
}

void ColumnListView::MakeEmpty()
{
    fTruncation->entries.clear();
    BListView::MakeEmpty();
}

// --- Texts ------------------------------------------------------------------

const std::string& ColumnListView::TruncatedText(const CLVListItem* item, int32 column, std::string_view text,
                                                 float width)
{
    auto& entries = fTruncation->entries;
    const TruncationCache::Key key{item, column};
    auto found = entries.find(key);
    if (found != entries.end() && found->second.width == width && found->second.source == text)
        return found->second.shown;
    if (found == entries.end() && entries.size() >= TruncationCache::kLimit)
        entries.clear();
    TruncationCache::Entry& entry = entries[key];
    entry.source.assign(text.data(), text.size());
    entry.width = width;
    const BFont& font = ItemFont();
    if (width <= 0)
        entry.shown.clear();
    else if (font.StringWidth(text.data(), int32(text.size())) <= width)
        entry.shown = entry.source;
    else
        entry.shown = font.TruncatedString(entry.source, B_TRUNCATE_END, width);
    return entry.shown;
}

std::string ColumnListView::SelectionText() const
{
    std::string text;
    for (int32 n = 0;; ++n) {
        const int32 index = CurrentSelection(n);
        if (index < 0)
            break;
        if (n > 0)
            text += '\n';
        auto* easy = dynamic_cast<const CLVEasyItem*>(ItemAt(index));
        for (int32 c = 0; c < CountColumns(); ++c) {
            if (c > 0)
                text += '\t';
            if (easy != nullptr)
                text += easy->ColumnText(c);
        }
    }
    return text;
}

void ColumnListView::CopySelection()
{
    if (CurrentSelection(0) >= 0)
        be_clipboard->SetText(SelectionText());
}

// --- Hooks ------------------------------------------------------------------

void ColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes > 0 && bytes != nullptr) {
        const uint32 mods = CurrentModifiers();
        const char c = bytes[0];
        if ((mods & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0 && (c == 'c' || c == 'C' || c == 0x03)) {
            CopySelection();
            return;
        }
        // Left and right scroll sideways when the columns are wider than the list.
        if (c == B_LEFT_ARROW || c == B_RIGHT_ARROW) {
            ScrollTo(LeftTop() + BPoint(c == B_LEFT_ARROW ? -20.0f : 20.0f, 0));
            return;
        }
    }
    BListView::KeyDown(bytes, numBytes);
}

void ColumnListView::MessageReceived(BMessage* message)
{
    if (message->what == B_COPY) {
        CopySelection();
        return;
    }
    BListView::MessageReceived(message);
}

void ColumnListView::ScrollTo(BPoint where)
{
    BListView::ScrollTo(where);
    if (fHeader != nullptr && fHeader->Bounds().left != LeftTop().x)
        fHeader->ScrollTo(BPoint(LeftTop().x, 0));
}

void ColumnListView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    UpdateLineHeight();
    fTruncation->entries.clear();
    BListView::SetFont(font, mask);
}

void ColumnListView::AttachedToWindow()
{
    UpdateLineHeight();
    BListView::AttachedToWindow();
}
