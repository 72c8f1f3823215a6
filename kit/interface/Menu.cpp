/*
 * Keeps an ordered list of items, gives each a frame in a row or a column, draws them and passes
 * mouse and key input to a tracker while one is set. Adding or removing an item goes through one
 * path that relinks the parent pointers, lays everything out again and asks for a redraw. Drawing
 * and hit-testing rely on the frames left by the last layout. The links between menus and their
 * parents carry the enabled state down and news of added items up to the root.
 */
#include "Menu.h"

#include "controls/Look.h"
#include "controls/MenuTracker.h"

#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <SeparatorItem.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// The 20 by 20 frame is only a placeholder, since fResizeToFit lets the layout set the real size.
BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 20, 20), name, B_FOLLOW_NONE, B_WILL_DRAW), fLayout(layout), fResizeToFit(true)
{
    SetViewColor(look::kPanel);
    SetLowColor(look::kPanel);
    // A menu is shown only while it is open.
    BView::Hide();
}

// Unlike the other constructor, this one leaves the view visible. B_WILL_DRAW is forced because
// without it Draw would not be called.
BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout, bool resizeToFit)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fLayout(layout), fResizeToFit(resizeToFit)
{
    SetViewColor(look::kPanel);
    SetLowColor(look::kPanel);
}

BMenu::~BMenu()
{
    // The tracker must hear of this first, while the items still exist.
    if (fTracker)
        fTracker->MenuGone(this);
    for (BMenuItem* item : fItems) {
        // Cleared before the delete so that the dying item does not point back at a half-destroyed
        // menu.
        item->fMenu = nullptr;
        delete item;
    }
}

void BMenu::AttachedToWindow()
{
    BView::AttachedToWindow();
    _LayoutItems();
}

bool BMenu::AddItem(BMenuItem* item) { return AddItem(item, CountItems()); }

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // An item belongs to one menu at a time. With 3 items, indexes 0 to 3 are accepted, and 3
    // appends.
    if (!item || item->fMenu || index < 0 || index > CountItems())
        return false;
    fItems.insert(fItems.begin() + index, item);
    item->fMenu = this;
    if (item->fSubmenu)
        item->fSubmenu->fSuper = this;
    // Called after the links are set, since it climbs fSuper to reach the root.
    _ItemAdded(item);
    _ItemsChanged();
    return true;
}

bool BMenu::AddItem(BMenu* menu) { return AddItem(menu, CountItems()); }

bool BMenu::AddItem(BMenu* menu, int32 index)
{
    if (!menu || menu->fSuperitem)
        return false;
    auto* item = new BMenuItem(menu);
    if (!AddItem(item, index)) {
        // Both links are cut before the wrapper goes, so the caller keeps a menu that can be added
        // again; a leftover fSuperitem would make the next try fail.
        item->fSubmenu = nullptr;
        menu->fSuperitem = nullptr;
        delete item;
        return false;
    }
    return true;
}

bool BMenu::AddSeparatorItem() { return AddItem(new BSeparatorItem()); }

// The item is not deleted: it passes to the caller, with its links and selection cleared so that
// another menu can take it.
bool BMenu::RemoveItem(BMenuItem* item)
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    if (it == fItems.end())
        return false;
    if (fSelected == item)
        fSelected = nullptr;
    fItems.erase(it);
    item->fMenu = nullptr;
    item->fSelected = false;
    if (item->fSubmenu)
        item->fSubmenu->fSuper = nullptr;
    _ItemsChanged();
    return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
    BMenuItem* item = ItemAt(index);
    if (item)
        RemoveItem(item);
    return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[size_t(index)];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
    BMenuItem* item = ItemAt(index);
    return item ? item->Submenu() : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

// Searches depth first: an item is tested before its submenu, and that submenu before the next
// item.
BMenuItem* BMenu::FindItem(const char* label) const
{
    if (!label)
        return nullptr;
    for (BMenuItem* item : fItems) {
        if (strcmp(item->Label(), label) == 0)
            return item;
        if (item->Submenu())
            if (BMenuItem* found = item->Submenu()->FindItem(label))
                return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : fItems) {
        // Items without a message never match, whatever command is sought.
        if (item->Message() && item->Command() == command)
            return item;
        if (item->Submenu())
            if (BMenuItem* found = item->Submenu()->FindItem(command))
                return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : fItems)
        if (item->IsMarked())
            return item;
    return nullptr;
}

// Reaches only the items present now, not those in submenus.
status_t BMenu::SetTargetForItems(BHandler* target)
{
    for (BMenuItem* item : fItems)
        item->SetTarget(target);
    return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    Invalidate();
}

// One disabled menu or superitem on the way up disables everything below it.
bool BMenu::IsEnabled() const
{
    if (!fEnabled)
        return false;
    if (fSuperitem && !fSuperitem->fEnabled)
        return false;
    return fSuper ? fSuper->IsEnabled() : true;
}

void BMenu::_ItemAdded(BMenuItem* item)
{
    // Shortcuts are kept by the menu bar at the root.
    BMenu* root = this;
    while (root->fSuper)
        root = root->fSuper;
    // The root has no fSuper, so this call goes no further up.
    if (root != this)
        root->_ItemAdded(item);
}

void BMenu::_ItemsChanged()
{
    _LayoutItems();
    Invalidate();
}

void BMenu::_LayoutItems()
{
    font_height fh;
    GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent) + std::ceil(fh.descent);
    if (fLayout == B_ITEMS_IN_ROW) {
        BRect b = Bounds();
        float height = fResizeToFit ? textHeight + 5 : b.Height();
        float x = b.left + 2;
        for (BMenuItem* item : fItems) {
            float w, h;
            item->GetContentSize(&w, &h);
            // Frames include their last pixel. With w = 30 the first item spans x 2 to 47 and the
            // next starts at 48.
            item->fFrame = BRect(x, b.top + 1, x + w + 15, b.top + height - 1);
            x += w + 16;
        }
        if (fResizeToFit && height != b.Height())
            ResizeTo(b.Width(), height);
        return;
    }
    // A column: items under each other inside a two pixel border.
    float width = 0;
    for (BMenuItem* item : fItems) {
        float w, h;
        item->GetContentSize(&w, &h);
        uint32 mods;
        char shortcut = item->Shortcut(&mods);
        // Reserves the same room for any shortcut, whatever its own modifiers.
        if (shortcut)
            w += 24 + StringWidth("Shift+Alt+Ctrl+W");
        if (item->Submenu())
            w += 16;
        width = std::max(width, w);
    }
    // A widest item of 50 gives 90; anything up to 40 gives the minimum of 80.
    width = std::max(width + 40, 80.0f);
    float y = 2;
    for (BMenuItem* item : fItems) {
        // With a text height of 15, a first item covers y 2 to 22 and the next starts at 23.
        float h = item->IsSeparator() ? 6 : textHeight + 6;
        item->fFrame = BRect(2, y, 2 + width - 1, y + h - 1);
        y += h;
    }
    // Sizes are one less than the pixels covered, so this leaves two pixels beyond the items; the
    // floor of 8 serves an empty menu.
    if (fResizeToFit)
        ResizeTo(width + 3, std::max(y + 1, 8.0f));
}

void BMenu::GetPreferredSize(float* width, float* height)
{
    // The size is read back from the bounds after layout, so asking may resize the view. Without
    // fResizeToFit the answer is the current size.
    _LayoutItems();
    if (width)
        *width = Bounds().Width();
    if (height)
        *height = Bounds().Height();
}

BMenuItem* BMenu::ItemAtPoint(BPoint where) const
{
    for (BMenuItem* item : fItems)
        if (item->Frame().Contains(where))
            return item;
    return nullptr;
}

BMenuItem* BMenu::SelectedItem() const { return fSelected; }

void BMenu::_Select(BMenuItem* item)
{
    if (item == fSelected)
        return;
    // The old item loses its highlight before the new one gains it; null just clears the
    // selection.
    if (fSelected)
        fSelected->Highlight(false);
    fSelected = item;
    if (item)
        item->Highlight(true);
}

void BMenu::Draw(BRect)
{
    rgb_color high = HighColor();
    BRect b = Bounds();
    look::Edges(this, b, look::kFrame, look::kFrame);
    look::Edges(this, b.InsetByCopy(1, 1), look::kLight, look::kShadow);
    for (BMenuItem* item : fItems)
        item->Draw();
    SetHighColor(high);
}

void BMenu::MouseDown(BPoint where)
{
    // The tracker takes window coordinates, while this hook gets the view's own.
    if (fTracker)
        fTracker->Down(ConvertToWindow(where));
}

void BMenu::MouseUp(BPoint where)
{
    if (fTracker)
        fTracker->Up(ConvertToWindow(where));
}

void BMenu::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fTracker)
        fTracker->Moved(ConvertToWindow(where));
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
    if (fTracker) {
        fTracker->Key(bytes, numBytes);
        // A key given to the tracker stops here and does not also reach BView.
        return;
    }
    BView::KeyDown(bytes, numBytes);
}
