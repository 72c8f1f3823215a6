// The open state of a menu bar's menus, or of a pop-up menu and the menus opened from it. While a
// menu is open the tracker is
// the topmost view of the window, covering all of it: it takes every click
// (a click outside the menus closes them), holds the open menus as its
// children, and gets the keys (the focus view keeps the focus). Closing hides the menus at once and finishes
// in a later message to the bar or the pop-up menu (removing the tracker, MenusEnded for a bar,
// invoking the chosen item), so that no view is deleted inside its own hook.
#pragma once

#include <View.h>

#include <vector>

class BMenu;
class BMenuBar;
class BMenuItem;
class BPopUpMenu;
class BWindow;

namespace kit {

constexpr uint32 kMenuTrackingDone = B_FOURCC('_', 'M', 'T', 'D');
constexpr uint32 kMenuShortcut = B_FOURCC('_', 'M', 'S', 'C');

class MenuTracker : public BView {
public:
    explicit MenuTracker(BMenuBar* bar);
    MenuTracker(BWindow* window, BPopUpMenu* popUp);
    ~MenuTracker() override;

    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

    // Input from the bar, the menus and the tracker itself, in window coordinates.
    void Down(BPoint point);
    void Up(BPoint point);
    void Moved(BPoint point);
    void Key(const char* bytes, int32 numBytes);

    // Opens the menu of the bar's title at index, closing any other.
    void OpenTitle(int32 index, bool pressed);
    // Opens the pop-up menu with its top left corner at `where` (window coordinates), or its right or
    // bottom edge there where the window has no room on that side.
    void OpenPopUp(BPoint where);
    // Highlights the first enabled item of the deepest open menu (a menu opened from the keyboard).
    void SelectFirst();
    // Hides the menus and asks the bar to finish; chosen (may be null) is invoked then.
    void Close(BMenuItem* chosen);
    // Runs in the bar's message: removes the menus and lets the keys go.
    // Answers the chosen item.
    BMenuItem* Finish();
    void BarGone();
    // The pop-up menu is being deleted: the tracker takes no more input.
    void PopUpGone();
    // An open menu is being deleted: forget it and the menus opened from it.
    void MenuGone(BMenu* menu);
    // Takes every key while the menus are open; the focus stays where it was.
    void GrabKeys();

    bool IsClosing() const { return fClosing; }
    // The item Close was given, until Finish.
    BMenuItem* Chosen() const { return fChosen; }
    BMenu* Deepest() const { return fOpen.empty() ? nullptr : fOpen.back(); }

private:
    void _OpenMenu(BMenu* menu, BPoint windowLeftTop);
    void _CloseFrom(size_t depth);
    int32 _TitleAt(BPoint point) const;
    BMenu* _MenuAt(BPoint point) const;
    void _Step(BMenu* menu, int direction);
    void _Choose(BMenuItem* item);

    void _Release();

    BMenuBar* fBar = nullptr;
    BPopUpMenu* fPopUp = nullptr;
    std::vector<BMenu*> fOpen;
    int32 fTitle = -1;
    bool fSticky = false;      // the menu stays open after the button came up
    bool fPressOpened = false; // the current press opened the menu
    bool fClosing = false;
    BMenuItem* fChosen = nullptr;
};

} // namespace kit
