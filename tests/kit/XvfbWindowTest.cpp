// The real display once, under an X server: a window appears at its frame, a click at screen coordinates
// reaches MouseDown in the right view at the right coordinates, and a screenshot shows what was drawn.
// Skipped when there is no X display or no xdotool.
#include <Application.h>
#include <View.h>
#include <Window.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Returns what the command prints, or an empty string if it can't be started. The exit status is
// dropped, so callers judge by the text.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[256];
    // One call reads at most 255 characters; longer lines come in pieces and are joined here.
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        out += buf;
    pclose(p);
    return out;
}

struct Shared {
    std::mutex lock;
    std::condition_variable cond;
    // How far the application's thread got, for the message when it never gets ready.
    std::string phase = "starting";
    bool ready = false;
    bool done = false;
    bool clicked = false;
    BPoint where;
    std::string viewName;
};

class Target : public BView {
public:
    Target(BRect frame, const char* name, rgb_color color, Shared* shared)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fColor(color), fShared(shared)
    {}
    void Draw(BRect) override
    {
        SetHighColor(fColor);
        // Fills the whole view, so any pixel inside it can be tested for the colour.
        FillRect(Bounds());
    }
    void MouseDown(BPoint where) override
    {
        std::lock_guard<std::mutex> l(fShared->lock);
        fShared->clicked = true;
        fShared->where = where;
        fShared->viewName = Name();
        fShared->cond.notify_all();
    }

private:
    rgb_color fColor;
    Shared* fShared;
};

bool PixelIs(const std::string& png, int x, int y, rgb_color want)
{
    // For a missing or broken file cairo returns a surface with an error status, not null, so the
    // status is checked and the surface is destroyed in either case.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    bool ok = false;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
        y < cairo_image_surface_get_height(s)) {
        // The stride is the row length in bytes and may be more than four times the width.
        const uint8* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        // A pixel is one 32-bit number with red in bits 16 to 23, then green, then blue. The green
        // used below (30, 200, 60) reads as 0x1EC83C in the low 24 bits; the top byte is ignored.
        uint32 p = reinterpret_cast<const uint32*>(row)[x];
        ok = uint8(p >> 16) == want.red && uint8(p >> 8) == want.green && uint8(p) == want.blue;
    }
    cairo_surface_destroy(s);
    return ok;
}

// Every thread's stack, from gdb where it is installed: what a thread that never gets ready waits in.
std::string Stacks()
{
    if (std::system("command -v gdb >/dev/null 2>&1") != 0)
        return "(gdb is not installed: no stacks)";
    return Shell("timeout 30 gdb -p " + std::to_string(getpid()) +
                 " -batch -nx -ex 'set confirm off' -ex 'thread apply all bt' 2>&1");
}

// Long enough for the slowest start on a machine busy with the other tests.
constexpr auto kStartLimit = std::chrono::seconds(60);

} // namespace

TEST(XvfbWindow, RealWindowClickAndScreenshot)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    setenv("BRISVANE_DISPLAY", "sdl", 1);

    Shared shared;
    const rgb_color green{30, 200, 60, 255}, orange{240, 140, 20, 255};
    BApplication* app = nullptr;
    auto reached = [&](const char* phase) {
        std::lock_guard<std::mutex> l(shared.lock);
        shared.phase = phase;
    };
    std::thread appThread([&] {
        // The application (and so SDL) lives entirely in this thread.
        reached("opening the display");
        BApplication application("application/x-vnd.brisvane-xvfb-test");
        reached("making the window");
        auto* window = new BWindow(BRect(150, 120, 349, 269), "Kit Xvfb check", B_TITLED_WINDOW_LOOK,
                                   B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE);
        window->AddChild(new Target(BRect(0, 0, 99, 149), "left", green, &shared));
        window->AddChild(new Target(BRect(100, 0, 199, 149), "right", orange, &shared));
        reached("showing the window");
        window->Show();
        {
            std::lock_guard<std::mutex> l(shared.lock);
            app = &application;
            shared.ready = true;
            shared.phase = "running";
            shared.cond.notify_all();
        }
        application.Run();
        reached("quitting");
        std::lock_guard<std::mutex> l(shared.lock);
        shared.done = true;
        shared.cond.notify_all();
    });
    // Whatever happens below, the application quits and its thread is joined. A thread stuck on
    // the way cannot be joined: its stacks are shown and the test process ends, rather than waiting
    // for the test's time limit with nothing said.
    struct Stop {
        Shared& shared;
        BApplication*& app;
        std::thread& thread;
        ~Stop()
        {
            std::unique_lock<std::mutex> l(shared.lock);
            // The test has waited for the start already (or seen it).
            if (shared.cond.wait_for(l, std::chrono::seconds(5), [&] { return shared.ready; })) {
                app->PostMessage(B_QUIT_REQUESTED);
                if (shared.cond.wait_for(l, std::chrono::seconds(20), [&] { return shared.done; })) {
                    l.unlock();
                    thread.join();
                    return;
                }
            }
            const std::string phase = shared.phase;
            l.unlock();
            std::fprintf(stderr, "the application's thread is stuck %s; every thread's stack:\n%s\n", phase.c_str(),
                         Stacks().c_str());
            std::fflush(nullptr);
            std::_Exit(1);
        }
    } stop{shared, app, appThread};
    {
        std::unique_lock<std::mutex> l(shared.lock);
        ASSERT_TRUE(shared.cond.wait_for(l, kStartLimit, [&] { return shared.ready; })) << shared.phase;
    }
    // xdotool gives up when a window goes away while it looks (SDL makes short-lived ones): ask again.
    std::string id;
    for (int attempt = 0; attempt < 5 && id.empty(); attempt++)
        id = Shell("timeout 10 xdotool search --sync --onlyvisible --name 'Kit Xvfb check' 2>/dev/null | head -1");
    ASSERT_FALSE(id.empty()) << "the window did not appear";
    id.erase(id.find_last_not_of("\n") + 1);
    std::string geometry = Shell("xdotool getwindowgeometry --shell " + id);
    EXPECT_NE(geometry.find("X=150\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Y=120\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("WIDTH=200\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("HEIGHT=150\n"), std::string::npos) << geometry;

    // Window (100 + 37, 41) is the right view's (37, 41).
    Shell("xdotool mousemove 287 161 click 1");
    {
        std::unique_lock<std::mutex> l(shared.lock);
        ASSERT_TRUE(shared.cond.wait_for(l, std::chrono::seconds(10), [&] { return shared.clicked; }));
        EXPECT_EQ(shared.viewName, "right");
        EXPECT_EQ(shared.where, BPoint(37, 41));
    }

    // The frame reaches the screen shortly after it is drawn: look a few times.
    std::string shot = testing::TempDir() + "kit_xvfb_shot.png";
    bool seen = false;
    for (int attempt = 0; attempt < 50 && !seen; attempt++) {
        Shell("import -window root " + shot + " 2>/dev/null");
        seen = PixelIs(shot, 160, 130, green) && PixelIs(shot, 340, 260, orange);
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(seen) << "screenshot " << shot << " does not show the two views";
    EXPECT_FALSE(PixelIs(shot, 360, 130, green) || PixelIs(shot, 360, 130, orange)) << "nothing outside the frame";
}
