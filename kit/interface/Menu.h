// BMenu: a list of menu items, laid out in a column (pull-down menus) or a
// row (menu bars). A pull-down menu is shown while the user tracks it: it
// opens on a click on its title in a menu bar, follows the pointer and the
// arrow keys, and closes on Escape, on a click outside it, or when an
// enabled item is chosen (that item is then invoked). Show is called, as a
// virtual, each time the menu opens. A menu owns its items.
//
// FIXME: open menus are drawn inside the window of their menu bar (moved to
// stay inside it), so a menu larger than its window is cut off.
#pragma once

#include <View.h>

#include <vector>

class BMenuItem;
class BMenuBar;
namespace kit {
class MenuTracker;
}

enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN, B_ITEMS_IN_MATRIX };

class BMenu : public BView {
public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BMenu() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void GetPreferredSize(float* width, float* height) override;
    void AttachedToWindow() override;

    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    // Adds a submenu as an item titled with the menu's name.
    bool AddItem(BMenu* menu);
    bool AddItem(BMenu* menu, int32 index);
    bool AddSeparatorItem();
    // Removing hands the item back to the caller.
    bool RemoveItem(BMenuItem* item);
    BMenuItem* RemoveItem(int32 index);

    int32 CountItems() const { return int32(fItems.size()); }
    BMenuItem* ItemAt(int32 index) const;
    BMenu* SubmenuAt(int32 index) const;
    int32 IndexOf(const BMenuItem* item) const;
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindMarked() const;
    virtual status_t SetTargetForItems(BHandler* target);

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    void SetRadioMode(bool on) { fRadioMode = on; }
    bool IsRadioMode() const { return fRadioMode; }

    menu_layout Layout() const { return fLayout; }
    BMenu* Supermenu() const { return fSuper; }
    BMenuItem* Superitem() const { return fSuperitem; }

    // The item under a point in the menu's coordinates, or null.
    BMenuItem* ItemAtPoint(BPoint where) const;
    // The selected (highlighted) item while the menu is tracked, or null.
    BMenuItem* SelectedItem() const;

protected:
    // For menu bars: a visible view with a frame of its own.
    BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout, bool resizeToFit);

    // Places the items (their frames) and, with resize to fit, sizes the view.
    void _LayoutItems();
    void _Select(BMenuItem* item);
    void _ItemsChanged();
    virtual void _ItemAdded(BMenuItem* item);

private:
    friend class BMenuItem;
    friend class BMenuBar;
    friend class kit::MenuTracker;

    std::vector<BMenuItem*> fItems;
    menu_layout fLayout;
    bool fResizeToFit;
    bool fEnabled = true;
    bool fRadioMode = false;
    BMenu* fSuper = nullptr;
    BMenuItem* fSuperitem = nullptr;
    BMenuItem* fSelected = nullptr;
    kit::MenuTracker* fTracker = nullptr; // set while the menu is open
};
