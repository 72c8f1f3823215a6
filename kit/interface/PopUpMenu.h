// BPopUpMenu: a menu shown at a point rather than under a title, such as the context menu of a
// list's row. Go opens it over the views of a window: the menu then follows the pointer (hover
// highlights) and the arrow keys, Enter or a click invokes the chosen item (its message goes to its
// target, or to the window), and Escape or a click anywhere else closes it without invoking
// anything. Go answers at once: the window's thread runs on while the menu is open, and the choice
// arrives as the item's message.
//
// As the kit's other menus, it is drawn inside its window: it opens to the right of and below the
// point, on the other side where the window has no room, and is kept inside the window.
#pragma once

#include <Menu.h>

class BWindow;
namespace kit {
class MenuTracker;
}

class BPopUpMenu : public BMenu {
public:
    explicit BPopUpMenu(const char* name, bool radioMode = false, bool labelFromMarked = false,
                        menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BPopUpMenu() override;

    void MessageReceived(BMessage* message) override;

    // Opens the menu in `window` (call it in the window's thread with the window locked) with its
    // top left corner at screenWhere; selectFirst highlights its first enabled item, as a menu
    // opened from the keyboard wants. B_BUSY while it is open already, B_BAD_VALUE without a window
    // or items.
    status_t Go(BWindow* window, BPoint screenWhere, bool selectFirst = false);
    // Closes it as Escape does (nothing is invoked).
    void Close();
    bool IsOpen() const { return fOpenTracker != nullptr; }

    // Whether the menu deletes itself once it has closed (after invoking the chosen item), or when
    // its window goes while it is open. Off by default.
    void SetAsyncAutoDestruct(bool on) { fAutoDestruct = on; }
    bool AsyncAutoDestruct() const { return fAutoDestruct; }

private:
    friend class kit::MenuTracker;
    void _TrackerGone(kit::MenuTracker* tracker);

    kit::MenuTracker* fOpenTracker = nullptr;
    bool fAutoDestruct = false;
};
