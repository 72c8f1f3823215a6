#include "ColumnListView.h"

#include "CLVContainerView.h"
#include "CLVEasyItem.h"
#include "CLVHeaderView.h"
#include "CLVListItem.h"
#include "FieldText.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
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
        std::string source; // the start of the cell's text
        size_t length = 0;  // the whole text's length
        float width = -1;
        std::string shown;
    };
    // A few screens' worth; beyond that the cache starts afresh.
    static constexpr size_t kLimit = 4096;
    std::unordered_map<Key, Entry, KeyHash> entries;
};

// The ranks of each column's texts for the rows as they stood when ranked:
// rank[i] orders rows[i] among all rows as CLVEasyItem::CompareItems does (equal
// texts, equal ranks). order says where each row now stands: Items()[k] is
// rows[order[k]]. Ranks stay valid while the list holds the same rows and no
// row's text changed.
struct ColumnListView::SortCache {
    std::vector<BListItem*> rows;
    std::vector<uint32> order;
    uint64 textGeneration = 0;
    struct Column {
        std::vector<uint32> rank;
        uint32 ranks = 0; // distinct ranks
    };
    std::vector<Column> columns;

    bool Matches(const std::vector<BListItem*>& items) const
    {
        if (textGeneration != CLVEasyItem::TextGeneration() || items.size() != rows.size())
            return false;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k] != rows[order[k]])
                return false;
        return true;
    }
    void Reset(const std::vector<BListItem*>& items)
    {
        rows = items;
        order.resize(items.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = uint32(i);
        columns.clear();
        textGeneration = CLVEasyItem::TextGeneration();
    }
    void Rank(int32 column, Column* out) const;
    void Clear()
    {
        std::vector<BListItem*>().swap(rows);
        std::vector<uint32>().swap(order);
        std::vector<Column>().swap(columns);
    }
};

namespace {

// Distinct texts of a column, found by an open-addressing hash table.
class DistinctTexts {
public:
    explicit DistinctTexts(size_t rows)
    {
        size_t slots = 16;
        while (slots < rows * 2)
            slots <<= 1;
        fSlots.assign(slots, kFree);
        fMask = slots - 1;
    }
    static size_t Hash(std::string_view text) { return std::hash<std::string_view>()(text); }
    // Where the search for a text of this hash begins; fetching it early hides the miss.
    void Prefetch(size_t hash) const { __builtin_prefetch(&fSlots[hash & fMask]); }
    uint32 Id(std::string_view text, size_t hash)
    {
        for (size_t at = hash & fMask;; at = (at + 1) & fMask) {
            const uint32 id = fSlots[at];
            if (id == kFree) {
                fSlots[at] = uint32(fTexts.size());
                fTexts.push_back(text);
                return fSlots[at];
            }
            if (fTexts[id] == text)
                return id;
        }
    }
    const std::vector<std::string_view>& Texts() const { return fTexts; }

private:
    static constexpr uint32 kFree = 0xFFFFFFFF;
    std::vector<uint32> fSlots;
    std::vector<std::string_view> fTexts;
    size_t fMask = 0;
};

} // namespace

namespace {

// Whether a column's texts are nearly all distinct (time stamps, addresses):
// then ranking every row's text directly is cheaper than finding the distinct
// texts first. Judged from evenly spaced rows by the pairs of equal texts among
// them, which estimate how many rows share a text on average.
bool MostlyDistinct(const std::vector<std::string_view>& cells)
{
    const size_t n = cells.size();
    const size_t samples = std::min<size_t>(n, 4096);
    if (samples < 2)
        return true;
    DistinctTexts seen(samples);
    std::vector<uint32> counts;
    counts.reserve(samples);
    double pairs = 0;
    for (size_t k = 0; k < samples; ++k) {
        const std::string_view text = cells[k * n / samples];
        const uint32 id = seen.Id(text, DistinctTexts::Hash(text));
        if (id == counts.size())
            counts.push_back(0);
        pairs += counts[id]++;
    }
    // Rows a text is shared by, weighted by rows: sum of p^2 times n.
    const double shared = pairs / (double(samples) * double(samples - 1) / 2) * double(n);
    return shared < 2;
}

// Ranks `texts` in the order of CLVEasyItem::CompareTexts (equal texts, equal
// ranks) into rankOf; returns the number of distinct ranks.
uint32 RankTexts(const std::vector<std::string_view>& texts, std::vector<uint32>* rankOf)
{
    // Order the texts by their byte keys (the order of CompareTexts), on the
    // first 40 bytes of the key held in the entry itself; leading words that
    // every key shares (a column of time stamps shares its year and month) are
    // passed over. Keys are made in a scratch buffer and not kept: entries whose
    // held bytes tie and whose keys go on compare by their texts, in the same
    // order.
    constexpr uint32 kWords = 5;
    constexpr uint32 kHeld = kWords * 8;
    struct Entry {
        uint64 head[kWords];
        uint32 length; // of the key
        uint32 id;
    };
    std::vector<char> scratch(256);
    std::unique_ptr<Entry[]> entries(new Entry[texts.size()]);
    Entry* const begin = entries.get();
    Entry* const finish = begin + texts.size();
    for (size_t id = 0; id < texts.size(); ++id) {
        const size_t bound = CLVEasyItem::SortKeyBound(texts[id].size());
        if (scratch.size() < bound + kHeld)
            scratch.resize(std::max(bound + kHeld, scratch.size() * 2));
        char* key = scratch.data();
        const size_t length = size_t(CLVEasyItem::WriteSortKey(texts[id], key) - key);
        if (length < kHeld)
            memset(key + length, 0, kHeld - length);
        Entry& entry = begin[id];
        uint64 words[kWords];
        memcpy(words, key, sizeof words);
        for (uint32 w = 0; w < kWords; ++w)
            entry.head[w] = __builtin_bswap64(words[w]);
        entry.length = uint32(std::min<size_t>(length, 0xFFFFFFFF));
        entry.id = uint32(id);
    }
    uint32 from = 0;
    while (from < kWords &&
           std::all_of(begin, finish, [&](const Entry& e) { return e.head[from] == begin->head[from]; }))
        ++from;
    auto compare = [&texts, from](const Entry& a, const Entry& b) {
        for (uint32 w = from; w < kWords; ++w)
            if (a.head[w] != b.head[w])
                return a.head[w] < b.head[w] ? -1 : 1;
        // The held bytes are equal (a short key is padded with zeros): a key
        // that ends there is a prefix of the other.
        if (a.length <= kHeld || b.length <= kHeld)
            return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
        return CLVEasyItem::CompareTexts(texts[a.id], texts[b.id]);
    };
    // Texts that arrive in order (time stamps, newest first) need no sort. Equal
    // neighbours keep their order whichever way, so a descending run reversed
    // is still grouped by text.
    bool ascending = true, descending = true;
    for (size_t i = 1; i < texts.size() && (ascending || descending); ++i) {
        const int r = compare(begin[i - 1], begin[i]);
        ascending = ascending && r <= 0;
        descending = descending && r >= 0;
    }
    if (descending && !ascending)
        std::reverse(begin, finish);
    else if (!ascending)
        std::sort(begin, finish, [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });

    rankOf->resize(texts.size());
    uint32 rank = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0 && compare(begin[i - 1], begin[i]) != 0)
            ++rank;
        (*rankOf)[begin[i].id] = rank;
    }
    return texts.empty() ? 0 : rank + 1;
}

} // namespace

void ColumnListView::SortCache::Rank(int32 column, Column* out) const
{
    const size_t n = rows.size();
    std::vector<std::string_view> cells(n);
    for (size_t i = 0; i < n; ++i) {
        // Rows of other classes have no text to sort by: they compare as empty cells.
        auto* row = static_cast<const CLVListItem*>(rows[i]);
        cells[i] = row->IsTextRow() ? static_cast<const CLVEasyItem*>(row)->ColumnText(column) : std::string_view();
    }
    if (MostlyDistinct(cells)) {
        out->ranks = RankTexts(cells, &out->rank);
        return;
    }
    // Rank the distinct texts once, found by a hash table filled a little ahead
    // of where it is needed.
    DistinctTexts distinct(n);
    std::vector<uint32> ids(n);
    std::vector<size_t> hashes(n);
    for (size_t i = 0; i < n; ++i)
        hashes[i] = DistinctTexts::Hash(cells[i]);
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            distinct.Prefetch(hashes[i + kAhead]);
        ids[i] = distinct.Id(cells[i], hashes[i]);
    }
    std::vector<uint32> rankOf;
    out->ranks = RankTexts(distinct.Texts(), &rankOf);
    out->rank.resize(n);
    for (size_t i = 0; i < n; ++i)
        out->rank[i] = rankOf[ids[i]];
}

ColumnListView::ColumnListView(BRect frame, CLVContainerView** containerView, const char* name, uint32 resizingMode,
                               uint32 flags, list_view_type type, bool hierarchical, bool horizontal, bool vertical,
                               bool scrollViewCorner, border_style border, const BFont* labelFont)
    : BListView(frame, name, type, B_FOLLOW_ALL, flags),
      fLabelFont(labelFont),
      fHierarchical(hierarchical),
      fTruncation(std::make_unique<TruncationCache>()),
      fSortCache(std::make_unique<SortCache>())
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

rgb_color ColumnListView::SelectedRowColor() { return tint_color(B_WHITE_COLOR, B_HIGHLIGHT_BACKGROUND_TINT); }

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

float ColumnListView::DataWidth() const { return fColumnLefts.empty() ? 0 : fColumnLefts.back(); }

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

bool ColumnListView::GetToolTipAt(BPoint where, std::string* text)
{
    if (BView::GetToolTipAt(where, text))
        return true;
    const int32 row = IndexOf(where);
    auto* item = row >= 0 ? dynamic_cast<CLVListItem*>(ItemAt(row)) : nullptr;
    const int32 column = fHeader != nullptr ? fHeader->ColumnAt(where.x) : -1;
    if (item == nullptr || column < 0)
        return false;
    *text = item->ColumnCutText(this, column);
    return !text->empty();
}

float ColumnListView::ColumnFitWidth(int32 index)
{
    CLVColumn* column = ColumnAt(index);
    if (column == nullptr)
        return 0;
    float width = fHeader != nullptr ? fHeader->TitleFitWidth(index) : 0;
    const BRect bounds = Bounds();
    int32 first = IndexOf(BPoint(bounds.left, bounds.top));
    int32 last = IndexOf(BPoint(bounds.left, bounds.bottom));
    if (first < 0)
        first = CountItems() > 0 && ItemFrame(0).top > bounds.top ? 0 : CountItems();
    if (last < 0)
        last = CountItems() - 1;
    for (int32 i = first; i <= last && i < CountItems(); i++) {
        auto* row = dynamic_cast<CLVListItem*>(ItemAt(i));
        if (row != nullptr)
            width = std::max(width, row->ColumnContentWidth(this, index));
    }
    return std::max(column->MinWidth(), width);
}

void ColumnListView::FitColumn(int32 index)
{
    if (CLVColumn* column = ColumnAt(index))
        column->SetWidth(ColumnFitWidth(index));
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

void ColumnListView::SetSortFunction(CLVCompareFuncPtr compare) { fCompare = compare; }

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
    BListItem* focus = ItemAt(FocusRow());
    std::vector<BListItem*>& items = MutableItems();
    const int32 key = fSortKey;
    const bool descending = fSortDescending;
    // Stable either way: rows that compare equal keep the order they had.
    if (fCompare == &CLVEasyItem::CompareItems) {
        SortByRanks();
    } else {
        CLVCompareFuncPtr compare = fCompare;
        std::stable_sort(items.begin(), items.end(), [=](BListItem* a, BListItem* b) {
            const int r = compare(static_cast<CLVListItem*>(a), static_cast<CLVListItem*>(b), key);
            return descending ? r > 0 : r < 0;
        });
    }
    SelectionReordered();
    SetAnchor(anchor != nullptr ? IndexOf(anchor) : -1);
    SetFocusRow(focus != nullptr ? IndexOf(focus) : -1);
    Invalidate();
    ScrollToSelection();
}

// Text rows: a stable counting sort of the rows by the ranks of the sort
// column's texts, ranked once for the rows the list holds.
bool ColumnListView::SortByRanks()
{
    std::vector<BListItem*>& items = MutableItems();
    SortCache& cache = *fSortCache;
    if (!cache.Matches(items))
        cache.Reset(items);
    if (cache.columns.size() <= size_t(fSortKey))
        cache.columns.resize(size_t(fSortKey) + 1);
    SortCache::Column& column = cache.columns[size_t(fSortKey)];
    if (column.rank.size() != items.size())
        cache.Rank(fSortKey, &column);

    const uint32 ranks = column.ranks;
    const bool descending = fSortDescending;
    std::vector<uint32> start(size_t(ranks) + 1, 0);
    for (uint32 i : cache.order)
        ++start[descending ? ranks - 1 - column.rank[i] : column.rank[i]];
    uint32 sum = 0;
    for (uint32& s : start) {
        const uint32 count = s;
        s = sum;
        sum += count;
    }
    std::vector<uint32> sorted(cache.order.size());
    for (uint32 i : cache.order)
        sorted[start[descending ? ranks - 1 - column.rank[i] : column.rank[i]]++] = i;
    cache.order.swap(sorted);
    for (size_t k = 0; k < items.size(); ++k)
        items[k] = cache.rows[cache.order[k]];
    return true;
}

// --- Rows -------------------------------------------------------------------

bool ColumnListView::AddItem(BListItem* item) { return AddItem(item, CountItems()); }

bool ColumnListView::AddItem(BListItem* item, int32 index)
{
    if (dynamic_cast<CLVListItem*>(item) == nullptr)
        return false;
    if (!fSortCache->rows.empty())
        fSortCache->Clear();
    return BListView::AddItem(item, index);
}

bool ColumnListView::AddList(const std::vector<BListItem*>& items, int32 index)
{
    for (BListItem* item : items)
        if (dynamic_cast<CLVListItem*>(item) == nullptr)
            return false;
    if (!fSortCache->rows.empty())
        fSortCache->Clear();
    return BListView::AddList(items, index);
}

bool ColumnListView::RemoveItems(int32 index, int32 count)
{
    fTruncation->entries.clear();
    fSortCache->Clear();
    return BListView::RemoveItems(index, count);
}

void ColumnListView::MakeEmpty()
{
    fTruncation->entries.clear();
    fSortCache->Clear();
    BListView::MakeEmpty();
}

// --- Texts ------------------------------------------------------------------

const std::string& ColumnListView::TruncatedText(const CLVListItem* item, int32 column, std::string_view text,
                                                 float width)
{
    auto& entries = fTruncation->entries;
    const TruncationCache::Key key{item, column};
    // What is shown depends only on the start of a long text (TruncatedString reads no more than
    // this of it): the cache keeps and compares that much, and its length.
    const size_t read = (size_t(std::max(0.0f, width)) * 2 + 64) * 4 + 16;
    const std::string_view start = text.substr(0, std::min(text.size(), 2 * read));
    auto found = entries.find(key);
    if (found != entries.end() && found->second.width == width && found->second.length == text.size() &&
        found->second.source == start)
        return found->second.shown;
    if (found == entries.end() && entries.size() >= TruncationCache::kLimit)
        entries.clear();
    TruncationCache::Entry& entry = entries[key];
    entry.source.assign(start.data(), start.size());
    entry.length = text.size();
    entry.width = width;
    const BFont& font = ItemFont();
    if (width <= 0)
        entry.shown.clear();
    else
        entry.shown = font.TruncatedString(std::string(start), B_TRUNCATE_END, width);
    return entry.shown;
}

void ColumnListView::AppendRowText(std::string* out, int32 index) const
{
    const auto* row = static_cast<const CLVListItem*>(ItemAt(index));
    const auto* easy = row != nullptr && row->IsTextRow() ? static_cast<const CLVEasyItem*>(row) : nullptr;
    for (int32 c = 0; c < CountColumns(); ++c) {
        if (c > 0)
            out->push_back('\t');
        if (easy != nullptr)
            kit::AppendField(out, easy->ColumnText(c), kit::FieldFormat::kTabSeparated);
    }
}

std::string ColumnListView::SelectionText() const
{
    std::string text;
    bool first = true;
    EachSelectedRun([&](int32 from, int32 to) {
        for (int32 index = from; index <= to; ++index) {
            if (!first)
                text.push_back('\n');
            first = false;
            AppendRowText(&text, index);
        }
    });
    return text;
}

void ColumnListView::CopyText(const std::string& text)
{
    be_clipboard->SetText(text);
    be_primary_selection->SetText(text);
}

void ColumnListView::CopySelection()
{
    if (CountSelected() == 0)
        return;
    CopyText(SelectionText());
}

std::string ColumnListView::CellText(int32 index, int32 column) const
{
    const auto* row = static_cast<const CLVListItem*>(ItemAt(index));
    std::string text;
    if (row != nullptr && row->IsTextRow() && column >= 0 && column < CountColumns())
        kit::AppendField(&text, static_cast<const CLVEasyItem*>(row)->ColumnText(column),
                         kit::FieldFormat::kTabSeparated);
    return text;
}

int32 ColumnListView::ColumnIndexAt(float x) const
{
    for (int32 c = 0; c < CountColumns(); ++c)
        if (x >= ColumnLeft(c) && x < ColumnLeft(c + 1))
            return c;
    return -1;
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
