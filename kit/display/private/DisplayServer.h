// The display server interface: the link between windows and the screen. One server per application,
// chosen by BRISVANE_DISPLAY ("sdl", the default, or "headless") when the interface kit opens it.
// Kit-internal. A window is known here by the looper it runs on: input is posted to it and nothing
// else of the window is used, so the display sits below the interface kit.
//
// Threads: WaitForEvents and DispatchEvents run only in the application's thread (the one in
// BApplication::Run); everything else is safe from any thread. Input is translated into kit messages by the
// shared code here (click counting, modifiers) and posted to the window it belongs to.
#pragma once

#include <InterfaceDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BLooper;
class BMessage;

namespace kit {

// What the display needs to know of a window.
struct WindowSpec {
    BRect frame; // content area, screen coordinates
    std::string title;
    window_look look = B_TITLED_WINDOW_LOOK;
    window_feel feel = B_NORMAL_WINDOW_FEEL;
    uint32 flags = 0;
    // The least content size the user may resize to (BWindow::SetSizeLimits), as Width()/Height().
    float minWidth = 0;
    float minHeight = 0;
    bool visible = false;
    bool minimized = false;
    bool wantActive = false; // set by Activate(true); cleared by the server once applied
};

// The last frame of a window, as the display keeps it (ARGB32, premultiplied, width*height pixels).
struct Frame {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> pixels;
    int64 count = 0; // frames handed over so far
};

// The icon the desktop shows for the application's windows (task bar, window switcher): ARGB32 with
// alpha in the high byte, not premultiplied, width*height pixels row by row; empty when none is set.
struct Icon {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> pixels;
    int64 count = 0; // icons set so far
};

class DisplayServer {
public:
    virtual ~DisplayServer();

    virtual const char* Name() const = 0;

    // Device pixels per unit of the kit's coordinates (1 to 4); fixed when the server opens. Frames
    // are handed over and read back in device pixels; everything else is in the kit's units.
    double Scale() const { return fScale; }

    // Application thread.
    virtual void WaitForEvents(bigtime_t timeout) = 0; // returns early when woken
    virtual void DispatchEvents() = 0;

    // Any thread.
    virtual void Wake() = 0;
    int32 AddWindow(BLooper* window, const WindowSpec& spec);
    void RemoveWindow(int32 id);
    void UpdateWindow(int32 id, const WindowSpec& spec);
    // Hands over a finished frame (width x height ARGB32 pixels, rows packed); the dirty rect (window
    // coordinates) says what changed since the last one. When the last frame has the same size the two
    // are swapped, not copied: the caller gets the previous frame's pixels back, which are out of date
    // in the dirty rect, and true. Otherwise the pixels are copied and the caller keeps them.
    bool PresentFrame(int32 id, std::vector<uint32>* pixels, int32 width, int32 height, BRect dirty);
    // Copies the given rects of the last frame into pixels, of the same size (false when not).
    bool CopyFromFrame(int32 id, std::vector<uint32>* pixels, int32 width, int32 height,
                       const std::vector<BRect>& rects) const;
    virtual BRect ScreenFrame() const;
    // The icon of every window, those already open included; false for an empty size or no pixels.
    bool SetIcon(int32 width, int32 height, const uint32* argb);
    Icon GetIcon() const;
    uint32 Modifiers() const;
    uint32 _Buttons() const
    {
        std::lock_guard<std::mutex> l(fLock);
        return fButtons;
    }

    // Copies of the last frame / window state (for the headless harness and screenshots).
    bool GetFrame(int32 id, Frame* frame) const;
    // One pixel of the last frame (ARGB32 premultiplied) and the frame count; false when out of range.
    bool ReadPixel(int32 id, int32 x, int32 y, uint32* argb, int64* count = nullptr) const;
    bool GetSpec(int32 id, WindowSpec* spec) const;
    BLooper* WindowFor(int32 id) const;
    int32 IdFor(const BLooper* window) const;
    std::vector<BLooper*> Windows() const;

    // Input, called by the servers in the application thread with window coordinates in device
    // pixels (sizes: device pixels - 1); the windows get them in the kit's units.
    void MouseMoved(int32 id, BPoint device, uint32 buttons);
    // `when` is the time of the press on the clock of the device's events (the X server's, say), in
    // microseconds, so that a double click counts by when the user clicked, not by when the
    // program got to it; system_time() when the server has none.
    void MouseButton(int32 id, BPoint device, uint32 button, bool down, bigtime_t when = -1);
    void MouseWheel(int32 id, BPoint device, float dx, float dy);
    void Key(int32 id, bool down, const std::string& bytes, int32 key, int32 rawChar, uint32 modifiers, bool repeat);
    void SetModifiers(uint32 modifiers);
    void WindowResizedByUser(int32 id, float deviceWidth, float deviceHeight);
    void WindowMovedByUser(int32 id, BPoint device);
    void WindowActivatedByUser(int32 id, bool active);
    void WindowMinimizedByUser(int32 id, bool minimized);
    void CloseRequested(int32 id);
    // Posts a message to the window with that id (a copy); false when the window is gone.
    bool PostToWindow(int32 id, BMessage* message);
    // Queues a signal request to the window with that id; false when the window is gone.
    bool PostRequestToWindow(int32 id, std::shared_ptr<struct Signal> signal);

protected:
    struct Entry {
        BLooper* window = nullptr; // the window's looper
        WindowSpec spec;
        bool specChanged = true;
        bool created = false; // the server-side window exists
        Frame frame;
        bool frameChanged = false;
        BRect frameDirty;
        void* native = nullptr; // the server's own data
    };
    // Called with fLock held when a window appears, changes or goes (server bookkeeping).
    virtual void WindowRemovedLocked(Entry& entry) { (void)entry; }
    // The window a pointer event at `screen` goes to while buttons are held: the one they were
    // pressed in (`where` made its coordinates), or `id` itself. With fLock held.
    int32 _PressWindowLocked(int32 id, BPoint screen, BPoint* where) const;

    double fScale = 1;
    mutable std::mutex fLock;
    std::map<int32, Entry> fWindows;
    int32 fNextId = 1;
    Icon fIcon;
    uint32 fModifiers = 0;
    uint32 fButtons = 0;
    // The window the held buttons were pressed in, 0 with none held.
    int32 fPressWindow = 0;
    // Click counting.
    int32 fLastClickWindow = 0;
    uint32 fLastClickButton = 0;
    bigtime_t fLastClickTime = 0;
    BPoint fLastClickWhere;
    int32 fClicks = 0;
};

} // namespace kit
