#include "CLVEasyItem.h"

#include "CLVColumn.h"
#include "ColumnListView.h"
#include "RowArena.h"

#include <Font.h>
#include <View.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// The row's texts, one after the other in one allocation:
//   header, then per cell: uint16 length (kLongText: a uint32 length follows),
//   uint8 flags, the bytes, a terminating NUL.
// Cells are found by walking from the first; rows have a handful of columns.
namespace clv_detail {
struct TextBlock {
    uint32 capacity; // bytes allocated, header included
    uint32 used;     // bytes in use, header included
    uint16 count;    // cells stored
    uint16 flags;    // kInArena: the block is a piece of the row arena
};
} // namespace clv_detail

using Block = clv_detail::TextBlock;

namespace {

constexpr uint16 kLongText = 0xFFFF;
constexpr uint16 kInArena = 0x0001;
constexpr uint8 kTruncate = 0x01;
constexpr uint8 kRightJustify = 0x02;
// Room of a new block: enough for a typical row of short texts in one go.
constexpr uint32 kFirstCapacity = 192;
// Text inset from the column's edges.
constexpr float kCellPadding = 2;

uint32 CellSize(size_t length) { return uint32((length >= kLongText ? 2 + 4 : 2) + 1 + length + 1); }

// Writes one cell at `at`; returns the bytes written.
uint32 WriteCell(char* at, std::string_view text, uint8 flags)
{
    char* p = at;
    if (text.size() >= kLongText) {
        uint16 marker = kLongText;
        uint32 length = uint32(text.size());
        memcpy(p, &marker, 2);
        memcpy(p + 2, &length, 4);
        p += 6;
    } else {
        uint16 length = uint16(text.size());
        memcpy(p, &length, 2);
        p += 2;
    }
    *p++ = char(flags);
    if (!text.empty())
        memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '\0';
    return uint32(p - at);
}

struct Cell {
    std::string_view text;
    uint8 flags = 0;
    const char* next = nullptr;
};

Cell ReadCell(const char* p)
{
    uint16 shortLength;
    memcpy(&shortLength, p, 2);
    size_t length = shortLength;
    p += 2;
    if (shortLength == kLongText) {
        uint32 longLength;
        memcpy(&longLength, p, 4);
        length = longLength;
        p += 4;
    }
    Cell cell;
    cell.flags = uint8(*p++);
    cell.text = std::string_view(p, length);
    cell.next = p + length + 1;
    return cell;
}

const char* CellsOf(const Block* block) { return reinterpret_cast<const char*>(block) + sizeof(Block); }

bool FindCell(const Block* block, int32 column, Cell* cell)
{
    if (block == nullptr || column < 0 || column >= block->count)
        return false;
    const char* p = CellsOf(block);
    for (int32 i = 0;; ++i) {
        *cell = ReadCell(p);
        if (i == column)
            return true;
        p = cell->next;
    }
}

std::atomic<uint64> gTextGeneration{0};

// A block of `capacity` bytes, from the arena when it takes it.
Block* NewBlock(uint32 capacity)
{
    void* memory = clv_detail::ArenaAllocate(capacity);
    const bool inArena = memory != nullptr;
    if (!inArena)
        memory = malloc(capacity);
    if (memory == nullptr)
        throw std::bad_alloc();
    auto* block = static_cast<Block*>(memory);
    block->capacity = capacity;
    block->used = uint32(sizeof(Block));
    block->count = 0;
    block->flags = inArena ? kInArena : 0;
    return block;
}

void FreeBlock(Block* block)
{
    if (block == nullptr)
        return;
    if ((block->flags & kInArena) != 0)
        clv_detail::ArenaRelease(block);
    else
        free(block);
}

// Makes room for `need` more bytes: in place where the arena allows, else in
// a new block twice as large.
Block* GrowBlock(Block* block, uint32 need)
{
    const uint32 wanted = block->used + need;
    if ((block->flags & kInArena) != 0 && clv_detail::ArenaResize(block, block->capacity, wanted)) {
        block->capacity = wanted;
        return block;
    }
    if ((block->flags & kInArena) == 0) {
        uint32 capacity = std::max(wanted, block->capacity * 2);
        void* grown = realloc(block, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        block = static_cast<Block*>(grown);
        block->capacity = capacity;
        return block;
    }
    Block* moved = NewBlock(std::max(wanted, block->capacity * 2));
    const uint32 capacity = moved->capacity;
    const uint16 flags = moved->flags;
    memcpy(moved, block, block->used);
    moved->capacity = capacity;
    moved->flags = flags;
    FreeBlock(block);
    return moved;
}

inline bool IsDigit(unsigned char c) { return unsigned(c - '0') < 10u; }
inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The digits after the seconds of a time ("03:04:05.25") are a fraction: they
// follow a '.' after a digit run that follows ':'. Only what comes before the
// run decides, and that is the same in both texts of a comparison, so the
// order stays consistent.
bool IsFraction(std::string_view s, size_t start)
{
    if (start < 2 || s[start - 1] != '.' || !IsDigit(s[start - 2]))
        return false;
    size_t k = start - 2;
    while (k > 0 && IsDigit(s[k - 1]))
        --k;
    return k > 0 && s[k - 1] == ':';
}

int CompareInteger(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i + 1 < a.size() && a[i] == '0')
        ++i;
    while (j + 1 < b.size() && b[j] == '0')
        ++j;
    size_t la = a.size() - i, lb = b.size() - j;
    if (la != lb)
        return la < lb ? -1 : 1;
    int r = memcmp(a.data() + i, b.data() + j, la);
    return (r > 0) - (r < 0);
}

int CompareFraction(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    int r = memcmp(a.data(), b.data(), n);
    if (r != 0)
        return (r > 0) - (r < 0);
    std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    bool zeros = std::all_of(rest.begin(), rest.end(), [](char c) { return c == '0'; });
    if (zeros)
        return 0;
    return a.size() > n ? 1 : -1;
}

} // namespace

int CLVEasyItem::CompareTexts(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return b.empty() - a.empty();
    const size_t na = a.size(), nb = b.size();
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        const unsigned char ca = a[i], cb = b[j];
        if (IsDigit(ca) && IsDigit(cb)) {
            size_t ie = i, je = j;
            while (ie < na && IsDigit(a[ie]))
                ++ie;
            while (je < nb && IsDigit(b[je]))
                ++je;
            std::string_view ra = a.substr(i, ie - i), rb = b.substr(j, je - j);
            int r = IsFraction(a, i) && IsFraction(b, j) ? CompareFraction(ra, rb) : CompareInteger(ra, rb);
            if (r != 0)
                return r;
            i = ie;
            j = je;
            continue;
        }
        const unsigned char fa = Fold(ca), fb = Fold(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    return int(i < na) - int(j < nb);
}

// Tokens as CompareTexts sees them: a folded byte, or a digit run as a digit
// (so it orders against other bytes as any digit does), then for an integer
// its significant length and digits, for a fraction its digits without
// trailing zeros and a 0 byte.
char* CLVEasyItem::WriteSortKey(std::string_view text, char* out)
{
    const size_t n = text.size();
    const char* s = text.data();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (!IsDigit(c)) {
            *out++ = char(Fold(c));
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && IsDigit(s[end]))
            ++end;
        *out++ = '0';
        if (IsFraction(text, i)) {
            size_t last = end;
            while (last > i && s[last - 1] == '0')
                --last;
            memcpy(out, s + i, last - i);
            out += last - i;
            *out++ = '\0';
        } else {
            size_t first = i;
            while (first + 1 < end && s[first] == '0')
                ++first;
            const size_t length = end - first;
            if (length < 255) {
                *out++ = char(uint8(length));
            } else {
                *out++ = char(255);
                for (int shift = 24; shift >= 0; shift -= 8)
                    *out++ = char(uint8(uint32(length) >> shift));
            }
            memcpy(out, s + first, length);
            out += length;
        }
        i = end;
    }
    return out;
}

void CLVEasyItem::AppendSortKey(std::string_view text, std::string* key)
{
    const size_t at = key->size();
    key->resize(at + SortKeyBound(text.size()));
    char* end = WriteSortKey(text, key->data() + at);
    key->resize(size_t(end - key->data()));
}

CLVEasyItem::CLVEasyItem(uint32 level, bool superitem, bool expanded, float minHeight)
    : CLVListItem(level, superitem, expanded, minHeight)
{
    SetTextRow();
}

CLVEasyItem::~CLVEasyItem() { FreeBlock(fBlock); }

void* CLVEasyItem::operator new(size_t size)
{
    if (void* row = clv_detail::ArenaAllocate(size))
        return row;
    return ::operator new(size);
}

void CLVEasyItem::operator delete(void* row, size_t size)
{
    if (clv_detail::ArenaTakes(size))
        clv_detail::ArenaRelease(row);
    else
        ::operator delete(row);
}

uint64 CLVEasyItem::TextGeneration() { return gTextGeneration.load(std::memory_order_relaxed); }

void CLVEasyItem::SetColumnContent(int32 column, const char* text, bool truncate, bool rightJustify)
{
    if (column < 0)
        return;
    gTextGeneration.fetch_add(1, std::memory_order_relaxed);
    std::string_view value = text != nullptr ? std::string_view(text) : std::string_view();
    const uint8 flags = uint8((truncate ? kTruncate : 0) | (rightJustify ? kRightJustify : 0));
    const uint32 need = CellSize(value.size());

    const char* base = reinterpret_cast<const char*>(fBlock);
    const bool aliases = fBlock != nullptr && value.data() >= base && value.data() < base + fBlock->capacity;
    if (fBlock != nullptr && column == fBlock->count && column < 0xFFFF && !aliases) {
        // Appending the next column: write in place, growing as needed.
        if (fBlock->used + need > fBlock->capacity)
            fBlock = GrowBlock(fBlock, need);
        fBlock->used += WriteCell(reinterpret_cast<char*>(fBlock) + fBlock->used, value, flags);
        fBlock->count++;
        return;
    }
    if (fBlock == nullptr && column == 0) {
        // In the arena a block grows in place while it is the newest piece, so
        // it starts exactly as large as its first cell.
        const uint32 exact = uint32(sizeof(Block)) + need;
        fBlock = NewBlock(clv_detail::ArenaTakes(exact) ? exact : std::max(kFirstCapacity, exact));
        fBlock->used += WriteCell(reinterpret_cast<char*>(fBlock) + fBlock->used, value, flags);
        fBlock->count = 1;
        return;
    }
    Rebuild(column, value, flags);
}

// Replaces a cell or fills a gap before a new one: copies the block into an
// exactly sized new one.
void CLVEasyItem::Rebuild(int32 column, std::string_view text, uint8 cellFlags)
{
    const int32 oldCount = fBlock != nullptr ? fBlock->count : 0;
    const int32 newCount = std::max(oldCount, column + 1);
    if (newCount > 0xFFFF)
        return;
    std::vector<Cell> cells(static_cast<size_t>(newCount));
    if (fBlock != nullptr) {
        const char* p = CellsOf(fBlock);
        for (int32 i = 0; i < oldCount; ++i) {
            cells[size_t(i)] = ReadCell(p);
            p = cells[size_t(i)].next;
        }
    }
    cells[size_t(column)].text = text;
    cells[size_t(column)].flags = cellFlags;

    uint32 size = uint32(sizeof(Block));
    for (const Cell& cell : cells)
        size += CellSize(cell.text.size());
    Block* block = NewBlock(size);
    block->count = uint16(newCount);
    for (const Cell& cell : cells)
        block->used += WriteCell(reinterpret_cast<char*>(block) + block->used, cell.text, cell.flags);
    FreeBlock(fBlock); // after copying: `text` may point into the old block
    fBlock = block;
}

void CLVEasyItem::Shrink()
{
    if (fBlock == nullptr || fBlock->used == fBlock->capacity)
        return;
    if ((fBlock->flags & kInArena) != 0) {
        if (clv_detail::ArenaResize(fBlock, fBlock->capacity, fBlock->used))
            fBlock->capacity = fBlock->used;
        return;
    }
    if (void* shrunk = realloc(fBlock, fBlock->used)) {
        fBlock = static_cast<Block*>(shrunk);
        fBlock->capacity = fBlock->used;
    }
}

const char* CLVEasyItem::GetColumnContentText(int32 column) const
{
    Cell cell;
    return FindCell(fBlock, column, &cell) ? cell.text.data() : "";
}

std::string_view CLVEasyItem::ColumnText(int32 column) const
{
    Cell cell;
    return FindCell(fBlock, column, &cell) ? cell.text : std::string_view();
}

bool CLVEasyItem::ColumnTruncates(int32 column) const
{
    Cell cell;
    return FindCell(fBlock, column, &cell) && (cell.flags & kTruncate) != 0;
}

bool CLVEasyItem::ColumnRightJustified(int32 column) const
{
    Cell cell;
    return FindCell(fBlock, column, &cell) && (cell.flags & kRightJustify) != 0;
}

int32 CLVEasyItem::CountColumnContents() const { return fBlock != nullptr ? fBlock->count : 0; }

void CLVEasyItem::Update(BView* owner, const BFont* font)
{
    CLVListItem::Update(owner, font);
    // The row has joined a list: its texts are complete, give back the spare room.
    Shrink();
}

std::string_view CLVEasyItem::ShownText(ColumnListView* list, int32 column)
{
    Cell cell;
    if (!FindCell(fBlock, column, &cell) || cell.text.empty())
        return std::string_view();
    CLVColumn* col = list != nullptr ? list->ColumnAt(column) : nullptr;
    if (col == nullptr || (cell.flags & kTruncate) == 0)
        return cell.text;
    return list->TruncatedText(this, column, cell.text, col->TruncationWidth() - 2 * kCellPadding);
}

void CLVEasyItem::DrawItemColumn(BView* owner, BRect cellRect, int32 column, bool /*complete*/)
{
    auto* list = dynamic_cast<ColumnListView*>(owner);
    std::string_view shown = ShownText(list, column);
    if (shown.empty())
        return;
    const float padding = kCellPadding;
    font_height fh;
    owner->GetFontHeight(&fh);
    const float rowHeight = cellRect.Height() + 1;
    const float baseline = cellRect.top + floorf((rowHeight - (fh.ascent + fh.descent)) / 2 + fh.ascent);
    float x = cellRect.left + padding;
    if (ColumnRightJustified(column))
        x = cellRect.right + 1 - padding - owner->StringWidth(shown.data(), int32(shown.size()));
    owner->DrawString(shown.data(), int32(shown.size()), BPoint(x, baseline));
}

float CLVEasyItem::ColumnContentWidth(BView* owner, int32 column)
{
    Cell cell;
    if (owner == nullptr || !FindCell(fBlock, column, &cell) || cell.text.empty())
        return 0;
    return ceilf(owner->StringWidth(cell.text.data(), int32(cell.text.size()))) + 2 * kCellPadding;
}

std::string CLVEasyItem::ColumnCutText(BView* owner, int32 column)
{
    Cell cell;
    if (!FindCell(fBlock, column, &cell) || cell.text.empty())
        return std::string();
    auto* list = dynamic_cast<ColumnListView*>(owner);
    std::string_view shown = ShownText(list, column);
    CLVColumn* col = list != nullptr ? list->ColumnAt(column) : nullptr;
    // Cut with an ellipsis, or whole but wider than the column that clips it.
    bool cut = shown.size() != cell.text.size();
    if (!cut && col != nullptr && owner != nullptr)
        cut = ColumnContentWidth(owner, column) > col->Width();
    return cut ? std::string(cell.text) : std::string();
}

int CLVEasyItem::CompareItems(const CLVListItem* item1, const CLVListItem* item2, int32 sortKey)
{
    auto* a = item1 != nullptr && item1->IsTextRow() ? static_cast<const CLVEasyItem*>(item1) : nullptr;
    auto* b = item2 != nullptr && item2->IsTextRow() ? static_cast<const CLVEasyItem*>(item2) : nullptr;
    return CompareTexts(a != nullptr ? a->ColumnText(sortKey) : std::string_view(),
                        b != nullptr ? b->ColumnText(sortKey) : std::string_view());
}
