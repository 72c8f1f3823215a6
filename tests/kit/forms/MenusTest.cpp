// TMenu and TMenuItem: opening a menu fires Shown, choosing an item fires
// Invoked, once each; their view-event slots never fire, even when set.
#include "Form.h"
#include "TMenu.h"
#include "TMenuItem.h"

#include <HeadlessDisplay.h>
#include <MenuBar.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// Opens a menu and chooses its item with simulated clicks, then checks which handlers of the form
// ran. The form builds a bar with one menu and one item, and its handlers append a text to a
// shared event list. The test fills the view-event slots of menu and item with handlers that all
// record the same text, then sets the two slots that should fire. Exact comparison of the list
// thus shows both that the right events came once and that no other came.
class MenuForm : public TForm {
public:
    MenuForm()
        : TForm(BRect(80, 80, 379, 279), "Menus", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE,
                false)
    {
        View = new TFormView(this, "MenuView");
        MainMenu = new BMenuBar(BRect(0, 0, 299, 19), "MainMenu");
        SetKeyMenuBar(MainMenu);
        menu = new TMenu<MenuForm>("File", B_ITEMS_IN_COLUMN, this);
        MainMenu->AddItem(menu);
        item = new TMenuItem<MenuForm>("Open", nullptr, 0, 0, this);
        menu->AddItem(item);
        AddChild(MainMenu);
    }
    void Record(const std::string& e)
    {
        // Handlers need not run on the test's thread, so each access to the list takes the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Returns a copy made under the lock, so the caller can compare it while further events
        // arrive.
        return events;
    }
    // One handler for each slot signature, all with the same text: whichever slot fires, the
    // comparison fails on an extra "view event".
    virtual void Any() { Record("view event"); }
    virtual void AnyRect(BRect) { Record("view event"); }
    virtual void AnyPoint(BPoint) { Record("view event"); }
    virtual void AnyMoved(BPoint, uint32, const BMessage*) { Record("view event"); }
    virtual void AnyKey(const char*, int32) { Record("view event"); }
    virtual void AnyFont(const BFont*, uint32) { Record("view event"); }
    virtual void Shown() { Record("Shown"); }
    virtual void Invoked() { Record("Invoked"); }

    TMenu<MenuForm>* menu;
    TMenuItem<MenuForm>* item;
    std::mutex mutex;
    std::vector<std::string> events;
};

// A template because menu and item are unrelated types that offer slots of the same names. Slots
// chained in one assignment share a handler signature.
template <class W> void WireEverything(W* w)
{
    w->OnAllAttached = w->OnAttachedToWindow = w->OnAllDetached = w->OnDetachedFromWindow = &MenuForm::Any;
    w->OnGotFocus = w->OnLostFocus = w->OnPulse = &MenuForm::Any;
    w->OnDraw = &MenuForm::AnyRect;
    w->OnFrameMoved = w->OnMouseDown = w->OnMouseUp = &MenuForm::AnyPoint;
    w->OnMouseMoved = &MenuForm::AnyMoved;
    w->OnKeyDown = w->OnKeyUp = &MenuForm::AnyKey;
    w->OnSetFont = &MenuForm::AnyFont;
}

TEST(MenuWrappers, OpeningAndChoosingFireShownAndInvokedAndNoViewEvent)
{
    TestApp app;
    auto* form = new MenuForm;
    WireEverything(form->menu);
    WireEverything(form->item);
    form->menu->OnShown = &MenuForm::Shown;
    form->item->OnInvoked = &MenuForm::Invoked;
    form->Show();
    ASSERT_TRUE(WaitIdle(form));

    BRect title = RunLocked(form, [&] { return form->MainMenu->ItemAt(0)->Frame(); });
    // The title's frame is in the bar's coordinates. The bar sits at the window's origin, so the
    // point is valid for the window too.
    Click(form, BPoint(title.left + 5, title.top + 5));
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Events(), std::vector<std::string>{"Shown"});

    BPoint open = RunLocked(form, [&] {
        BRect r = form->item->Frame();
        // The item's frame is relative to the menu, but clicks are given relative to the form. The
        // way leads over the screen: with the form at (80, 80), a screen point (95, 115) becomes
        // (15, 35).
        return form->menu->ConvertToScreen(BPoint(r.left + 5, r.top + r.Height() / 2)) - form->Frame().LeftTop();
    });
    MouseMove(form, open);
    Click(form, open);
    ASSERT_TRUE(WaitIdle(form));
    // The list is never cleared, so this also shows that choosing the item did not fire Shown
    // again.
    EXPECT_EQ(form->Events(), (std::vector<std::string>{"Shown", "Invoked"}));
}

} // namespace
