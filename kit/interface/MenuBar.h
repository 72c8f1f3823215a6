// BMenuBar: a row of menu titles at the top of a window. A click on a title
// opens its menu; the window's MenusBeginning runs before the first menu
// opens and MenusEnded after the last one closes. When the bar is its
// window's key menu bar, the shortcuts of its items (Ctrl and the item's
// character) invoke them.
#pragma once

#include <Menu.h>

enum menu_bar_border { B_BORDER_FRAME, B_BORDER_CONTENTS, B_BORDER_EACH_ITEM };

class BMenuBar : public BMenu {
public:
    BMenuBar(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
    ~BMenuBar() override;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MessageReceived(BMessage* message) override;

    void SetBorder(menu_bar_border border);
    menu_bar_border Border() const { return fBorder; }

    // Opens the menu of the title at index as a click would (for keyboard
    // access and tests); false when there is none.
    bool OpenMenu(int32 index);
    // True while a menu of the bar is open.
    bool IsTracking() const { return fTracker != nullptr; }
    // The menu open right now (the deepest one), or null.
    BMenu* OpenedMenu() const;

protected:
    void _ItemAdded(BMenuItem* item) override;

private:
    friend class kit::MenuTracker;
    void _AddShortcuts(BMenu* menu);
    void _RemoveShortcuts(BMenu* menu);
    void _TrackerGone(kit::MenuTracker* tracker);

    menu_bar_border fBorder = B_BORDER_FRAME;
    kit::MenuTracker* fTracker = nullptr;
};
