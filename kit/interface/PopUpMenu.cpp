#include "PopUpMenu.h"

#include "controls/MenuTracker.h"

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool /*labelFromMarked*/, menu_layout layout)
    : BMenu(name, layout)
{
    SetRadioMode(radioMode);
}

BPopUpMenu::~BPopUpMenu()
{
    if (kit::MenuTracker* tracker = fOpenTracker) {
        fOpenTracker = nullptr;
        tracker->PopUpGone();
    }
}

status_t BPopUpMenu::Go(BWindow* window, BPoint screenWhere, bool selectFirst)
{
    if (fOpenTracker != nullptr)
        return B_BUSY;
    if (window == nullptr || CountItems() == 0)
        return B_BAD_VALUE;
    fOpenTracker = new kit::MenuTracker(window, this);
    window->AddChild(fOpenTracker);
    fOpenTracker->GrabKeys();
    fOpenTracker->OpenPopUp(window->ConvertFromScreen(screenWhere));
    if (selectFirst)
        fOpenTracker->SelectFirst();
    return B_OK;
}

void BPopUpMenu::Close()
{
    if (fOpenTracker != nullptr)
        fOpenTracker->Close(nullptr);
}

void BPopUpMenu::_TrackerGone(kit::MenuTracker* tracker)
{
    if (fOpenTracker != tracker)
        return;
    // The window is going with the menu open: nothing is chosen.
    fOpenTracker = nullptr;
    if (fAutoDestruct)
        delete this;
}

void BPopUpMenu::MessageReceived(BMessage* message)
{
    if (message->what != kit::kMenuTrackingDone) {
        BMenu::MessageReceived(message);
        return;
    }
    kit::MenuTracker* tracker = fOpenTracker;
    if (tracker == nullptr || !tracker->IsClosing())
        return;
    // The item is invoked while the menu is still in its window, whose looper takes the message
    // of an item without a target; then the tracker and the menu leave the window.
    if (BMenuItem* chosen = tracker->Chosen())
        chosen->Invoke();
    tracker->Finish();
    fOpenTracker = nullptr;
    tracker->RemoveSelf();
    delete tracker;
    // The looper touches no handler after its hook: the menu may go now.
    if (fAutoDestruct)
        delete this;
}
