/*
 * Runs an application on a background thread and lets a test drive its windows and look at what
 * they drew. The functions reach the display through be_app, so they work only while an
 * application with a headless display exists; without one, input is dropped and queries give an
 * empty or default answer. Input is queued on the server as closures that carry a window's id,
 * which keeps it in the order it was sent. WaitIdle and WaitAppIdle send a request down that same
 * queue and on into the window's or application's own, so their answer comes after the earlier
 * input. Pixel and frame reads do not wait, so a test calls WaitIdle between sending input and
 * reading.
 */
#include "HeadlessDisplay.h"

#include <Application.h>
#include <View.h>
#include <Window.h>

#include "Clock.h"
#include "DisplayServer.h"
#include "HeadlessServer.h"
#include "LooperCore.h"

#include <cairo.h>
#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>

namespace kit::headless {

namespace {

// Null when there is no application or its display is of another kind, so callers check the result
// before use.
HeadlessServer* Server()
{
    if (be_app == nullptr)
        return nullptr;
    return dynamic_cast<HeadlessServer*>(be_app->_Display());
}

// The display knows windows by their loopers; the ones it lists are windows. The conversion must not
// look at the object, which may be deleted right after the listing.
__attribute__((no_sanitize("vptr"))) BWindow* AsWindow(BLooper* looper) { return static_cast<BWindow*>(looper); }

// Converts pointers only; a window in the result may already be gone, so callers go back to the
// server with it before touching it.
std::vector<BWindow*> AsWindows(const std::vector<BLooper*>& loopers)
{
    std::vector<BWindow*> windows;
    windows.reserve(loopers.size());
    for (BLooper* looper : loopers)
        windows.push_back(AsWindow(looper));
    return windows;
}

// 0 stands for no such window, or no server; Inject and WaitIdle give up on it.
int32 IdOf(BWindow* window)
{
    HeadlessServer* server = Server();
    return server ? server->IdFor(window) : 0;
}

// Runs the event in the application thread, in order with the other input.
void Inject(BWindow* window, std::function<void(HeadlessServer*, int32)> event)
{
    // The id is looked up now, in the caller's thread, and the closure keeps the id instead of the
    // pointer, so the window may be deleted before the event runs.
    HeadlessServer* server = Server();
    int32 id = IdOf(window);
    if (server == nullptr || id == 0)
        return;
    server->Inject([server, id, event] { event(server, id); });
}

} // namespace

// Shared by TestApp and its thread, with lock guarding both flags. running is set just before Run
// is entered and ended once it has returned.
struct RunState {
    std::mutex lock;
    std::condition_variable cond;
    bool running = false;
    bool ended = false;
};

TestApp::TestApp(const char* signature)
{
    std::string sig = signature ? signature : "";
    _Start([sig] { return new BApplication(sig.c_str()); });
}

TestApp::TestApp(std::function<BApplication*()> factory) { _Start(std::move(factory)); }

void TestApp::_Start(std::function<BApplication*()> factory)
{
    // Must come before the factory, so that the application's constructor already finds the
    // variable; the 1 replaces a value set outside.
    setenv("BRISVANE_DISPLAY", "headless", 1);
    fState = std::make_shared<RunState>();
    fApp = factory();
    BApplication* app = fApp;
    std::shared_ptr<RunState> state = fState;
    // The thread takes its own copies of the pointer and the state and does not use this.
    fThread = std::thread([app, state] {
        {
            std::lock_guard<std::mutex> l(state->lock);
            state->running = true;
        }
        state->cond.notify_all();
        app->Run();
        {
            std::lock_guard<std::mutex> l(state->lock);
            state->ended = true;
        }
        state->cond.notify_all();
    });
    // The predicate covers a thread that notified before this wait began. Returning means that the
    // thread is about to enter Run, not that messages are being handled yet.
    std::unique_lock<std::mutex> l(fState->lock);
    fState->cond.wait(l, [this] { return fState->running; });
}

TestApp::~TestApp()
{
    // After a successful QuitAndWait the thread is already joined and only the delete remains.
    // After one that timed out it is still joinable, and is ended here. The application is deleted
    // last because Run uses it until the join.
    if (fThread.joinable()) {
        fApp->Quit();
        fThread.join();
    }
    delete fApp;
}

bool TestApp::QuitAndWait(bigtime_t timeout)
{
    // Already joined by an earlier call, so there is nothing left to ask.
    if (!fThread.joinable())
        return true;
    fApp->PostMessage(B_QUIT_REQUESTED);
    std::unique_lock<std::mutex> l(fState->lock);
    // On a timeout the thread stays joinable, so the caller can try again or leave the rest to the
    // destructor.
    if (!fState->cond.wait_for(l, std::chrono::microseconds(timeout), [this] { return fState->ended; }))
        return false;
    l.unlock();
    fThread.join();
    return true;
}

bool TestApp::HasQuit() const
{
    std::lock_guard<std::mutex> l(fState->lock);
    return fState->ended;
}

std::vector<BWindow*> Windows()
{
    HeadlessServer* server = Server();
    return server ? AsWindows(server->Windows()) : std::vector<BWindow*>();
}

BWindow* FindWindow(const char* title)
{
    HeadlessServer* server = Server();
    if (server == nullptr || title == nullptr)
        return nullptr;
    // Titles are compared through the server's spec, without touching the window. A window whose
    // spec cannot be had is skipped, and of several with the same title the first listed wins.
    for (BWindow* window : AsWindows(server->Windows())) {
        kit::WindowSpec spec;
        if (server->GetSpec(server->IdFor(window), &spec) && spec.title == title)
            return window;
    }
    return nullptr;
}

bool IsAlive(const BWindow* window)
{
    HeadlessServer* server = Server();
    return server != nullptr && server->IdFor(window) != 0;
}

namespace {
// Window coordinates in the device pixels of the display: the input path takes those.
BPoint ToDevice(HeadlessServer* s, BPoint where)
{
    // At scale 1.5 the point (20, 10) becomes (30, 15); at scale 1 the point passes through
    // unchanged.
    const double scale = s->Scale();
    return scale == 1 ? where : BPoint(float(where.x * scale), float(where.y * scale));
}
} // namespace

void MouseMove(BWindow* window, BPoint where)
{
    // The buttons are read when the event runs, not when it is queued, so a move sent after
    // MouseDown carries the button that press put down.
    Inject(window, [where](HeadlessServer* s, int32 id) { s->MouseMoved(id, ToDevice(s, where), s->_Buttons()); });
}

void MouseDown(BWindow* window, BPoint where, uint32 button)
{
    Inject(window,
           [where, button](HeadlessServer* s, int32 id) { s->MouseButton(id, ToDevice(s, where), button, true); });
}

void MouseUp(BWindow* window, BPoint where, uint32 button)
{
    Inject(window,
           [where, button](HeadlessServer* s, int32 id) { s->MouseButton(id, ToDevice(s, where), button, false); });
}

// Three separate injections, kept in order by the queue; DoubleClick and DeviceClick put theirs in
// a single one.
void Click(BWindow* window, BPoint where, uint32 button)
{
    MouseMove(window, where);
    MouseDown(window, where, button);
    MouseUp(window, where, button);
}

void DoubleClick(BWindow* window, BPoint where)
{
    // Both clicks in one injection: on a busy machine two injections may fall further apart than
    // the double-click time, and the second click would count as a first.
    Inject(window, [where](HeadlessServer* s, int32 id) {
        const BPoint device = ToDevice(s, where);
        s->MouseMoved(id, device, s->_Buttons());
        for (int click = 0; click < 2; ++click) {
            s->MouseButton(id, device, B_PRIMARY_MOUSE_BUTTON, true);
            s->MouseButton(id, device, B_PRIMARY_MOUSE_BUTTON, false);
        }
    });
}

// Only the press carries the time; the release is sent without one.
void TimedClick(BWindow* window, BPoint where, bigtime_t when)
{
    Inject(window, [where, when](HeadlessServer* s, int32 id) {
        const BPoint device = ToDevice(s, where);
        s->MouseMoved(id, device, s->_Buttons());
        s->MouseButton(id, device, B_PRIMARY_MOUSE_BUTTON, true, when);
        s->MouseButton(id, device, B_PRIMARY_MOUSE_BUTTON, false);
    });
}

// The server takes the horizontal delta first, the reverse of this function's order.
void Wheel(BWindow* window, BPoint where, float deltaY, float deltaX)
{
    Inject(window, [where, deltaX, deltaY](HeadlessServer* s, int32 id) {
        s->MouseWheel(id, ToDevice(s, where), deltaX, deltaY);
    });
}

double DisplayScale()
{
    HeadlessServer* server = Server();
    return server ? server->Scale() : 1;
}

// The point is already in device pixels and so skips ToDevice.
void DeviceClick(BWindow* window, BPoint device, uint32 button)
{
    Inject(window, [device, button](HeadlessServer* s, int32 id) {
        s->MouseMoved(id, device, s->_Buttons());
        s->MouseButton(id, device, button, true);
        s->MouseButton(id, device, button, false);
    });
}

void DeviceWheel(BWindow* window, BPoint device, float deltaY, float deltaX)
{
    Inject(window,
           [device, deltaX, deltaY](HeadlessServer* s, int32 id) { s->MouseWheel(id, device, deltaX, deltaY); });
}

// Takes a count of pixels, while the server takes the last coordinate: 300 wide is passed on as
// 299. A window with B_NOT_RESIZABLE is left alone, as it would be for a user.
void DeviceResize(BWindow* window, int32 width, int32 height)
{
    Inject(window, [width, height](HeadlessServer* s, int32 id) {
        kit::WindowSpec spec;
        if (s->GetSpec(id, &spec) && (spec.flags & B_NOT_RESIZABLE) == 0)
            s->WindowResizedByUser(id, float(width - 1), float(height - 1));
    });
}

// Queued although it names no window, so keys sent earlier still see the old modifiers.
void SetModifiers(uint32 modifiers)
{
    HeadlessServer* server = Server();
    if (server != nullptr)
        server->Inject([server, modifiers] { server->SetModifiers(modifiers); });
}

namespace {
void SendKey(BWindow* window, bool down, const char* bytes, uint32 modifiers, int32 key)
{
    // Copied, because the caller's buffer may be gone when the event runs.
    std::string b = bytes ? bytes : "";
    Inject(window, [down, b, modifiers, key](HeadlessServer* s, int32 id) {
        // Modifiers held through SetModifiers are added to those of this one key, as they stand
        // when the event runs.
        uint32 mods = modifiers | s->Modifiers();
        // The cast through uint8 keeps bytes above 127 positive: a key starting with 0xC3 gives
        // 195, not -61.
        int32 raw = b.empty() ? 0 : int32(uint8(b[0]));
        s->Key(id, down, b, key, raw, mods, false);
    });
}
} // namespace

void KeyDown(BWindow* window, const char* bytes, uint32 modifiers, int32 key)
{
    SendKey(window, true, bytes, modifiers, key);
}

void KeyUp(BWindow* window, const char* bytes, uint32 modifiers, int32 key)
{
    SendKey(window, false, bytes, modifiers, key);
}

void Key(BWindow* window, const char* bytes, uint32 modifiers, int32 key)
{
    KeyDown(window, bytes, modifiers, key);
    KeyUp(window, bytes, modifiers, key);
}

void TypeText(BWindow* window, const char* utf8)
{
    if (utf8 == nullptr)
        return;
    const char* p = utf8;
    while (*p) {
        // The length comes from the lead byte alone, so it is checked before use. A text that ends
        // in a lone 0xC3 would step two bytes, past the terminator; validation fails there, the
        // byte is sent by itself and the loop stops at the terminator.
        const char* next = g_utf8_next_char(p);
        if (!g_utf8_validate(p, next - p, nullptr))
            next = p + 1;
        std::string ch(p, size_t(next - p));
        Key(window, ch.c_str());
        p = next;
    }
}

void Resize(BWindow* window, float width, float height)
{
    // Width and height are last coordinates, so one is added before scaling and taken off after:
    // at scale 2 a width of 99 means 100 units, 200 pixels, and is passed on as 199.
    Inject(window, [width, height](HeadlessServer* s, int32 id) {
        kit::WindowSpec spec;
        const double scale = s->Scale();
        if (s->GetSpec(id, &spec) && (spec.flags & B_NOT_RESIZABLE) == 0)
            s->WindowResizedByUser(id, scale == 1 ? width : float((width + 1) * scale - 1),
                                   scale == 1 ? height : float((height + 1) * scale - 1));
    });
}

void MoveWindow(BWindow* window, BPoint where)
{
    Inject(window, [where](HeadlessServer* s, int32 id) { s->WindowMovedByUser(id, ToDevice(s, where)); });
}

void CloseBox(BWindow* window)
{
    Inject(window, [](HeadlessServer* s, int32 id) { s->CloseRequested(id); });
}

void ActivateWindow(BWindow* window, bool active)
{
    Inject(window, [active](HeadlessServer* s, int32 id) { s->WindowActivatedByUser(id, active); });
}

// The request passes the display's queue first and only then joins the window's, so input injected
// earlier has reached the window ahead of it. Posting straight to the window could overtake that
// input.
bool WaitIdle(BWindow* window, bigtime_t timeout)
{
    HeadlessServer* server = Server();
    int32 id = IdOf(window);
    if (server == nullptr || id == 0 || !BLooper::IsValid(window))
        return false;
    {
        // A window whose thread has not started has nothing pending.
        const std::shared_ptr<kit::LooperCore>& lc = window->BLooper::_Core();
        std::lock_guard<std::mutex> l(lc->queueLock);
        if (!lc->started)
            return true;
    }
    // Shared, because after a timeout the queued request may still set it when this function has
    // returned.
    auto signal = std::make_shared<kit::Signal>();
    server->Inject([server, id, signal] {
        // The window may go away while the request is queued; setting false ends the wait now
        // instead of at the timeout.
        if (!server->PostRequestToWindow(id, signal))
            signal->Set(false);
    });
    return signal->Wait(timeout);
}

// Goes the same two steps as WaitIdle, with the application's queue as the second.
bool WaitAppIdle(bigtime_t timeout)
{
    HeadlessServer* server = Server();
    if (server == nullptr)
        return false;
    auto signal = std::make_shared<kit::Signal>();
    server->Inject([signal] {
        if (be_app->_PostRequest(signal) != B_OK)
            signal->Set(false);
    });
    return signal->Wait(timeout);
}

// Posts directly to the looper, without passing the display's queue, so input still waiting there
// is not covered.
bool WaitLooperIdle(BLooper* looper, bigtime_t timeout)
{
    auto signal = std::make_shared<kit::Signal>();
    if (looper == nullptr || looper->_PostRequest(signal) != B_OK)
        return false;
    return signal->Wait(timeout);
}

int32 CountLooperThreads() { return kit::CountLiveThreads(); }

bool WaitGone(const BWindow* window, bigtime_t timeout)
{
    // The window is tested before the deadline, so one that is already gone gives true even with a
    // timeout of 0.
    bigtime_t deadline = system_time() + timeout;
    // The window removes itself from the display in its destructor; poll that cheaply with a wake.
    while (BLooper::IsValid(window)) {
        if (system_time() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool RunLockedVoid(BWindow* window, std::function<void()> fn, bigtime_t timeout)
{
    if (window == nullptr || !BLooper::IsValid(window))
        return false;
    // Copied out under the queue lock, which is released again before the window is locked or fn
    // runs.
    bool started;
    {
        const std::shared_ptr<kit::LooperCore>& lc = window->BLooper::_Core();
        std::lock_guard<std::mutex> l(lc->queueLock);
        started = lc->started;
    }
    // Two cases run fn right here. A window that has not started has no thread to serve the call,
    // and when the caller already holds the window's lock, waiting for the window's thread would
    // block both until the timeout. The timeout plays no part on this path.
    if (!started || window->IsLocked()) {
        if (!window->Lock())
            return false;
        fn();
        window->Unlock();
        return true;
    }
    // Shared with the window's queue, so the function and its signal outlive a wait that times
    // out.
    auto call = std::make_shared<kit::Call>();
    call->fn = std::move(fn);
    if (window->_PostRequest(call) != B_OK)
        return false;
    return call->signal.Wait(timeout);
}

rgb_color Pixel(BWindow* window, int32 x, int32 y)
{
    HeadlessServer* server = Server();
    uint32 argb = 0;
    // A failed read gives the same colour as a black pixel, so a test that expects black should
    // first make sure there is a frame.
    if (server == nullptr || !server->ReadPixel(IdOf(window), x, y, &argb))
        return rgb_color{0, 0, 0, 255};
    // Each cast keeps the low eight bits: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99. The
    // frame's own alpha is dropped.
    return rgb_color{uint8(argb >> 16), uint8(argb >> 8), uint8(argb), 255};
}

// Reads the pixel at (0, 0) only for the count that comes with it; the colour is thrown away.
int64 FrameCount(BWindow* window)
{
    HeadlessServer* server = Server();
    uint32 argb;
    int64 count = 0;
    if (server != nullptr)
        server->ReadPixel(IdOf(window), 0, 0, &argb, &count);
    return count;
}

BRect FrameSize(BWindow* window)
{
    HeadlessServer* server = Server();
    kit::Frame frame;
    if (server == nullptr || !server->GetFrame(IdOf(window), &frame))
        return BRect();
    // A BRect includes its right and bottom edges, so a frame 300 pixels wide gives 299. Without a
    // frame the answer is the invalid default BRect.
    return BRect(0, 0, float(frame.width - 1), float(frame.height - 1));
}

status_t Snapshot(BWindow* window, const char* pngPath)
{
    HeadlessServer* server = Server();
    kit::Frame frame;
    // A width of 0 means there is nothing drawn to write, which counts as a bad value like an
    // unknown window.
    if (server == nullptr || pngPath == nullptr || !server->GetFrame(IdOf(window), &frame) || frame.width == 0)
        return B_BAD_VALUE;
    // Makes the picture opaque; Cairo would otherwise write the frame's alpha into the PNG, and
    // pixels with alpha 0 would come out transparent.
    for (uint32& p : frame.pixels)
        p |= 0xff000000u;
    // The surface borrows the pixels without copying them, so frame must outlive it. The stride of
    // four bytes per pixel relies on rows without padding.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(frame.pixels.data()), CAIRO_FORMAT_ARGB32, frame.width, frame.height,
        frame.width * 4);
    cairo_status_t status = cairo_surface_write_to_png(surface, pngPath);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? B_OK : B_IO_ERROR;
}

void UseManualClock(bool manual) { kit::SetManualClock(manual); }

void AdvanceClock(bigtime_t microseconds)
{
    // The clock moves first, so that the windows woken below already see the new time.
    kit::AdvanceClock(microseconds);
    // Each window's loop looks at the clock when it next turns.
    for (BWindow* window : Windows())
        if (IsAlive(window))
            RunLockedVoid(window, [] {});
}

std::string ShownToolTip(BWindow* window, BRect* frame)
{
    // Text and box are read in one locked call, so they belong to the same tooltip. If the call
    // cannot run, the text is empty and frame is left as it was.
    return RunLocked(window, [&] {
        BView* tip = window->_ShownToolTip();
        if (frame != nullptr)
            *frame = tip != nullptr ? tip->Frame() : BRect();
        return window->_ToolTipText();
    });
}

} // namespace kit::headless
