// BMenuItem: one entry of a menu: a label, a message, an optional shortcut
// (a character with modifier keys, taken through the window's key menu bar),
// or a submenu. Disabled items are drawn grey and do nothing; marked items
// show a check mark. A menu item is not a view. The menu that holds an item
// owns it; an item owns its submenu.
#pragma once

#include <Invoker.h>
#include <Rect.h>

#include <string>

class BMenu;
class BView;

class BMenuItem : public BInvoker {
public:
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    BMenuItem(BMenu* submenu, BMessage* message = nullptr);
    ~BMenuItem() override;

    virtual void SetLabel(const char* label);
    const char* Label() const;
    virtual void SetEnabled(bool enabled);
    // False also when the menu holding the item is disabled.
    bool IsEnabled() const;
    virtual void SetMarked(bool marked);
    bool IsMarked() const { return fMarked; }
    virtual void SetShortcut(char shortcut, uint32 modifiers);
    char Shortcut(uint32* modifiers = nullptr) const;

    BMenu* Submenu() const { return fSubmenu; }
    BMenu* Menu() const { return fMenu; }
    // Where the item stands in its menu, in the menu's coordinates.
    BRect Frame() const { return fFrame; }
    bool IsSelected() const { return fSelected; }
    bool IsSeparator() const { return fSeparator; }

    // Sends a copy of message (or of the item's own) with "when", "source"
    // and "index" to the target; with no message nothing is sent.
    status_t Invoke(BMessage* message = nullptr) override;

protected:
    virtual void GetContentSize(float* width, float* height);
    virtual void DrawContent();
    virtual void Draw();
    virtual void Highlight(bool on);

private:
    friend class BMenu;
    friend class BMenuBar;
    friend class BSeparatorItem;

    std::string fLabel;
    BMenu* fSubmenu = nullptr;
    BMenu* fMenu = nullptr;
    BRect fFrame;
    char fShortcut = 0;
    uint32 fModifiers = 0;
    bool fEnabled = true;
    bool fMarked = false;
    bool fSelected = false;
    bool fSeparator = false;
};
