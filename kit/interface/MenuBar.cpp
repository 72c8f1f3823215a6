/*
 * Keeps the bar's menus and shortcuts in step with its window. The fTracker pointer doubles as the
 * open or closed state: OpenMenu creates the tracker, the mouse handlers pass it points in window
 * coordinates, and the kMenuTrackingDone message, a detach or the destructor clears it. Shortcuts
 * are registered with the window for the whole item tree and come back as kMenuShortcut messages,
 * which name an item by its address.
 */
#include "MenuBar.h"

#include "controls/Look.h"
#include "controls/MenuTracker.h"

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <cctype>

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool resizeToFit)
    : BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit)
{
    _LayoutItems();
}

BMenuBar::~BMenuBar()
{
    // The tracker was added as a child of the window, not of the bar, so it is told that the bar
    // is gone rather than deleted here.
    if (fTracker) {
        fTracker->BarGone();
        fTracker = nullptr;
    }
}

void BMenuBar::AttachedToWindow()
{
    BMenu::AttachedToWindow();
    _AddShortcuts(this);
}

void BMenuBar::DetachedFromWindow()
{
    // This comes before the base call because _RemoveShortcuts does nothing once Window() is null.
    _RemoveShortcuts(this);
    if (fTracker) {
        // The window is losing the bar: the menus close without invoking anything.
        kit::MenuTracker* tracker = fTracker;
        // Clearing the pointer first means that a call back into _TrackerGone finds nothing left
        // to change.
        fTracker = nullptr;
        tracker->BarGone();
    }
    BMenu::DetachedFromWindow();
}

// Walks the tree depth first, so items in nested submenus get their shortcuts even when the title
// above them has none.
void BMenuBar::_AddShortcuts(BMenu* menu)
{
    BWindow* window = Window();
    if (!window)
        return;
    for (int32 i = 0; i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        uint32 mods = 0;
        char key = item->Shortcut(&mods);
        if (key) {
            BMessage message(kit::kMenuShortcut);
            message.AddPointer("item", item);
            // The cast through uint8 stops a signed char from being sign-extended: byte 0xE9
            // becomes 233, not 4294967273.
            window->AddShortcut(uint32(uint8(key)), mods, &message, this); // the window's rule keys it
        }
        if (item->Submenu())
            _AddShortcuts(item->Submenu());
    }
}

void BMenuBar::_RemoveShortcuts(BMenu* menu)
{
    BWindow* window = Window();
    if (!window)
        return;
    for (int32 i = 0; i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        uint32 mods = 0;
        char key = item->Shortcut(&mods);
        if (key)
            window->RemoveShortcut(uint32(uint8(key)), mods);
        if (item->Submenu())
            _RemoveShortcuts(item->Submenu());
    }
}

void BMenuBar::_ItemAdded(BMenuItem* item)
{
    // Before the bar is attached there is nothing to register with; AttachedToWindow later walks
    // the whole tree and picks up this item.
    if (!Window())
        return;
    uint32 mods = 0;
    char key = item->Shortcut(&mods);
    if (key) {
        BMessage message(kit::kMenuShortcut);
        message.AddPointer("item", item);
        Window()->AddShortcut(uint32(uint8(key)), mods, &message, this);
    }
    if (item->Submenu())
        _AddShortcuts(item->Submenu());
}

void BMenuBar::SetBorder(menu_bar_border border)
{
    fBorder = border;
    Invalidate();
}

BMenu* BMenuBar::OpenedMenu() const { return fTracker ? fTracker->Deepest() : nullptr; }

bool BMenuBar::OpenMenu(int32 index)
{
    BWindow* window = Window();
    BMenuItem* item = ItemAt(index);
    if (!window || !item)
        return false;
    // With a tracker already running, only the title changes, so MenusBeginning runs once per
    // tracking session, before any menu shows.
    if (!fTracker) {
        window->MenusBeginning();
        fTracker = new kit::MenuTracker(this);
        window->AddChild(fTracker);
        fTracker->GrabKeys();
    }
    fTracker->OpenTitle(index, false);
    return true;
}

// The comparison keeps a late call from an earlier tracker from clearing the pointer to a newer
// one.
void BMenuBar::_TrackerGone(kit::MenuTracker* tracker)
{
    if (fTracker == tracker)
        fTracker = nullptr;
}

void BMenuBar::MouseDown(BPoint where)
{
    if (fTracker) {
        fTracker->Down(ConvertToWindow(where));
        return;
    }
    BMenuItem* item = ItemAtPoint(where);
    if (!item || !IsEnabled())
        return;
    // The press that opens the menu also goes to the tracker, so it sees the gesture from press to
    // release.
    if (OpenMenu(IndexOf(item)))
        fTracker->Down(ConvertToWindow(where));
}

void BMenuBar::MouseUp(BPoint where)
{
    if (fTracker)
        fTracker->Up(ConvertToWindow(where));
}

void BMenuBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fTracker)
        fTracker->Moved(ConvertToWindow(where));
}

void BMenuBar::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kit::kMenuTrackingDone: {
        // A done message can arrive after the bar was detached, or while a newer tracker is still
        // in use; both are ignored.
        if (!fTracker || !fTracker->IsClosing())
            return;
        kit::MenuTracker* tracker = fTracker;
        // The choice is fetched before the tracker is deleted. The item is invoked last, when the
        // bar no longer tracks and the window has had MenusEnded.
        BMenuItem* chosen = tracker->Finish();
        fTracker = nullptr;
        tracker->RemoveSelf();
        delete tracker;
        if (BWindow* window = Window())
            window->MenusEnded();
        if (chosen)
            chosen->Invoke();
        return;
    }
    case kit::kMenuShortcut: {
        void* pointer = nullptr;
        if (message->FindPointer("item", &pointer) != B_OK || !Window() || Window()->KeyMenuBar() != this)
            return;
        // The item may have gone since the shortcut was made: look it up among ours.
        auto find = [&](auto&& self, BMenu* menu) -> BMenuItem* {
            for (int32 i = 0; i < menu->CountItems(); i++) {
                BMenuItem* item = menu->ItemAt(i);
                // Only addresses are compared, so the pointer from the message is not dereferenced
                // unless it matches an item still in the tree.
                if (item == pointer)
                    return item;
                if (item->Submenu())
                    if (BMenuItem* found = self(self, item->Submenu()))
                        return found;
            }
            return nullptr;
        };
        // The lambda receives itself as an argument because it has no name of its own to recurse
        // through.
        BMenuItem* item = find(find, this);
        if (item && item->IsEnabled())
            item->Invoke();
        return;
    }
    default: BMenu::MessageReceived(message);
    }
}

void BMenuBar::Draw(BRect)
{
    rgb_color high = HighColor();
    BRect b = Bounds();
    // Raised: light top and left, a dark line along the bottom.
    SetHighColor(look::kLight);
    StrokeLine(b.LeftTop(), b.RightTop());
    StrokeLine(b.LeftTop(), b.LeftBottom());
    SetHighColor(look::kShadow);
    // Drawn after the light lines, so the shadow wins at the two corners they share.
    StrokeLine(BPoint(b.left, b.bottom), BPoint(b.right, b.bottom));
    StrokeLine(BPoint(b.right, b.top), BPoint(b.right, b.bottom));
    for (int32 i = 0; i < CountItems(); i++)
        ItemAt(i)->Draw();
    SetHighColor(high);
}
