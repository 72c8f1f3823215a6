// The test harness on the headless display (a library of its own that only tests, benchmarks and tools
// link; the product never does): windows render into memory, input is synthesised, frames
// can be read back and written as PNG. Used by every kit, form and window test.
//
// Usage (a gtest):
//
//   #include <HeadlessDisplay.h>
//   using namespace kit::headless;
//
//   TEST(Button, ClickInvokes) {
//       TestApp app;                          // BApplication running on a background thread, headless
//       auto* window = new BWindow(BRect(100, 100, 399, 299), "Test", B_TITLED_WINDOW, 0);
//       auto* view = new MyView(BRect(10, 10, 109, 39));
//       window->AddChild(view);
//       window->Show();                       // starts the window thread
//       ASSERT_TRUE(WaitIdle(window));        // queue drained and the frame drawn
//       Click(window, BPoint(20, 20));        // window coordinates, through the display's input path
//       ASSERT_TRUE(WaitIdle(window));
//       EXPECT_TRUE(RunLocked(window, [&] { return view->clicked; }));  // on the window thread, locked
//       EXPECT_EQ(Pixel(window, 15, 15), make_color(0, 0, 0));
//       Snapshot(window, "/tmp/button.png");
//   }                                         // ~TestApp quits the application; open windows are quit
//
// The display's scale (device pixels per unit) is BRISVANE_SCALE when the application starts (1 when
// unset): input below is in window coordinates whatever the scale, while Pixel, FrameSize and
// Snapshot see the frame's device pixels, and the Device* functions take device pixels.
//
// All functions are safe from the test's thread; a window that has been deleted is detected (the input
// functions then do nothing and WaitIdle answers false). Every wait has a timeout (default 10 s).
#pragma once

#include <Application.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

class BWindow;

namespace kit::headless {

inline constexpr bigtime_t kDefaultTimeout = 10000000;

// Runs an application on a background thread with the headless display (BRISVANE_DISPLAY is set to
// "headless" for the process). The application is made by the factory (default: a plain BApplication)
// in the test's thread, so its constructor runs there as it would in main.
class TestApp {
public:
    explicit TestApp(const char* signature = "application/x-vnd.brisvane-test");
    explicit TestApp(std::function<BApplication*()> factory);
    // Asks the application to quit (without asking it) and waits for Run to return; then deletes it.
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    BApplication* App() const { return fApp; }
    // Posts B_QUIT_REQUESTED to the application (so its QuitRequested decides) and waits until Run has
    // returned; false on timeout or when it did not quit.
    bool QuitAndWait(bigtime_t timeout = kDefaultTimeout);
    bool HasQuit() const;

private:
    void _Start(std::function<BApplication*()> factory);
    BApplication* fApp = nullptr;
    std::thread fThread;
    std::shared_ptr<struct RunState> fState;
};

// Windows known to the display (created and not yet deleted).
std::vector<BWindow*> Windows();
BWindow* FindWindow(const char* title);
bool IsAlive(const BWindow* window);

// Input in window coordinates, entering through the display's input path (in order).
void MouseMove(BWindow* window, BPoint where);
void MouseDown(BWindow* window, BPoint where, uint32 button = B_PRIMARY_MOUSE_BUTTON);
void MouseUp(BWindow* window, BPoint where, uint32 button = B_PRIMARY_MOUSE_BUTTON);
void Click(BWindow* window, BPoint where, uint32 button = B_PRIMARY_MOUSE_BUTTON); // move, down, up
void DoubleClick(BWindow* window, BPoint where);
// A click whose press the device timed at `when` (microseconds on its own clock, as X times its
// events): double clicks count by that time, not by when the program gets to them.
void TimedClick(BWindow* window, BPoint where, bigtime_t when);
void Wheel(BWindow* window, BPoint where, float deltaY, float deltaX = 0);
// Modifiers stay down until changed; SetModifiers(0) releases them.
void SetModifiers(uint32 modifiers);
// bytes: UTF-8 of the key or a key code (B_ENTER, B_TAB, B_LEFT_ARROW, ...). key: B_F1_KEY... or 0.
void KeyDown(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
void KeyUp(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
void Key(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0); // down and up
inline void Key(BWindow* window, char byte, uint32 modifiers = 0)
{
    char bytes[2] = {byte, 0};
    Key(window, bytes, modifiers);
}
void TypeText(BWindow* window, const char* utf8); // one key per character

// The headless display's scale; input in its device pixels, as the window system gives it.
double DisplayScale();
void DeviceClick(BWindow* window, BPoint device, uint32 button = B_PRIMARY_MOUSE_BUTTON);
void DeviceWheel(BWindow* window, BPoint device, float deltaY, float deltaX = 0);
void DeviceResize(BWindow* window, int32 width, int32 height); // the content's size in device pixels
// As the user resizing the window to a content size of (width + 1) x (height + 1) pixels.
void Resize(BWindow* window, float width, float height);
void MoveWindow(BWindow* window, BPoint where);
void CloseBox(BWindow* window);
void ActivateWindow(BWindow* window, bool active = true);

// Waits until the input sent so far has been handled: the display's queue, then the window's queue are
// drained and its pending drawing has been handed over. False on timeout or when the window is gone;
// true at once for a window that has never been shown (its thread has not started).
bool WaitIdle(BWindow* window, bigtime_t timeout = kDefaultTimeout);
// Waits until the application's queue (and the display's) are drained.
bool WaitAppIdle(bigtime_t timeout = kDefaultTimeout);
// Waits until every message posted to a plain looper so far has been handled.
bool WaitLooperIdle(BLooper* looper, bigtime_t timeout = kDefaultTimeout);
// Looper threads (windows included) that are still running.
int32 CountLooperThreads();
// Waits until the window has been deleted.
bool WaitGone(const BWindow* window, bigtime_t timeout = kDefaultTimeout);

// Runs fn in the window's thread with the window locked and waits for it (timeout: returns false and
// fn may still run later). If the window thread has not started, fn runs here with the window locked.
bool RunLockedVoid(BWindow* window, std::function<void()> fn, bigtime_t timeout = kDefaultTimeout);
template <class F> auto RunLocked(BWindow* window, F fn) -> std::invoke_result_t<F>
{
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        RunLockedVoid(window, fn);
    } else {
        R result{};
        RunLockedVoid(window, [&] { result = fn(); });
        return result;
    }
}

// The kit's clock of its own delays (the tooltip's half second): manual makes it stand still, so that
// only AdvanceClock moves it; after advancing, WaitIdle on a window lets it act on the new time.
void UseManualClock(bool manual = true);
void AdvanceClock(bigtime_t microseconds);
// The tooltip the window shows: its text ("" when none) and, with frame, its box in window coordinates.
std::string ShownToolTip(BWindow* window, BRect* frame = nullptr);

// The last frame handed over by the window.
rgb_color Pixel(BWindow* window, int32 x, int32 y); // alpha 255; black when out of range or no frame
int64 FrameCount(BWindow* window);                  // frames handed over so far
BRect FrameSize(BWindow* window);                   // (0, 0, width - 1, height - 1) of the last frame
status_t Snapshot(BWindow* window, const char* pngPath);

} // namespace kit::headless
