// A window on the headless display for the control tests: it records the
// messages it receives, and its views are reached on the window thread with
// the window locked (Locked). Every wait has the harness's timeout.
#pragma once

#include <HeadlessDisplay.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace controls_test {

using namespace kit::headless;

class RecordingWindow : public BWindow {
public:
    explicit RecordingWindow(BRect frame) : BWindow(frame, "Controls", B_TITLED_WINDOW, B_NOT_RESIZABLE) {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what >= 'a' << 24 && message->what <= ('z' << 24 | 0xFFFFFF)) {
            std::lock_guard<std::mutex> lock(fLock);
            fMessages.push_back(*message);
            return;
        }
        BWindow::MessageReceived(message);
    }
    void MenusBeginning() override { fMenusBeginning++; }
    void MenusEnded() override { fMenusEnded++; }

    std::vector<BMessage> Messages()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fMessages;
    }
    int fMenusBeginning = 0;
    int fMenusEnded = 0;

private:
    std::mutex fLock;
    std::vector<BMessage> fMessages;
};

// Commands the tests give their controls: lower-case four-character codes, recorded by the window.
constexpr uint32 kFired = B_FOURCC('f', 'i', 'r', 'e');
constexpr uint32 kOther = B_FOURCC('o', 't', 'h', 'r');

// A kFired message that carries a name (a menu item's, say).
inline BMessage* Named(const char* name)
{
    auto* m = new BMessage(kFired);
    m->AddString("name", name);
    return m;
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new RecordingWindow(BRect(100, 100, 499, 299));
        panel = new BView(BRect(0, 0, 399, 199), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
        panel->SetViewColor(B_PANEL_GREY);
        window->AddChild(panel);
    }

    // Adds the views (through fn, on the window) and shows the window.
    template <class F> void Build(F fn)
    {
        fn();
        window->Show();
        ASSERT_TRUE(WaitIdle(window));
    }
    template <class F> auto Locked(F fn) { return RunLocked(window, fn); }
    void Idle() { ASSERT_TRUE(WaitIdle(window)); }
    // A view's rectangle in window coordinates.
    BRect InWindow(BView* view)
    {
        return Locked([&] { return view->ConvertToWindow(view->Bounds()); });
    }
    BPoint Centre(BView* view)
    {
        BRect r = InWindow(view);
        return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The names of the kFired messages the window got, in order.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const BMessage& m : window->Messages())
            if (m.what == kFired)
                names.push_back(m.GetString("name", ""));
        return names;
    }
    size_t Count(uint32 what)
    {
        size_t n = 0;
        for (const BMessage& m : window->Messages())
            n += m.what == what;
        return n;
    }

    TestApp app;
    RecordingWindow* window = nullptr;
    BView* panel = nullptr;
};

inline bool Near(rgb_color a, rgb_color b, int tolerance = 8)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

inline bool IsDark(rgb_color c) { return c.red < 110 && c.green < 110 && c.blue < 110; }

} // namespace controls_test
