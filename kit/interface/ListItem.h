// BListItem: one row of a BListView. The list positions the row and asks it to
// draw itself (DrawItem) into the list view; the row keeps its own height,
// selection and outline state. A list never deletes its rows: whoever creates a
// row owns it, also after the list has let go of it.
#pragma once

#include <Rect.h>
#include <SupportDefs.h>

class BFont;
class BView;

class BListItem {
public:
    explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();

    float Height() const { return fHeight; }
    float Width() const { return fWidth; }
    void SetHeight(float height) { fHeight = height; }
    void SetWidth(float width) { fWidth = width; }

    // Selection state as the owning list keeps it; changing it here does not
    // redraw the list (use BListView::Select for that).
    bool IsSelected() const { return fSelected; }
    void Select() { fSelected = true; }
    void Deselect() { fSelected = false; }

    virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
    bool IsEnabled() const { return fEnabled; }

    bool IsExpanded() const { return fExpanded; }
    void SetExpanded(bool expanded) { fExpanded = expanded; }
    uint32 OutlineLevel() const { return fLevel; }
    void SetOutlineLevel(uint32 level) { fLevel = level; }

    // Draws the row into `owner` (the list view) inside `frame`, in the list's
    // coordinates. `complete` asks for the background too; the list always
    // passes true. Called on the window's thread while the list draws.
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;

    // Called when the row joins a list and when the list's font changes, so the
    // row can size itself. The default makes the row one line of `font` high.
    virtual void Update(BView* owner, const BFont* font);

private:
    float fWidth = 0;
    float fHeight = 0;
    uint32 fLevel;
    bool fSelected = false;
    bool fEnabled = true;
    bool fExpanded;
};
