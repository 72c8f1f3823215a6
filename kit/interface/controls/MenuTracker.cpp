/*
 * Turns mouse and key input into the opening, highlighting and closing of menus, for either a bar
 * or a pop-up menu. The view hooks convert points to window coordinates and pass them to Down, Up,
 * Moved and Key. These share the stack fOpen: the outermost menu comes first, and each later one
 * was opened from the one before it. Close sets fClosing, which makes further input return early,
 * and posts a message; Finish, run afterwards, detaches the menus and hands over the chosen item.
 */
#include "controls/MenuTracker.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Window.h>

#include <algorithm>

namespace kit {

MenuTracker::MenuTracker(BMenuBar* bar)
    : BView(bar->Window() ? bar->Window()->Bounds() : BRect(0, 0, 0, 0), "_menu_tracker_", B_FOLLOW_ALL, 0), fBar(bar)
{
    SetViewColor(B_TRANSPARENT_COLOR);
}

MenuTracker::MenuTracker(BWindow* window, BPopUpMenu* popUp)
    : BView(window->Bounds(), "_menu_tracker_", B_FOLLOW_ALL, 0), fPopUp(popUp)
{
    SetViewColor(B_TRANSPARENT_COLOR);
    // A pop-up menu is opened by a click or a key and stays open until something is chosen.
    fSticky = true;
}

MenuTracker::~MenuTracker()
{
    // The menus belong to their items (a pop-up menu to its opener), not to this view.
    _CloseFrom(0);
    if (fBar)
        fBar->_TrackerGone(this);
    if (BPopUpMenu* popUp = fPopUp) {
        fPopUp = nullptr;
        popUp->_TrackerGone(this);
    }
}

void MenuTracker::_Release()
{
    _CloseFrom(0);
    // The tracker stays in the window until the window goes, but takes no more input.
    if (Window() && Window()->_KeyGrab() == this)
        Window()->_SetKeyGrab(nullptr);
    if (!IsHidden())
        Hide();
}

void MenuTracker::BarGone()
{
    // With fBar null, _TitleAt answers -1 and OpenTitle and Key return early, so later input
    // cannot reach the bar that is gone.
    fBar = nullptr;
    _Release();
}

void MenuTracker::PopUpGone()
{
    fPopUp = nullptr;
    _Release();
}

// Submenus sit after their parent in fOpen, so closing from the menu's index takes them along:
// with A, B and C open and B going, _CloseFrom(1) detaches C and then B. A menu that is not open
// changes nothing.
void MenuTracker::MenuGone(BMenu* menu)
{
    auto it = std::find(fOpen.begin(), fOpen.end(), menu);
    if (it != fOpen.end())
        _CloseFrom(size_t(it - fOpen.begin()));
}

void MenuTracker::_OpenMenu(BMenu* menu, BPoint leftTop)
{
    menu->_LayoutItems();
    BRect bounds = Window()->Bounds();
    BRect frame = menu->Frame();
    float width = frame.Width();
    float height = frame.Height();
    // Keep the menu inside the window.
    leftTop.x = std::max(0.0f, std::min(leftTop.x, bounds.right - width));
    // The outer max wins when the menu is larger than the window, so its top and left edges stay
    // at 0. With a window bottom of 400 and a height of 120, a top of 350 becomes 280.
    leftTop.y = std::max(0.0f, std::min(leftTop.y, bounds.bottom - height));
    menu->MoveTo(leftTop);
    menu->fSelected = nullptr;
    menu->fTracker = this;
    AddChild(menu);
    fOpen.push_back(menu);
    menu->Show();
}

// Detaches menus from the deepest up until depth of them are left; 0 closes them all. Each is
// popped before the calls on it, so fOpen does not hold a menu that is half detached.
void MenuTracker::_CloseFrom(size_t depth)
{
    while (fOpen.size() > depth) {
        BMenu* menu = fOpen.back();
        fOpen.pop_back();
        menu->_Select(nullptr);
        menu->fTracker = nullptr;
        // Close may have hidden the menu already; a second Hide would not be matched by the one
        // Show in _OpenMenu.
        if (!menu->IsHidden())
            menu->Hide();
        RemoveChild(menu);
    }
}

void MenuTracker::OpenTitle(int32 index, bool pressed)
{
    if (!fBar || fClosing)
        return;
    BMenuItem* title = fBar->ItemAt(index);
    if (!title)
        return;
    if (index == fTitle && !fOpen.empty())
        return;
    _CloseFrom(0);
    // The title is recorded and highlighted even when it has no menu or is disabled; Up and Key
    // use fTitle to know where the bar stands.
    fTitle = index;
    fBar->_Select(title);
    fPressOpened = pressed;
    BMenu* menu = title->Submenu();
    if (!menu || !title->IsEnabled())
        return;
    BRect frame = fBar->ConvertToWindow(title->Frame());
    _OpenMenu(menu, BPoint(frame.left, fBar->ConvertToWindow(fBar->Bounds()).bottom + 1));
}

// With a window right edge of 400 and a menu 120 wide, a point at x 350 would reach 470, so the
// menu opens at 230 instead.
void MenuTracker::OpenPopUp(BPoint where)
{
    if (!fPopUp || fClosing || !Window())
        return;
    fPopUp->_LayoutItems();
    const BRect bounds = Window()->Bounds();
    const BRect frame = fPopUp->Frame();
    // Where it does not fit beside the point it opens on the point's other side; _OpenMenu then
    // keeps it inside the window.
    if (where.x + frame.Width() > bounds.right)
        where.x -= frame.Width();
    if (where.y + frame.Height() > bounds.bottom)
        where.y -= frame.Height();
    _OpenMenu(fPopUp, where);
}

void MenuTracker::SelectFirst()
{
    if (BMenu* menu = Deepest(); menu && !menu->SelectedItem())
        _Step(menu, 1);
}

// Answers -1 without a bar, outside it and between its titles, so callers need only test for title
// >= 0.
int32 MenuTracker::_TitleAt(BPoint point) const
{
    if (!fBar)
        return -1;
    BPoint local = fBar->ConvertFromWindow(point);
    if (!fBar->Bounds().Contains(local))
        return -1;
    BMenuItem* item = fBar->ItemAtPoint(local);
    return item ? fBar->IndexOf(item) : -1;
}

BMenu* MenuTracker::_MenuAt(BPoint point) const
{
    // The search runs from the deepest menu, so a submenu that overlaps its parent gets the point.
    for (auto it = fOpen.rbegin(); it != fOpen.rend(); ++it) {
        if ((*it)->Frame().Contains(ConvertFromWindow(point)))
            return *it;
    }
    return nullptr;
}

void MenuTracker::Moved(BPoint point)
{
    if (fClosing)
        return;
    int32 title = _TitleAt(point);
    if (title >= 0) {
        if (title != fTitle)
            OpenTitle(title, false);
        return;
    }
    BMenu* menu = _MenuAt(point);
    if (!menu) {
        // Off every menu: nothing is highlighted in the deepest one.
        if (BMenu* deepest = Deepest())
            if (!deepest->SelectedItem() || !deepest->SelectedItem()->Submenu())
                deepest->_Select(nullptr);
        return;
    }
    auto depth = size_t(std::find(fOpen.begin(), fOpen.end(), menu) - fOpen.begin());
    BMenuItem* item = menu->ItemAtPoint(menu->ConvertFromWindow(point));
    if (item && (item->IsSeparator()))
        item = nullptr;
    // An unchanged selection leaves everything as it is, which keeps a submenu open while the
    // pointer stays on its title or returns to it. On a change, depth + 1 keeps this menu and
    // closes those opened from it.
    if (item != menu->SelectedItem()) {
        _CloseFrom(depth + 1);
        menu->_Select(item);
        if (item && item->Submenu() && item->IsEnabled()) {
            BRect frame = menu->ConvertToWindow(item->Frame());
            _OpenMenu(item->Submenu(), BPoint(frame.right + 1, frame.top - 2));
        }
    }
}

void MenuTracker::Down(BPoint point)
{
    if (fClosing)
        return;
    int32 title = _TitleAt(point);
    if (title >= 0) {
        if (title == fTitle && fSticky) {
            Close(nullptr);
            return;
        }
        fSticky = false;
        OpenTitle(title, true);
        // OpenTitle returns early when the menu is open already, so the flag is set here as well;
        // Up reads it.
        fPressOpened = true;
        return;
    }
    if (!_MenuAt(point)) {
        // A click outside the menus closes them and goes no further.
        Close(nullptr);
        return;
    }
    fPressOpened = false;
    Moved(point);
}

void MenuTracker::Up(BPoint point)
{
    if (fClosing)
        return;
    int32 title = _TitleAt(point);
    if (title >= 0) {
        // An item of the bar itself (no menu under it) is chosen like any other.
        BMenuItem* item = fBar->ItemAt(title);
        if (item && !item->Submenu()) {
            _Choose(item);
            // _Choose ignores a disabled item and leaves fClosing false; tracking then ends with
            // nothing chosen.
            if (!fClosing)
                Close(nullptr);
            return;
        }
        // Releasing on the title that the press opened leaves the menu open.
        if (fPressOpened)
            fSticky = true;
        else if (fSticky && title == fTitle)
            Close(nullptr);
        fPressOpened = false;
        return;
    }
    fPressOpened = false;
    BMenu* menu = _MenuAt(point);
    if (!menu) {
        if (!fSticky)
            Close(nullptr);
        return;
    }
    BMenuItem* item = menu->ItemAtPoint(menu->ConvertFromWindow(point));
    _Choose(item);
    // After a choice this has no effect, since fClosing is set. After a release on a separator, a
    // disabled item or a submenu title, the menus stay open for further clicks.
    fSticky = true;
}

void MenuTracker::_Choose(BMenuItem* item)
{
    // Disabled items, separators and submenu titles do nothing.
    if (!item || item->IsSeparator() || !item->IsEnabled() || item->Submenu())
        return;
    Close(item);
}

// Moves the highlight to the next enabled item that is not a separator, wrapping at the ends:
// going up from 0 among 3 items gives (0 - 1 + 3) % 3 = 2. A negative index starts at the first or
// last item. The loop tries at most count items, so a menu with nothing to pick keeps its
// selection.
void MenuTracker::_Step(BMenu* menu, int direction)
{
    int32 count = menu->CountItems();
    if (count == 0)
        return;
    int32 index = menu->IndexOf(menu->SelectedItem());
    for (int32 n = 0; n < count; n++) {
        if (index < 0)
            index = direction > 0 ? 0 : count - 1;
        else
            index = (index + direction + count) % count;
        BMenuItem* item = menu->ItemAt(index);
        if (!item->IsSeparator() && item->IsEnabled()) {
            menu->_Select(item);
            return;
        }
    }
}

void MenuTracker::Key(const char* bytes, int32 numBytes)
{
    if (fClosing || numBytes < 1 || (!fBar && !fPopUp))
        return;
    BMenu* menu = Deepest();
    fSticky = true;
    switch (uint8(bytes[0])) {
    case B_ESCAPE:
        if (fOpen.size() > 1)
            _CloseFrom(fOpen.size() - 1);
        else
            Close(nullptr);
        break;
    case B_DOWN_ARROW:
        if (menu)
            _Step(menu, 1);
        break;
    case B_UP_ARROW:
        if (menu)
            _Step(menu, -1);
        break;
    case B_LEFT_ARROW:
    case B_RIGHT_ARROW: {
        bool right = uint8(bytes[0]) == B_RIGHT_ARROW;
        if (right && menu && menu->SelectedItem() && menu->SelectedItem()->Submenu()) {
            BMenuItem* item = menu->SelectedItem();
            BRect frame = menu->ConvertToWindow(item->Frame());
            _OpenMenu(item->Submenu(), BPoint(frame.right + 1, frame.top - 2));
            _Step(item->Submenu(), 1);
            break;
        }
        if (!right && fOpen.size() > 1) {
            _CloseFrom(fOpen.size() - 1);
            break;
        }
        // A pop-up menu has no titles to move across.
        if (!fBar)
            break;
        int32 count = fBar->CountItems();
        if (count > 0) {
            // Adding count keeps the left step from going negative: from title 0 of 4, left gives
            // (0 - 1 + 4) % 4 = 3. With no title yet, the step counts from title 0.
            int32 next = ((fTitle < 0 ? 0 : fTitle) + (right ? 1 : -1) + count) % count;
            OpenTitle(next, false);
            if (Deepest())
                _Step(Deepest(), 1);
        }
        break;
    }
    case B_ENTER:
    case B_SPACE:
        if (!menu && fBar && fTitle >= 0) {
            if (BMenuItem* item = fBar->ItemAt(fTitle); item && !item->Submenu())
                _Choose(item);
        } else if (menu && menu->SelectedItem()) {
            BMenuItem* item = menu->SelectedItem();
            if (item->Submenu()) {
                BRect frame = menu->ConvertToWindow(item->Frame());
                _OpenMenu(item->Submenu(), BPoint(frame.right + 1, frame.top - 2));
                _Step(item->Submenu(), 1);
            } else {
                _Choose(item);
            }
        }
        break;
    default: break;
    }
}

void MenuTracker::Close(BMenuItem* chosen)
{
    if (fClosing)
        return;
    fClosing = true;
    fChosen = chosen;
    // The menus are only hidden here; they stay in fOpen as children until Finish runs.
    for (BMenu* menu : fOpen)
        if (!menu->IsHidden())
            menu->Hide();
    Hide();
    if (fBar && fBar->Window())
        fBar->Window()->PostMessage(kMenuTrackingDone, fBar);
    else if (fPopUp && Window())
        Window()->PostMessage(kMenuTrackingDone, fPopUp);
}

void MenuTracker::GrabKeys()
{
    if (Window())
        Window()->_SetKeyGrab(this);
}

BMenuItem* MenuTracker::Finish()
{
    _CloseFrom(0);
    // The grab is dropped only if it is still this view's, so one taken since by another view
    // survives.
    if (Window() && Window()->_KeyGrab() == this)
        Window()->_SetKeyGrab(nullptr);
    if (fBar)
        fBar->_Select(nullptr);
    BMenuItem* chosen = fChosen;
    fChosen = nullptr;
    return chosen;
}

void MenuTracker::MouseDown(BPoint where) { Down(ConvertToWindow(where)); }

void MenuTracker::MouseUp(BPoint where) { Up(ConvertToWindow(where)); }

void MenuTracker::MouseMoved(BPoint where, uint32, const BMessage*) { Moved(ConvertToWindow(where)); }

void MenuTracker::KeyDown(const char* bytes, int32 numBytes) { Key(bytes, numBytes); }

} // namespace kit
