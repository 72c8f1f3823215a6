/*
 * Draws and scrolls a column of rows, and turns mouse, wheel and key events into selection changes
 * and messages. Row positions come from one shared height while the rows are equally high, and
 * otherwise from a table of tops built on demand. The selection is held twice, as a flag in the
 * row and as ranges in fSelection, and the two must change together. Event handlers go through the
 * Select and Deselect methods, which report a change through NotifySelection. Adding or removing
 * rows marks the scroll bars stale, and the next Draw brings them up to date before it paints.
 */
#include "ListView.h"

#include "ListItem.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "list/RowRanges.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// Stands in for the row height in scroll, wheel and page steps when the rows have no usable common
// height.
constexpr float kDefaultRowHeight = 16;
constexpr float kWheelRows = 3;

} // namespace

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fListType(type), fSelection(std::make_unique<kit::RowRanges>())
{
    // Rows can be added before the list is in a window, and Update needs a font to size them by,
    // so the view's font is taken now. AttachedToWindow compares it again.
    GetFont(&fItemFont);
}

BListView::~BListView()
{
    // Bars outside a scroll view may outlive the list: let them go.
    for (orientation direction : {B_HORIZONTAL, B_VERTICAL})
        if (BScrollBar* bar = ScrollBar(direction))
            bar->SetTarget(nullptr);
    delete fSelectionMessage;
    delete fContextMenuMessage;
}

// --- Rows -------------------------------------------------------------------

bool BListView::AddItem(BListItem* item) { return AddItem(item, CountItems()); }

bool BListView::AddItem(BListItem* item, int32 index)
{
    if (item == nullptr || index < 0 || index > CountItems())
        return false;
    // Appending is the common case with long lists: checking the whole list
    // for the row would make filling it quadratic, so only inserting checks.
    if (index < CountItems() && HasItem(item))
        return false;
    // Appending compares with the last row alone, which catches the same row added twice in
    // succession at constant cost. The caller must not append a row that the list already holds
    // further up.
    if (index == CountItems() && !fItems.empty() && fItems.back() == item)
        return false;
    fItems.insert(fItems.begin() + index, item);
    RowAdded(index, item);
    return true;
}

// Inserts a block of rows with one selection shift, one invalidation and one scroll bar update,
// where AddItem would repeat them for each row. Index and rows are checked before the insert, so a
// bad index or a null row leaves the list as it was. An empty vector succeeds. Rows already in the
// list are not looked for.
bool BListView::AddList(const std::vector<BListItem*>& items, int32 index)
{
    if (index < 0 || index > CountItems())
        return false;
    for (BListItem* item : items)
        if (item == nullptr)
            return false;
    if (items.empty())
        return true;
    fItems.insert(fItems.begin() + index, items.begin(), items.end());
    const int32 added = int32(items.size());
    // The selection's rows from `index` on move down by the rows added.
    fSelection->Insert(index, added);
    // With the anchor at 5, three rows inserted at 2 move it to 8, while inserting at 6 leaves it
    // alone. An unset index of -1 stays as it is, since `index` is not negative here.
    for (int32* i : {&fAnchor, &fTrackRow, &fCaret})
        if (*i >= index)
            *i += added;
    for (BListItem* item : items) {
        item->Update(this, &fItemFont);
        // The block makes up the whole list when the list was empty before, so its first row sets
        // the common height. A later row that differs from it switches the list to the table of
        // tops.
        if (CountItems() == added && item == items.front()) {
            fUniform = true;
            fRowHeight = item->Height();
        } else if (fUniform && item->Height() != fRowHeight) {
            fUniform = false;
        }
        // Rows come in unselected: the selection stays where it was.
        if (item->IsSelected())
            item->Deselect();
    }
    fTopsValid = false;
    BRect visible = Bounds();
    BRect frame = ItemFrame(index);
    if (frame.top <= visible.bottom)
        Invalidate(BRect(visible.left, std::max(frame.top, visible.top), visible.right, visible.bottom));
    UpdateScrollBars();
    return true;
}

// Finishes an insert that AddItem has already made in fItems. Update comes first because it lets
// the row set its height, which decides whether the list stays uniform. The ranges shift before
// the new row's own selection is added; the other way round, that new range would be shifted off
// its row.
void BListView::RowAdded(int32 index, BListItem* item)
{
    item->Update(this, &fItemFont);
    const float height = item->Height();
    const bool wasUniform = fUniform;
    if (fItems.size() == 1) {
        fUniform = true;
        fRowHeight = height;
    } else if (fUniform && height != fRowHeight) {
        fUniform = false;
    }
    // The table ends with the total height, which is also the top of the next row appended. Tops
    // 0, 10, 30 for two rows become 0, 10, 30, 45 with a row 15 high.
    if (!fUniform && !wasUniform && fTopsValid && index == CountItems() - 1) {
        // Appending to rows of mixed heights: one more top, no walk over the rest.
        fTops.push_back(fTops.back() + height);
    } else {
        fTopsValid = false;
    }

    const int32 count = CountItems();
    if (index < count - 1) {
        // Rows after it moved down by one.
        fSelection->Insert(index, 1);
        for (int32* i : {&fAnchor, &fTrackRow, &fCaret})
            if (*i >= index)
                ++*i;
    }
    if (item->IsSelected()) {
        // A row that comes in selected counts as selected (single lists keep only one).
        if (fListType == B_SINGLE_SELECTION_LIST && !fSelection->IsEmpty())
            item->Deselect();
        else
            fSelection->Add(index, index + 1);
    }

    BRect visible = Bounds();
    BRect frame = ItemFrame(index);
    if (frame.top <= visible.bottom) {
        // Everything from the new row down shifts.
        Invalidate(BRect(visible.left, std::max(frame.top, visible.top), visible.right, visible.bottom));
    }
    UpdateScrollBars();
}

bool BListView::RemoveItem(BListItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

BListItem* BListView::RemoveItem(int32 index)
{
    BListItem* item = ItemAt(index);
    if (item == nullptr)
        return nullptr;
    RemoveItems(index, 1);
    return item;
}

// Removes up to `count` rows; a count past the end is cut, so asking for 5 from index 8 of 10
// removes 2. Flags are cleared and the first row's top is read while the rows are still in fItems.
// A smaller selected count afterwards means the selection changed, and that is reported last, when
// rows, ranges and indexes agree again.
bool BListView::RemoveItems(int32 index, int32 count)
{
    if (index < 0 || count <= 0 || index >= CountItems())
        return false;
    count = std::min(count, CountItems() - index);
    const int32 selectedBefore = fSelection->Count();
    for (int32 i = index; i < index + count; ++i)
        fItems[size_t(i)]->Deselect();
    const float top = ItemFrame(index).top;
    fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
    RowsRemoved(index, count);
    const bool selectionChanged = fSelection->Count() != selectedBefore;
    BRect visible = Bounds();
    if (top <= visible.bottom)
        Invalidate(BRect(visible.left, std::max(top, visible.top), visible.right, visible.bottom));
    UpdateScrollBars();
    if (selectionChanged)
        NotifySelection();
    return true;
}

// Called after the rows have left fItems, with the index and count they had. With index 2 and
// count 3, a stored index of 6 becomes 3, an index of 3 becomes -1 because its row is gone, and 1
// stays.
void BListView::RowsRemoved(int32 index, int32 count)
{
    fSelection->Erase(index, count);
    for (int32* i : {&fAnchor, &fTrackRow, &fCaret}) {
        if (*i >= index + count)
            *i -= count;
        else if (*i >= index)
            *i = -1;
    }
    // An empty list counts as uniform. With rows left, fUniform is not worked out again here: if
    // the odd row was the one removed, EnsureTops notices on its next walk.
    if (fItems.empty())
        fUniform = true;
    fTopsValid = false;
}

// Clears the rows' flags through the ranges, so that work follows the number of selected rows and
// not the length of the list. The rows are dropped before ScrollTo, which clamps against
// DataHeight and now finds 0. The selection is reported last, when the list is already empty.
void BListView::MakeEmpty()
{
    const bool hadSelection = !fSelection->IsEmpty();
    for (const kit::RowRanges::Range& range : fSelection->Ranges())
        for (int32 i = range.begin; i < range.end && i < CountItems(); ++i)
            fItems[size_t(i)]->Deselect();
    fSelection->Clear();
    std::vector<BListItem*>().swap(fItems); // give the memory back: lists can be long
    std::vector<float>().swap(fTops);
    fTopsValid = false;
    fUniform = true;
    fAnchor = fTrackRow = fCaret = -1;
    fTracking = false;
    ScrollTo(BPoint(LeftTop().x, 0));
    Invalidate();
    UpdateScrollBars();
    if (hadSelection)
        NotifySelection();
}

BListItem* BListView::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[size_t(index)];
}

// Searches the list from the start, so the cost grows with its length. A null row gives -1, which
// the reordering methods use to keep an unset anchor or caret unset.
int32 BListView::IndexOf(const BListItem* item) const
{
    if (item == nullptr)
        return -1;
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

// Finds the row at a height in the list; x plays no part. Returns -1 above the first row, below
// the last one and in an empty list. With rows 16 high, y 40 gives 2.5 and so row 2; the min
// catches a quotient that rounding lifts to the row count.
int32 BListView::IndexOf(BPoint point) const
{
    if (fItems.empty() || point.y < 0 || point.y >= DataHeight())
        return -1;
    if (fUniform) {
        if (fRowHeight <= 0)
            return -1;
        return std::min(int32(point.y / fRowHeight), CountItems() - 1);
    }
    EnsureTops();
    // Finds the first top beyond the point; the row before it holds the point. With tops 0, 10,
    // 30, 45, y 10 finds the 30 at position 2, so the answer is row 1.
    auto it = std::upper_bound(fTops.begin(), fTops.end(), point.y);
    return std::clamp(int32(it - fTops.begin()) - 1, 0, CountItems() - 1);
}

// Anchor and caret follow their rows: they are remembered as pointers and looked up again after
// the swap. The rows keep their selected flags, from which SelectionReordered rebuilds the ranges.
// The same rows stay selected, so no selection change is reported.
bool BListView::SwapItems(int32 a, int32 b)
{
    if (ItemAt(a) == nullptr || ItemAt(b) == nullptr)
        return false;
    BListItem* anchor = ItemAt(fAnchor);
    BListItem* caret = ItemAt(fCaret);
    std::swap(fItems[size_t(a)], fItems[size_t(b)]);
    HeightsChanged();
    SelectionReordered();
    fAnchor = IndexOf(anchor);
    fCaret = IndexOf(caret);
    return true;
}

// `to` is the row's index in the finished list, because the insert happens after the erase: moving
// 1 to 3 in A B C D gives A C D B.
bool BListView::MoveItem(int32 from, int32 to)
{
    if (ItemAt(from) == nullptr || ItemAt(to) == nullptr)
        return false;
    BListItem* anchor = ItemAt(fAnchor);
    BListItem* caret = ItemAt(fCaret);
    BListItem* item = fItems[size_t(from)];
    fItems.erase(fItems.begin() + from);
    fItems.insert(fItems.begin() + to, item);
    HeightsChanged();
    SelectionReordered();
    fAnchor = IndexOf(anchor);
    fCaret = IndexOf(caret);
    return true;
}

// The new row takes over the old one's selected state, so the ranges in fSelection stay right as
// they are and no change is reported. Passing the row that is already at `index` is allowed and
// measures it again; a row from elsewhere in the list is refused.
bool BListView::ReplaceItem(int32 index, BListItem* item)
{
    if (ItemAt(index) == nullptr || item == nullptr || (item != ItemAt(index) && HasItem(item)))
        return false;
    BListItem* old = fItems[size_t(index)];
    const bool wasSelected = old->IsSelected();
    old->Deselect();
    fItems[size_t(index)] = item;
    item->Update(this, &fItemFont);
    // A lone row sets a new common height and the list stays uniform: the comma expression stores
    // the height and yields true. Among several rows, a different height ends the uniform layout.
    if (fUniform && item->Height() != fRowHeight)
        fUniform = CountItems() == 1 ? (fRowHeight = item->Height(), true) : false;
    if (wasSelected)
        item->Select();
    else
        item->Deselect();
    HeightsChanged();
    return true;
}

// `compare` gets pointers to the row pointers, as with qsort, so it must read its arguments as
// BListItem* const*. Rows that compare equal keep their order.
void BListView::SortItems(int (*compare)(const void*, const void*))
{
    if (compare == nullptr || fItems.size() < 2)
        return;
    BListItem* anchor = ItemAt(fAnchor);
    BListItem* caret = ItemAt(fCaret);
    std::stable_sort(fItems.begin(), fItems.end(),
                     [compare](BListItem* const& a, BListItem* const& b) { return compare(&a, &b) < 0; });
    HeightsChanged();
    SelectionReordered();
    fAnchor = IndexOf(anchor);
    fCaret = IndexOf(caret);
}

void BListView::HeightsChanged()
{
    fTopsValid = false;
    Invalidate();
    UpdateScrollBars();
}

// --- Geometry ---------------------------------------------------------------

void BListView::EnsureTops() const
{
    if (fTopsValid)
        return;
    // One entry more than there are rows: the last is the total height, which DataHeight returns.
    // Heights 10, 20 and 15 give 0, 10, 30, 45.
    fTops.resize(fItems.size() + 1);
    float top = 0;
    bool uniform = true;
    for (size_t i = 0; i < fItems.size(); ++i) {
        fTops[i] = top;
        top += fItems[i]->Height();
        uniform = uniform && fItems[i]->Height() == fItems[0]->Height();
    }
    fTops[fItems.size()] = top;
    fTopsValid = true;
    // Equal heights make the table needless, so it is dropped and fUniform is set, even though the
    // method is const. Callers must look at fUniform again after EnsureTops and before reading
    // fTops, which may be empty by then.
    auto* self = const_cast<BListView*>(this);
    if (uniform) {
        // Back to arithmetic positions (for instance after the odd row left).
        self->fUniform = true;
        self->fRowHeight = fItems.empty() ? 0 : fItems[0]->Height();
        std::vector<float>().swap(fTops);
        self->fTopsValid = false;
    }
}

float BListView::ItemTop(int32 index) const
{
    if (fUniform)
        return float(index) * fRowHeight;
    EnsureTops();
    if (fUniform)
        return float(index) * fRowHeight;
    return fTops[size_t(index)];
}

float BListView::DataHeight() const
{
    if (fUniform)
        return float(fItems.size()) * fRowHeight;
    EnsureTops();
    if (fUniform)
        return float(fItems.size()) * fRowHeight;
    return fTops.back();
}

float BListView::DataWidth() const { return Bounds().Width() + 1; }

// A BRect includes its right and bottom edges, hence the -1: row 2 of rows 16 high spans 32 to 47.
// An index outside the list gives a rectangle whose IsValid is false, and InvalidateItem and
// ScrollToItem rely on that to do nothing.
BRect BListView::ItemFrame(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return BRect();
    const float top = ItemTop(index);
    const float right = std::max(Bounds().right, DataWidth() - 1);
    return BRect(0, top, right, top + fItems[size_t(index)]->Height() - 1);
}

void BListView::InvalidateItem(int32 index)
{
    BRect frame = ItemFrame(index);
    if (frame.IsValid() && frame.Intersects(Bounds()))
        Invalidate(frame & Bounds());
}

// Gives the rows between two heights, both ends included; 0 and -1 mean none, so a loop from first
// to last does not run. A bottom below the last row ends at that row: with 10 rows 16 high, 40 to
// 199 gives rows 2 to 9.
void BListView::VisibleRange(float top, float bottom, int32* first, int32* last) const
{
    *first = 0;
    *last = -1;
    if (fItems.empty() || bottom < 0 || top >= DataHeight())
        return;
    *first = std::max(IndexOf(BPoint(0, std::max(top, 0.0f))), 0);
    int32 end = IndexOf(BPoint(0, bottom));
    *last = end < 0 ? CountItems() - 1 : end;
}

// Counts the whole rows that fit in the view, using the average height when heights are mixed: 100
// pixels and rows 16 high give 6. The result is at least 1, so that the page keys still move in a
// very low view.
int32 BListView::RowsPerPage() const
{
    const float height = Bounds().Height() + 1;
    float row = fUniform ? fRowHeight : (fItems.empty() ? kDefaultRowHeight : DataHeight() / float(CountItems()));
    if (row <= 0)
        row = kDefaultRowHeight;
    return std::max(1, int32(height / row));
}

// Keeps the view within the rows and on whole pixels: 160 pixels of rows in a view of 100 scroll
// from 0 to 60. NaN is replaced first because comparisons with it are false, so it would pass
// through the clamp.
BPoint BListView::ClampScroll(BPoint where) const
{
    BRect bounds = Bounds();
    const float maxY = std::max(0.0f, DataHeight() - (bounds.Height() + 1));
    const float maxX = std::max(0.0f, DataWidth() - (bounds.Width() + 1));
    if (std::isnan(where.x))
        where.x = 0;
    if (std::isnan(where.y))
        where.y = 0;
    return BPoint(roundf(std::clamp(where.x, 0.0f, maxX)), roundf(std::clamp(where.y, 0.0f, maxY)));
}

void BListView::ScrollTo(BPoint where)
{
    BPoint clamped = ClampScroll(where);
    if (clamped != LeftTop())
        BView::ScrollTo(clamped);
}

BScrollBar* BListView::ScrollBarFor(orientation direction) const { return BView::ScrollBar(direction); }

// Rows come by the million: the bars are brought up to date once, when the
// list next draws, however many rows came or went in between. A one-pixel
// invalidation makes sure it draws.
void BListView::UpdateScrollBars()
{
    // Further calls stop here until SyncScrollBars clears the flag. Without a window there is
    // nothing to invalidate, and AttachedToWindow syncs the bars itself.
    if (fBarsStale)
        return;
    fBarsStale = true;
    if (Window() != nullptr)
        Invalidate(BRect(LeftTop(), LeftTop()));
}

void BListView::SyncScrollBars()
{
    fBarsStale = false;
    BRect bounds = Bounds();
    const float visibleHeight = bounds.Height() + 1;
    const float visibleWidth = bounds.Width() + 1;
    const float dataHeight = DataHeight();
    const float dataWidth = DataWidth();
    const float row = fUniform && fRowHeight > 0 ? fRowHeight : kDefaultRowHeight;

    if (BScrollBar* bar = ScrollBarFor(B_VERTICAL)) {
        // A page step is the visible height less one row, so one row stays in sight as a guide.
        // With 400 pixels of rows, 100 visible and rows 16 high, the page step is 84, the
        // proportion 0.25 and the range 0 to 300.
        bar->SetSteps(row, std::max(row, visibleHeight - row));
        bar->SetProportion(dataHeight > 0 ? std::min(1.0f, visibleHeight / dataHeight) : 1.0f);
        bar->SetRange(0, std::max(0.0f, dataHeight - visibleHeight));
    }
    if (BScrollBar* bar = ScrollBarFor(B_HORIZONTAL)) {
        bar->SetSteps(20, std::max(20.0f, visibleWidth - 20));
        bar->SetProportion(dataWidth > 0 ? std::min(1.0f, visibleWidth / dataWidth) : 1.0f);
        bar->SetRange(0, std::max(0.0f, dataWidth - visibleWidth));
    }
    // Fewer rows or a taller view can leave the list scrolled past its end, so the position is
    // brought back into range, with or without bars.
    BPoint clamped = ClampScroll(LeftTop());
    if (clamped != LeftTop())
        ScrollTo(clamped);
}

// --- Selection --------------------------------------------------------------

bool BListView::SelectOne(int32 index, bool selected)
{
    // The flag and the range change as a pair, and the result says whether anything changed.
    // Reporting is left to the caller, so that several changes can end in one notification.
    BListItem* item = ItemAt(index);
    if (item == nullptr || item->IsSelected() == selected)
        return false;
    if (selected) {
        item->Select();
        fSelection->Add(index, index + 1);
    } else {
        item->Deselect();
        fSelection->Remove(index, index + 1);
    }
    InvalidateItem(index);
    return true;
}

void BListView::InvalidateRun(int32 from, int32 to)
{
    if (from > to)
        return;
    const BRect bounds = Bounds();
    BRect area = ItemFrame(from) | ItemFrame(to);
    area = area & bounds;
    if (area.IsValid())
        Invalidate(area);
}

// Sets the rows from `from` to `to`, both included, after cutting the run to the list. An empty
// run is allowed and returns false; callers that cut a run around rows to keep count on this.
// fSelection takes ranges without their end, hence the to + 1.
bool BListView::SetRun(int32 from, int32 to, bool selected)
{
    from = std::max(from, 0);
    to = std::min(to, CountItems() - 1);
    if (from > to)
        return false;
    // Rows' own flags follow the ranges; one invalidation covers the run.
    bool changed = false;
    for (int32 i = from; i <= to; ++i) {
        BListItem* item = fItems[size_t(i)];
        if (item->IsSelected() != selected) {
            changed = true;
            if (selected)
                item->Select();
            else
                item->Deselect();
        }
    }
    if (!changed)
        return false;
    if (selected)
        fSelection->Add(from, to + 1);
    else
        fSelection->Remove(from, to + 1);
    InvalidateRun(from, to);
    return true;
}

// Returns a copy, because callers loop over it while SetRun changes fSelection. A range from 3 to
// 6, end not included, becomes the run 3 to 5.
std::vector<BListView::Run> BListView::SelectedRuns() const
{
    std::vector<Run> runs;
    runs.reserve(fSelection->Ranges().size());
    for (const kit::RowRanges::Range& range : fSelection->Ranges())
        runs.push_back(Run{range.begin, range.end - 1});
    return runs;
}

// Without `extend`, deselects what lies on either side of `index` and leaves the row itself alone.
// With 2 to 6 selected, Select(4) clears 2 to 3 and 5 to 6. Selecting the row that is already the
// whole selection changes nothing and sends no notification, but still moves the anchor.
void BListView::Select(int32 index, bool extend)
{
    if (ItemAt(index) == nullptr)
        return;
    bool changed = false;
    if (fListType == B_SINGLE_SELECTION_LIST || !extend) {
        for (const Run& run : SelectedRuns()) {
            changed |= SetRun(run.from, std::min(run.to, index - 1), false);
            changed |= SetRun(std::max(run.from, index + 1), run.to, false);
        }
    }
    changed |= SelectOne(index, true);
    fAnchor = index;
    if (changed)
        NotifySelection();
}

// Accepts the ends in either order and cuts them to the list. In a multiple selection list it
// leaves fAnchor alone, so callers can stretch a range from a fixed end; a single selection list
// takes the lower row only.
void BListView::Select(int32 from, int32 to, bool extend)
{
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, CountItems() - 1);
    if (from > to)
        return;
    if (fListType == B_SINGLE_SELECTION_LIST) {
        Select(from, false);
        return;
    }
    bool changed = false;
    if (!extend) {
        for (const Run& run : SelectedRuns()) {
            changed |= SetRun(run.from, std::min(run.to, from - 1), false);
            changed |= SetRun(std::max(run.from, to + 1), run.to, false);
        }
    }
    changed |= SetRun(from, to, true);
    if (changed)
        NotifySelection();
}

void BListView::SelectAll()
{
    if (fItems.empty() || fListType == B_SINGLE_SELECTION_LIST)
        return;
    Select(0, CountItems() - 1);
}

bool BListView::IsItemSelected(int32 index) const
{
    BListItem* item = ItemAt(index);
    return item != nullptr && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 n) const { return fSelection->Nth(n); }

int32 BListView::CountSelected() const { return fSelection->Count(); }

void BListView::Deselect(int32 index)
{
    if (SelectOne(index, false))
        NotifySelection();
}

// The range -1 to -2 is empty, which DeselectExcept takes as nothing to keep.
void BListView::DeselectAll() { DeselectExcept(-1, -2); }

void BListView::DeselectExcept(int32 from, int32 to)
{
    bool changed = false;
    for (const Run& run : SelectedRuns()) {
        if (from > to) {
            changed |= SetRun(run.from, run.to, false);
            continue;
        }
        changed |= SetRun(run.from, std::min(run.to, from - 1), false);
        changed |= SetRun(std::max(run.from, to + 1), run.to, false);
    }
    if (changed)
        NotifySelection();
}

void BListView::SelectionReordered()
{
    // The rows moved: their own flags say where the selection went.
    fSelection->Clear();
    // Start of the selected run being read, or -1 between runs. Flags 0 1 1 0 1 add the ranges 1
    // to 3 and 4 to 5, ends not included; the second reaches the end of the list and is added
    // after the loop.
    int32 begin = -1;
    for (int32 i = 0; i < CountItems(); ++i) {
        const bool selected = fItems[size_t(i)]->IsSelected();
        if (selected && begin < 0)
            begin = i;
        else if (!selected && begin >= 0) {
            fSelection->Add(begin, i);
            begin = -1;
        }
    }
    if (begin >= 0)
        fSelection->Add(begin, CountItems());
    if (fAnchor >= CountItems())
        fAnchor = -1;
    if (fCaret >= CountItems())
        fCaret = -1;
}

void BListView::SetAnchor(int32 index) { fAnchor = ItemAt(index) != nullptr ? index : -1; }

void BListView::SetFocusRow(int32 index) { fCaret = ItemAt(index) != nullptr ? index : -1; }

// Scrolls as little as needed. In a view 100 pixels high, a row at 160 to 175 below the view
// scrolls it to 76, which puts the row at the bottom edge. For a row taller than the view, the min
// picks its top instead.
void BListView::ScrollToItem(int32 index)
{
    BRect frame = ItemFrame(index);
    if (!frame.IsValid())
        return;
    BRect bounds = Bounds();
    if (frame.top < bounds.top)
        ScrollTo(BPoint(bounds.left, frame.top));
    else if (frame.bottom > bounds.bottom)
        ScrollTo(BPoint(bounds.left, std::min(frame.top, frame.bottom - bounds.Height())));
}

void BListView::ScrollToSelection() { ScrollToItem(CurrentSelection(0)); }

void BListView::SelectionChanged() {}

// The hook runs before the message is sent. The null check matters: Invoke takes a null message as
// a request for the invocation message, and would send that for a mere selection change.
void BListView::NotifySelection()
{
    SelectionChanged();
    if (fSelectionMessage != nullptr)
        Invoke(fSelectionMessage);
}

// The list owns the message and deletes it when another replaces it. Setting the same one again
// returns early, or it would be deleted and then kept.
void BListView::SetSelectionMessage(BMessage* message)
{
    if (message == fSelectionMessage)
        return;
    delete fSelectionMessage;
    fSelectionMessage = message;
}

void BListView::SetInvocationMessage(BMessage* message) { SetMessage(message); }

void BListView::SetContextMenuMessage(BMessage* message)
{
    if (message == fContextMenuMessage)
        return;
    delete fContextMenuMessage;
    fContextMenuMessage = message;
}

// A request on an unselected row selects that row alone first, while one on a selected row keeps
// the whole selection, so the menu can apply to several rows. Without a context menu message, or
// outside the rows, nothing happens.
void BListView::AskContextMenu(int32 index, BPoint where, bool keyboard)
{
    if (fContextMenuMessage == nullptr || index < 0 || index >= CountItems())
        return;
    if (!IsItemSelected(index))
        Select(index);
    fCaret = index;
    // The stored message serves as a template: fields added to it directly would pile up with each
    // request.
    BMessage copy(*fContextMenuMessage);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("index", index);
    copy.AddPoint("where", where);
    copy.AddBool("keyboard", keyboard);
    if (Target() == nullptr && Window() != nullptr)
        Window()->PostMessage(&copy);
    else
        BInvoker::Invoke(&copy);
}

status_t BListView::Invoke(BMessage* message)
{
    BMessage* base = message != nullptr ? message : Message();
    if (base == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*base);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    // Invoking names the focus row when it is selected (Enter or a double click
    // on one of many); a selection message names the first selected row.
    const bool invoking = base != fSelectionMessage;
    copy.AddInt32("index", invoking && IsItemSelected(fCaret) ? fCaret : CurrentSelection(0));
    if (Target() == nullptr && Window() != nullptr)
        return Window()->PostMessage(&copy);
    return BInvoker::Invoke(&copy);
}

// Going to single selection with several rows selected keeps the first of them and reports the
// change.
void BListView::SetListType(list_view_type type)
{
    if (type == fListType)
        return;
    fListType = type;
    if (type == B_SINGLE_SELECTION_LIST && fSelection->Count() > 1)
        DeselectExcept(fSelection->First(), fSelection->First());
}

// --- Hooks ------------------------------------------------------------------

void BListView::Draw(BRect updateRect)
{
    // Comes before the rows to draw are worked out, since syncing can also scroll the list.
    if (fBarsStale)
        SyncScrollBars();
    int32 first, last;
    VisibleRange(updateRect.top, updateRect.bottom, &first, &last);
    // The update area has just been erased in the view colour: rows paint only what differs
    // from it, unless there is no view colour.
    const bool complete = ViewColor() == B_TRANSPARENT_COLOR;
    for (int32 i = first; i <= last; ++i) {
        BRect frame = ItemFrame(i);
        if (!frame.Intersects(updateRect))
            continue;
        // Colours, font or clipping that a row sets while drawing must not carry over to the next
        // row.
        PushState();
        fItems[size_t(i)]->DrawItem(this, frame, complete);
        PopState();
    }
}

// The modifiers in the message being handled belong to the moment of the event; the live keyboard
// state, used as a fallback, may have changed since.
uint32 BListView::CurrentModifiers() const
{
    int32 mods = 0;
    if (Window() != nullptr) {
        if (BMessage* message = Window()->CurrentMessage();
            message != nullptr && message->FindInt32("modifiers", &mods) == B_OK)
            return uint32(mods);
    }
    return modifiers();
}

void BListView::MouseDown(BPoint where)
{
    if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
        MakeFocus(true);
    const uint32 mods = CurrentModifiers();
    int32 clicks = 1;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);

    int32 buttons = B_PRIMARY_MOUSE_BUTTON;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("buttons", &buttons);

    const int32 index = IndexOf(where);
    if ((uint32(buttons) & B_SECONDARY_MOUSE_BUTTON) != 0 && fContextMenuMessage != nullptr) {
        // The secondary button asks for the row's context menu and does not drag a selection.
        AskContextMenu(index, where, false);
        return;
    }
    if (index < 0) {
        if ((mods & (B_SHIFT_KEY | B_COMMAND_KEY)) == 0)
            DeselectAll();
        return;
    }
    // A double click counts if both presses hit the same row, which fTrackRow remembers from the
    // first, and the row is still selected. Two quick clicks on different rows just select.
    if (clicks >= 2 && index == fTrackRow && IsItemSelected(index)) {
        fCaret = index;
        Invoke();
        return;
    }
    fCaret = index;
    // The anchor is the fixed end of a Shift range. With the anchor at 3, Shift-clicking 7 selects
    // 3 to 7, and Shift-clicking 1 after that selects 1 to 3 and clears 4 to 7. Holding Command as
    // well keeps what was selected before.
    if (fListType == B_MULTIPLE_SELECTION_LIST && (mods & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
        const int32 anchor = fAnchor;
        Select(anchor, index, (mods & B_COMMAND_KEY) != 0);
        fAnchor = anchor;
    } else if (fListType == B_MULTIPLE_SELECTION_LIST && (mods & B_COMMAND_KEY) != 0) {
        if (IsItemSelected(index))
            Deselect(index);
        else
            Select(index, true);
        fAnchor = index;
    } else {
        Select(index);
    }
    fTrackRow = index;
    fTracking = true;
    // Keeps pointer events coming while the button is down, also outside the view, so that
    // dragging goes on there and MouseUp arrives to end it.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BListView::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    if (!fTracking || fItems.empty())
        return;
    // Dragging moves the selection along; beyond the ends it follows the first or last row.
    int32 index = IndexOf(where);
    if (index < 0)
        index = where.y < 0 ? 0 : CountItems() - 1;
    if (index == fTrackRow)
        return;
    fTrackRow = index;
    fCaret = index;
    if (fListType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
        const int32 anchor = fAnchor;
        Select(anchor, index, false);
        fAnchor = anchor;
    } else {
        Select(index);
    }
    ScrollToItem(index);
}

void BListView::MouseUp(BPoint /*where*/) { fTracking = false; }

// Takes an index beyond either end and clamps it, so the key handler can add or subtract without
// checks. Without `extend`, Select also moves the anchor here, which makes this row the start of
// the next Shift range.
void BListView::MoveSelectionTo(int32 index, bool extend)
{
    if (fItems.empty())
        return;
    index = std::clamp(index, 0, CountItems() - 1);
    if (extend && fListType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
        const int32 anchor = fAnchor;
        Select(anchor, index, false);
        fAnchor = anchor;
    } else {
        Select(index);
    }
    fCaret = index;
    ScrollToItem(index);
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0 || bytes == nullptr) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    const uint32 mods = CurrentModifiers();
    if ((mods & B_COMMAND_KEY) != 0 && numBytes == 1 && (bytes[0] == 'a' || bytes[0] == 'A') &&
        fListType == B_MULTIPLE_SELECTION_LIST) {
        SelectAll();
        return;
    }
    const BMessage* keyMessage = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    if (fContextMenuMessage != nullptr &&
        is_context_menu_key(bytes, keyMessage != nullptr ? keyMessage->GetInt32("key", 0) : 0, mods)) {
        const int32 row = IsItemSelected(fCaret) ? fCaret : CurrentSelection(0);
        if (row >= 0) {
            // Scrolling comes first, so that the point handed to the menu, at the row's lower
            // edge, is taken from a row that is in view.
            ScrollToItem(row);
            const BRect frame = ItemFrame(row);
            AskContextMenu(row, BPoint(std::max(frame.left, Bounds().left) + 12, frame.bottom), true);
        }
        return;
    }
    const bool extend = (mods & B_SHIFT_KEY) != 0 && fListType == B_MULTIPLE_SELECTION_LIST;
    // Where the keyboard stands: the end of a Shift range, else the selection.
    int32 current = extend && fCaret >= 0 && fCaret < CountItems() ? fCaret : CurrentSelection(0);
    // Without Shift, movement continues from the focus row while it is selected. After Shift has
    // stretched a range from 2 down to 5, the down arrow goes to 6 and not to 3, which the first
    // selected row would give.
    if (!extend && fListType == B_MULTIPLE_SELECTION_LIST && fCaret >= 0 && IsItemSelected(fCaret))
        current = fCaret;
    const int32 last = CountItems() - 1;
    switch (uint8(bytes[0])) {
    case B_UP_ARROW: MoveSelectionTo(current < 0 ? 0 : current - 1, extend); break;
    case B_DOWN_ARROW: MoveSelectionTo(current < 0 ? 0 : current + 1, extend); break;
    case B_PAGE_UP: MoveSelectionTo(current < 0 ? 0 : current - RowsPerPage(), extend); break;
    case B_PAGE_DOWN: MoveSelectionTo(current < 0 ? RowsPerPage() - 1 : current + RowsPerPage(), extend); break;
    case B_HOME: MoveSelectionTo(0, extend); break;
    case B_END: MoveSelectionTo(last, extend); break;
    case B_ENTER:
        if (CurrentSelection(0) >= 0)
            Invoke();
        break;
    default: BView::KeyDown(bytes, numBytes); break;
    }
}

void BListView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_SELECT_ALL: SelectAll(); return;
    case B_MOUSE_WHEEL_CHANGED: {
        float dx = 0, dy = 0;
        message->FindFloat("be:wheel_delta_x", &dx);
        message->FindFloat("be:wheel_delta_y", &dy);
        // Rows may have come or gone since the last draw, and the bars that take over the wheel
        // message need the current range.
        if (fBarsStale)
            SyncScrollBars();
        BScrollBar* vertical = ScrollBarFor(B_VERTICAL);
        BScrollBar* horizontal = ScrollBarFor(B_HORIZONTAL);
        if (dy != 0 && vertical != nullptr)
            vertical->MessageReceived(message);
        else if (dx != 0 && horizontal != nullptr)
            horizontal->MessageReceived(message);
        else if (dy != 0 || dx != 0) {
            // With no bar to pass the message to, the list scrolls itself: a vertical delta of 1
            // with rows 16 high moves it 48 pixels.
            const float row = fUniform && fRowHeight > 0 ? fRowHeight : kDefaultRowHeight;
            ScrollTo(LeftTop() + BPoint(dx * kWheelRows * 20, dy * kWheelRows * row));
        }
        return;
    }
    default: BView::MessageReceived(message); break;
    }
}

void BListView::MakeFocus(bool focused)
{
    BView::MakeFocus(focused);
    if (fScrollView != nullptr)
        fScrollView->SetBorderHighlighted(focused);
}

void BListView::AttachedToWindow()
{
    BView::AttachedToWindow();
    BFont font;
    GetFont(&font);
    // Being attached can change the font the view ends up with. Rows are measured again only if it
    // did, as that calls Update on each of them.
    if (font != fItemFont) {
        fItemFont = font;
        for (BListItem* item : fItems)
            item->Update(this, &fItemFont);
        fTopsValid = false;
    }
    SyncScrollBars();
}

void BListView::FrameResized(float /*newWidth*/, float /*newHeight*/)
{
    SyncScrollBars();
    // Row frames reach to the view's right edge, so a new width changes them all.
    Invalidate();
}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
    fScrollView = scrollView;
    SyncScrollBars();
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    // Read back from the view because `mask` may apply just some of the font's properties. The
    // rows are then measured with the combined font, and their heights compared to see whether one
    // shared height still holds.
    GetFont(&fItemFont);
    for (BListItem* item : fItems)
        item->Update(this, &fItemFont);
    if (!fItems.empty()) {
        fUniform = true;
        fRowHeight = fItems[0]->Height();
        for (BListItem* item : fItems)
            fUniform = fUniform && item->Height() == fRowHeight;
    }
    HeightsChanged();
}
