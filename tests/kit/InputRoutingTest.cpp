// Input routing: pointer to the view under it with transit codes, tracking while a button is held,
// keys to the focus view, Tab order, shortcuts, the wheel.
#include <HeadlessDisplay.h>

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// Feeds synthetic pointer, key and wheel input to a window of logging views and compares the lines
// they log with an exact expected sequence. Each test builds its own fixture, which points this
// shared pointer at its own event list before any view can log. The view hooks append to that list
// as the window handles its messages; the tests collect it with Take, which waits for the window
// to go idle, so input must be sent first. Input points are in window coordinates, while logged
// points are in the receiving view's own coordinates.
std::vector<std::string>* gEvents;

const char* TransitName(uint32 t)
{
    switch (t) {
    case B_ENTERED_VIEW: return "entered";
    case B_INSIDE_VIEW: return "inside";
    case B_EXITED_VIEW: return "exited";
    default: return "outside";
    }
}

class Probe : public BView {
public:
    Probe(BRect frame, const char* name, uint32 flags = B_WILL_DRAW | B_NAVIGABLE)
        : BView(frame, name, B_FOLLOW_NONE, flags)
    {}
    void Log(const std::string& s) { gEvents->push_back(std::string(Name()) + " " + s); }
    // Drops fractions, so the expected strings hold whole numbers: window point (20,20) in a view
    // placed at (10,10) logs as "10,10".
    static std::string At(BPoint p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    void MouseDown(BPoint where) override
    {
        Log("down " + At(where) + " clicks " + std::to_string(Window()->CurrentMessage()->GetInt32("clicks", 0)));
    }
    void MouseUp(BPoint where) override { Log("up " + At(where)); }
    void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
    {
        Log(std::string(TransitName(transit)) + " " + At(where));
    }
    void KeyDown(const char* bytes, int32 numBytes) override
    {
        // The text is built from the byte count, so a multi-byte character is logged whole.
        Log("key " + std::string(bytes, size_t(numBytes)) + " mods " +
            std::to_string(Window()->CurrentMessage()->GetInt32("modifiers", 0)));
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == B_MOUSE_WHEEL_CHANGED) {
            Log("wheel " + std::to_string(int(message->GetFloat("be:wheel_delta_y", 0))));
            return;
        }
        // The message the shortcut test registers; logging it shows which view was the shortcut's
        // target.
        if (message->what == 'shrt') {
            Log("shortcut");
            return;
        }
        BView::MessageReceived(message);
    }
};

struct Fixture {
    TestApp app;
    std::vector<std::string> events;
    BWindow* window;
    Probe* a;
    Probe* b;
    Probe* inner;
    Probe* hidden;
    Fixture()
    {
        // Must come before Show: a view may log as soon as the window is up.
        gEvents = &events;
        window = new BWindow(BRect(100, 100, 399, 299), "Input", B_TITLED_WINDOW, 0);
        a = new Probe(BRect(10, 10, 109, 109), "a");
        b = new Probe(BRect(150, 10, 249, 109), "b");
        // The frame is relative to b, so inner covers 170..199 by 30..59 in window coordinates.
        inner = new Probe(BRect(20, 20, 49, 49), "inner");
        hidden = new Probe(BRect(10, 150, 59, 179), "hidden");
        window->AddChild(a);
        window->AddChild(b);
        b->AddChild(inner);
        window->AddChild(hidden);
        hidden->Hide();
        window->Show();
        WaitIdle(window);
    }
    // Swaps the list out under the window's lock, so each call returns just what was logged since
    // the previous one.
    std::vector<std::string> Take()
    {
        WaitIdle(window);
        return RunLocked(window, [this] {
            std::vector<std::string> out;
            out.swap(events);
            return out;
        });
    }
};

using Events = std::vector<std::string>;

} // namespace

TEST(InputRouting, PointerTransitsBetweenViews)
{
    Fixture f;
    MouseMove(f.window, BPoint(20, 20));
    MouseMove(f.window, BPoint(30, 25));
    MouseMove(f.window, BPoint(160, 20));  // into b
    // The point is still within b's frame, yet b is told it was exited: the deepest view under the
    // pointer is the one that counts.
    MouseMove(f.window, BPoint(175, 35));  // into b's child
    MouseMove(f.window, BPoint(280, 190)); // over no view
    EXPECT_EQ(f.Take(), (Events{"a entered 10,10", "a inside 20,15", "a exited 150,10", "b entered 10,10",
                                "b exited 25,25", "inner entered 5,5", "inner exited 110,160"}));
}

TEST(InputRouting, ButtonHeldTracksTheViewThatGotTheDown)
{
    Fixture f;
    MouseMove(f.window, BPoint(50, 50));
    MouseDown(f.window, BPoint(50, 50));
    MouseMove(f.window, BPoint(130, 50)); // outside a, still to a
    MouseMove(f.window, BPoint(160, 50)); // over b, still to a
    MouseMove(f.window, BPoint(60, 60));  // back inside a
    // Transits catch up after the release: a gets the up, then its exit, and inner is entered at
    // 0,20 (170-170, 50-30).
    MouseUp(f.window, BPoint(170, 50));   // released over b's child: a gets the up
    EXPECT_EQ(f.Take(), (Events{"a entered 40,40", "a down 40,40 clicks 1", "a exited 120,40", "a outside 150,40",
                                "a entered 50,50", "a up 160,40", "a exited 160,40", "inner entered 0,20"}));
    // Hidden views take no input; clicks count up on the same spot.
    DoubleClick(f.window, BPoint(30, 160));
    // Transit lines from the pointer leaving inner may be in here, so the check looks for the
    // hidden view's name rather than for an empty list.
    Events e = f.Take();
    for (const std::string& s : e)
        EXPECT_EQ(s.find("hidden"), std::string::npos) << s;
    Click(f.window, BPoint(20, 20));
    Click(f.window, BPoint(20, 20));
    e = f.Take();
    EXPECT_NE(std::find(e.begin(), e.end(), "a down 10,10 clicks 2"), e.end());
}

// Counts the presses and releases that reach it (from its own window's thread).
class Counter : public BView {
public:
    explicit Counter(BRect frame) : BView(frame, "counter", B_FOLLOW_NONE, B_WILL_DRAW) {}
    void MouseDown(BPoint) override { downs++; }
    void MouseUp(BPoint) override { ups++; }
    std::atomic<int> downs{0}, ups{0};
};

// The window a button was pressed in gets its release, also when another of the program's windows
// has come up under the pointer meanwhile and the release is reported there (as X does): else the
// pressed view would keep the pointer, and the next click anywhere in its window would go to it.
TEST(InputRouting, TheReleaseGoesToTheWindowOfThePress)
{
    Fixture f;
    auto* other = new BWindow(BRect(500, 100, 699, 299), "Other", B_TITLED_WINDOW, 0);
    auto* counter = new Counter(BRect(0, 0, 199, 199));
    other->AddChild(counter);
    other->Show();
    ASSERT_TRUE(WaitIdle(other));
    MouseMove(f.window, BPoint(50, 50));
    MouseDown(f.window, BPoint(50, 50));
    MouseUp(other, BPoint(20, 30));
    ASSERT_TRUE(WaitIdle(other));
    Click(f.window, BPoint(200, 50));
    const Events e = f.Take();
    EXPECT_NE(std::find(e.begin(), e.end(), "a up 410,20"), e.end()) << "a's release, in a's coordinates";
    EXPECT_NE(std::find(e.begin(), e.end(), "b down 50,40 clicks 1"), e.end()) << "the next click goes where it is";
    EXPECT_EQ(counter->downs + counter->ups, 0);
    other->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(WaitGone(other));
}

// A double click counts by when the device timed the presses: a window that gets to the second
// press late still sees a double click, and presses timed apart are two single clicks however
// quickly they are handled.
TEST(InputRouting, ClicksCountByTheDevicesTimes)
{
    Fixture f;
    const bigtime_t t = 7000000;
    TimedClick(f.window, BPoint(20, 20), t);
    ASSERT_TRUE(WaitIdle(f.window));
    snooze(700000);
    TimedClick(f.window, BPoint(20, 20), t + 100000);
    ASSERT_TRUE(WaitIdle(f.window));
    Events e = f.Take();
    EXPECT_NE(std::find(e.begin(), e.end(), "a down 10,10 clicks 2"), e.end()) << e.size();

    TimedClick(f.window, BPoint(20, 20), t + 1000000);
    TimedClick(f.window, BPoint(20, 20), t + 1600000);
    // A clock that goes back starts over too.
    TimedClick(f.window, BPoint(20, 20), t);
    ASSERT_TRUE(WaitIdle(f.window));
    e = f.Take();
    EXPECT_EQ(std::count(e.begin(), e.end(), "a down 10,10 clicks 1"), 3);
}

TEST(InputRouting, KeysGoToTheFocusAndTabCyclesNavigableViews)
{
    Fixture f;
    Key(f.window, "x");
    EXPECT_EQ(f.Take(), Events{}) << "no focus view: nobody gets the key";
    RunLocked(f.window, [&] { f.a->MakeFocus(); });
    Key(f.window, "x");
    Key(f.window, "\xC3\xA9"); // é
    EXPECT_EQ(f.Take(), (Events{"a key x mods 0", "a key \xC3\xA9 mods 0"}));

    // Tab goes a -> b -> inner -> a (the hidden view is skipped); Shift-Tab goes back.
    std::vector<std::string> order;
    // Four presses from a, one more than there are reachable views, so the wrap from inner back to
    // a is seen as well.
    for (int i = 0; i < 4; i++) {
        Key(f.window, B_TAB);
        WaitIdle(f.window);
        order.push_back(RunLocked(f.window, [&] { return std::string(f.window->CurrentFocus()->Name()); }));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"b", "inner", "a", "b"}));
    Key(f.window, B_TAB, B_SHIFT_KEY);
    WaitIdle(f.window);
    EXPECT_EQ(RunLocked(f.window, [&] { return f.window->CurrentFocus(); }), f.a);
    EXPECT_TRUE(RunLocked(f.window, [&] { return f.a->IsFocus() && !f.b->IsFocus(); }));
    EXPECT_EQ(f.Take(), Events{}) << "Tab is not a key for the focus view";

    // A view that is removed loses the focus.
    RunLocked(f.window, [&] {
        // Removal hands the view back to the caller, which is why it is deleted here; f.a dangles
        // from then on.
        f.window->RemoveChild(f.a);
        EXPECT_EQ(f.window->CurrentFocus(), nullptr);
        delete f.a;
    });
}

TEST(InputRouting, ShortcutsComeBeforeTheFocusView)
{
    Fixture f;
    RunLocked(f.window, [&] {
        f.a->MakeFocus();
        BMessage m('shrt');
        // Registered with no modifiers, yet it fires with Command and Control held and not for a
        // bare q. The target is b while a has the focus, so the log tells shortcut delivery from
        // key delivery.
        f.window->AddShortcut('q', 0, &m, f.b);
    });
    Key(f.window, "q", B_COMMAND_KEY | B_CONTROL_KEY);
    Key(f.window, "Q", B_COMMAND_KEY | B_CONTROL_KEY); // case does not matter
    Key(f.window, "q", B_COMMAND_KEY | B_SHIFT_KEY);   // other modifiers: not the shortcut
    Key(f.window, "q");
    // The 3 is Shift (1) plus Command (2): keys that miss the shortcut reach the focus view with
    // their modifiers intact.
    EXPECT_EQ(f.Take(), (Events{"b shortcut", "b shortcut", "a key q mods 3", "a key q mods 0"}));
}

TEST(InputRouting, WheelGoesToTheViewUnderThePointerThenUp)
{
    Fixture f;
    // No view has the focus and the pointer was not moved beforehand: the wheel's own point picks
    // the view, and no transit is logged.
    Wheel(f.window, BPoint(30, 30), 3);
    Wheel(f.window, BPoint(175, 35), -2); // inner passes it to b? inner is a Probe: it takes it
    EXPECT_EQ(f.Take(), (Events{"a wheel 3", "inner wheel -2"}));
}
