// BListView: a vertical list of rows (BListItem), each drawn by its own
// DrawItem, with single or multiple selection by mouse and keys.
//
// Mouse: a click selects the row under the pointer (Shift extends a range
// from the anchor, Ctrl/Command toggles one row in a multiple-selection list);
// a double click invokes. Keys (when focused): Up/Down, Page Up/Down, Home/End
// move the selection (Shift extends in a multiple-selection list), Ctrl/Command+A
// (or B_SELECT_ALL) selects every row of a multiple-selection list, Enter
// invokes. The row the keyboard or the last click stands on is the focus row;
// invoking names it.
//
// The selection is kept as ranges of rows beside each row's own flag, so that
// selecting, counting and walking a million selected rows costs the ranges.
// The list scrolls to keep the moved selection visible, and keeps the scroll
// bars of its BScrollView (or of any bar targeting it) in step.
//
// Rows of one height (the usual case) are positioned by arithmetic, so long
// lists cost nothing per row to lay out, hit-test or draw beyond the visible ones.
//
// The list never deletes rows: RemoveItem, MakeEmpty and the destructor leave
// them to whoever created them. Used on the window's thread with the window locked.
#pragma once

#include <Invoker.h>
#include <View.h>

#include <memory>
#include <vector>

class BListItem;
class BMessage;
class BScrollBar;
class BScrollView;
namespace kit {
class RowRanges;
}

enum list_view_type { B_SINGLE_SELECTION_LIST, B_MULTIPLE_SELECTION_LIST };

class BListView : public BView, public BInvoker {
public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BListView() override;

    // Adding fails (false) for a null row or an index outside 0..CountItems().
    // A row may be in one list once; inserting a row already there fails (appending
    // does not search the list, so that filling a long list stays linear).
    virtual bool AddItem(BListItem* item);
    virtual bool AddItem(BListItem* item, int32 index);
    // Inserts rows before `index` in one step (rows after them move down by their number),
    // as many AddItem calls would but in time linear in the list; fails (false, nothing added)
    // for an index outside 0..CountItems() or a null row. The rows must not be in the list.
    virtual bool AddList(const std::vector<BListItem*>& items, int32 index);
    virtual bool RemoveItem(BListItem* item);
    virtual BListItem* RemoveItem(int32 index);
    virtual bool RemoveItems(int32 index, int32 count);
    // Removes every row without deleting any.
    virtual void MakeEmpty();

    int32 CountItems() const { return int32(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    // Null outside 0..CountItems()-1.
    BListItem* ItemAt(int32 index) const;
    BListItem* FirstItem() const { return ItemAt(0); }
    BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
    bool HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }
    int32 IndexOf(const BListItem* item) const;
    // The row at a point in the list's coordinates, -1 for none.
    int32 IndexOf(BPoint point) const;
    BListItem* const* Items() const { return fItems.data(); }

    bool SwapItems(int32 a, int32 b);
    bool MoveItem(int32 from, int32 to);
    bool ReplaceItem(int32 index, BListItem* item);
    // Stable sort; `compare` gets pointers to two BListItem* elements.
    void SortItems(int (*compare)(const void*, const void*));

    // Row frame in the list's coordinates, invalid outside the list.
    BRect ItemFrame(int32 index) const;
    void InvalidateItem(int32 index);
    // Total height of all rows, and the width the rows need (the bounds' width by default).
    float DataHeight() const;
    virtual float DataWidth() const;

    virtual void SetListType(list_view_type type);
    list_view_type ListType() const { return fListType; }

    // Selecting in a single-selection list always replaces the selection.
    void Select(int32 index, bool extend = false);
    void Select(int32 from, int32 to, bool extend = false);
    bool IsItemSelected(int32 index) const;
    // The index of the n-th selected row, -1 when there are fewer selected.
    // Walking n = 0, 1, 2... costs one step per call.
    int32 CurrentSelection(int32 n = 0) const;
    int32 CountSelected() const;
    // Calls `visit(from, to)` for each run of selected rows (inclusive), top to bottom.
    template <typename Visit> void EachSelectedRun(Visit visit) const;
    // Selects every row of a multiple-selection list (nothing in a single list).
    void SelectAll();
    // The row the keyboard or the last click stands on, -1 for none. Invoking
    // names it ("index") when it is selected, else the first selected row.
    int32 FocusRow() const { return fCaret; }
    void Deselect(int32 index);
    void DeselectAll();
    void DeselectExcept(int32 from, int32 to);
    // Scrolls so that the first selected row is fully visible.
    void ScrollToSelection();
    // Scrolls as little as possible so that the row is fully visible.
    void ScrollToItem(int32 index);

    // Hook, called after the selection changed by any means.
    virtual void SelectionChanged();

    // Sent (copied) to the window when the selection changes / a row is invoked, with
    // "index" (int32, the first selected row) and "when"; the list keeps ownership.
    void SetSelectionMessage(BMessage* message);
    BMessage* SelectionMessage() const { return fSelectionMessage; }
    // The invocation message is the invoker's message (SetMessage); the target
    // is the window unless SetTarget names another.
    void SetInvocationMessage(BMessage* message);
    BMessage* InvocationMessage() const { return Message(); }
    // Posts a copy of `message` (or of the invocation message); B_BAD_VALUE without one.
    status_t Invoke(BMessage* message = nullptr) override;
    // Asks for a row's context menu: a click of the secondary button on a row (which selects the row
    // first unless it is selected already), or Shift+F10 or the Menu key for the focus row (the
    // selection's first row when the focus row is not selected) post a copy of this message to the
    // invocation's target with "index" (int32), "where" (BPoint, the list's coordinates: the pointer,
    // or the row's lower left corner for a key) and "keyboard" (bool). The list keeps ownership;
    // null (the default) asks for none.
    void SetContextMenuMessage(BMessage* message);
    BMessage* ContextMenuMessage() const { return fContextMenuMessage; }

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void MakeFocus(bool focused = true) override;
    void AttachedToWindow() override;
    void FrameResized(float newWidth, float newHeight) override;
    void TargetedByScrollView(BScrollView* scrollView) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void ScrollTo(BPoint where) override;
    using BView::ScrollTo;

    // The font rows are sized and drawn with (the list's own).
    const BFont& ItemFont() const { return fItemFont; }

    // The bars scrolling this list (from its BScrollView), null when none.
    BScrollBar* ScrollBarFor(orientation direction) const;

protected:
    // Marks the scroll bars for an update before the list next draws.
    void UpdateScrollBars();
    // Clamps a scroll position to what the rows and the bounds allow.
    BPoint ClampScroll(BPoint where) const;
    // First and last row that meet the vertical span [top, bottom]; first > last for none.
    void VisibleRange(float top, float bottom, int32* first, int32* last) const;
    // Moves the selection to `index` for the keyboard (extending with Shift in a
    // multiple-selection list) and scrolls it into view.
    void MoveSelectionTo(int32 index, bool extend);
    // Rows of the area the list shows, for paging.
    int32 RowsPerPage() const;
    // Recomputes the cached first/last selected rows after a reordering.
    void SelectionReordered();
    // Where a Shift range starts (after a reordering moved it).
    int32 Anchor() const { return fAnchor; }
    void SetAnchor(int32 index);
    // Where the focus row is (after a reordering moved it).
    void SetFocusRow(int32 index);
    // Modifier keys of the input being handled.
    uint32 CurrentModifiers() const;
    // Brings the scroll bars' ranges, proportions and steps up to date.
    void SyncScrollBars();
    // Lets subclasses reorder the row pointers (a sort) and then call SelectionReordered.
    std::vector<BListItem*>& MutableItems() { return fItems; }

private:
    void RowAdded(int32 index, BListItem* item);
    void RowsRemoved(int32 index, int32 count);
    void HeightsChanged();
    float ItemTop(int32 index) const;
    void EnsureTops() const;
    bool SelectOne(int32 index, bool selected);
    // Sets rows [from, to] (inclusive) to `selected`; true when any changed.
    bool SetRun(int32 from, int32 to, bool selected);
    void InvalidateRun(int32 from, int32 to);
    void NotifySelection();
    void AskContextMenu(int32 index, BPoint where, bool keyboard);
    struct Run {
        int32 from, to;
    };
    std::vector<Run> SelectedRuns() const;

    std::vector<BListItem*> fItems;
    list_view_type fListType;
    BScrollView* fScrollView = nullptr;
    BFont fItemFont;

    // Rows of one height are laid out by arithmetic; otherwise tops are cached.
    bool fUniform = true;
    float fRowHeight = 0;
    mutable std::vector<float> fTops; // fTops[i] = top of row i, fTops[n] = data height
    mutable bool fTopsValid = false;

    std::unique_ptr<kit::RowRanges> fSelection;
    int32 fAnchor = -1; // where a Shift range starts
    int32 fCaret = -1;  // where the keyboard last moved to
    bool fBarsStale = false;
    int32 fTrackRow = -1;
    bool fTracking = false;

    BMessage* fSelectionMessage = nullptr;
    BMessage* fContextMenuMessage = nullptr;
};

template <typename Visit> void BListView::EachSelectedRun(Visit visit) const
{
    for (const Run& run : SelectedRuns())
        visit(run.from, run.to);
}
