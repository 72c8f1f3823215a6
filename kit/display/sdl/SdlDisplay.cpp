// The real display: SDL2 windows. Every SDL call happens in the application thread (WaitForEvents and
// DispatchEvents); other threads only queue requests and wake that thread with an SDL user event.
#include "DisplayScale.h"
#include "DisplayServer.h"
#include "XSelections.h"
#include "text/Utf8.h"

#include <Application.h>
#include <Clipboard.h>
#include <InterfaceDefs.h>

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

namespace kit {

std::string ReadXftDpi();               // XResources.cpp
int XConnectionFd(SDL_Window* window);  // XResources.cpp
int XHasInputFocus(SDL_Window* window); // XResources.cpp
// An X ButtonPress's time on the X server's clock (milliseconds); false for any other message.
bool XButtonPressTime(const SDL_SysWMmsg* message, uint32_t* time); // XResources.cpp

namespace {

struct Native {
    SDL_Window* window = nullptr;
    uint32 sdlId = 0;
    BRect shownFrame; // the frame last given to SDL
    std::string title;
    bool visible = false;
    bool minimized = false;
    float minWidth = 0, minHeight = 0; // the least size last given to SDL
    int64 iconCount = 0;               // the icon last given to SDL
    BPoint mouse{0, 0};
};

uint32 ButtonFor(uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return B_PRIMARY_MOUSE_BUTTON;
    case SDL_BUTTON_RIGHT: return B_SECONDARY_MOUSE_BUTTON;
    case SDL_BUTTON_MIDDLE: return B_TERTIARY_MOUSE_BUTTON;
    default: return 0;
    }
}

uint32 ButtonsFor(uint32 state)
{
    uint32 b = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT))
        b |= B_PRIMARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT))
        b |= B_SECONDARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON(SDL_BUTTON_MIDDLE))
        b |= B_TERTIARY_MOUSE_BUTTON;
    return b;
}

uint32 ModifiersFor(uint16 mod)
{
    uint32 m = 0;
    if (mod & KMOD_LSHIFT)
        m |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
    if (mod & KMOD_RSHIFT)
        m |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
    // Ctrl is the shortcut key on this desktop: it gives B_COMMAND_KEY as well.
    if (mod & KMOD_LCTRL)
        m |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY | B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
    if (mod & KMOD_RCTRL)
        m |= B_CONTROL_KEY | B_RIGHT_CONTROL_KEY | B_COMMAND_KEY | B_RIGHT_COMMAND_KEY;
    if (mod & KMOD_LALT)
        m |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
    if (mod & KMOD_RALT)
        m |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
    if (mod & KMOD_CAPS)
        m |= B_CAPS_LOCK;
    if (mod & KMOD_NUM)
        m |= B_NUM_LOCK;
    return m;
}

// The key code bytes of the keys that do not type text; 0 for the others.
char SpecialKey(SDL_Keycode sym, int32* functionKey)
{
    *functionKey = 0;
    switch (sym) {
    case SDLK_BACKSPACE: return char(B_BACKSPACE);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return char(B_ENTER);
    case SDLK_TAB: return char(B_TAB);
    case SDLK_ESCAPE: return char(B_ESCAPE);
    case SDLK_LEFT: return char(B_LEFT_ARROW);
    case SDLK_RIGHT: return char(B_RIGHT_ARROW);
    case SDLK_UP: return char(B_UP_ARROW);
    case SDLK_DOWN: return char(B_DOWN_ARROW);
    case SDLK_HOME: return char(B_HOME);
    case SDLK_END: return char(B_END);
    case SDLK_PAGEUP: return char(B_PAGE_UP);
    case SDLK_PAGEDOWN: return char(B_PAGE_DOWN);
    case SDLK_DELETE: return char(B_DELETE);
    case SDLK_INSERT: return char(B_INSERT);
    default: break;
    }
    if (sym == SDLK_APPLICATION || sym == SDLK_MENU) {
        *functionKey = B_CONTEXT_MENU_KEY;
        return char(B_FUNCTION_KEY);
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        *functionKey = B_F1_KEY + int32(sym - SDLK_F1);
        return char(B_FUNCTION_KEY);
    }
    return 0;
}

} // namespace

class SdlServer : public DisplayServer, public BClipboard::Backend {
public:
    ~SdlServer() override
    {
        be_clipboard->_SetBackend(nullptr);
        be_primary_selection->_SetBackend(nullptr);
        fSelections.reset();
        for (auto& [id, e] : fWindows)
            _Destroy(static_cast<Native*>(e.native));
        for (Native* n : fDoomed)
            _Destroy(n);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        for (int fd : fWakePipe)
            if (fd >= 0)
                close(fd);
    }

    bool Open(std::string* error)
    {
        // Without a desktop SDL would fall back to drivers that draw to no screen (or the console).
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        bool chosen = driver != nullptr && *driver != '\0';
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!chosen && (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
            *error = "no desktop to show windows on (DISPLAY and WAYLAND_DISPLAY are not set)";
            return false;
        }
        if (!chosen) {
            bool hasX11 = x11 != nullptr && *x11 != '\0';
            bool hasWayland = wayland != nullptr && *wayland != '\0';
            SDL_SetHint(SDL_HINT_VIDEODRIVER, hasWayland ? (hasX11 ? "wayland,x11" : "wayland") : "x11");
        }
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // Frames are drawn by cairo and copied into the window's own framebuffer: no GL behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A desktop program leaves the screen saver alone.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            *error = SDL_GetError();
            if (error->empty())
                *error = "no video device";
            return false;
        }
        const char* current = SDL_GetCurrentVideoDriver();
        if (!chosen &&
            (current == nullptr || (std::strcmp(current, "x11") != 0 && std::strcmp(current, "wayland") != 0))) {
            *error = std::string("no desktop to show windows on (video driver ") + (current ? current : "none") + ")";
            SDL_Quit();
            return false;
        }
        const bool onX11 = current != nullptr && std::strcmp(current, "x11") == 0;
        if (onX11 && pipe2(fWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            fWakePipe[0] = fWakePipe[1] = -1;
        // X's own events come too, each just before SDL's event made of it: a press's time is the
        // X server's, taken when the user pressed, however late this thread gets to it.
        if (onX11)
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        fWakeEvent = SDL_RegisterEvents(1);
        _ReadScale(current != nullptr ? current : "");
        _ReadScreen();
        fAppThread = std::this_thread::get_id();
        SDL_StartTextInput();
        if (onX11) {
            // SDL's clipboard on X11 takes a text in one request (a large one ends the process) and
            // reads only what fits in one: the selections are ours instead.
            std::string why;
            fSelections = XSelections::Open(&why);
        }
        be_clipboard->_SetBackend(this);
        be_primary_selection->_SetBackend(&fPrimary);
        return true;
    }

    const char* Name() const override { return "sdl"; }

    // Asked from window threads (Zoom): answered from what the application thread last read.
    BRect ScreenFrame() const override
    {
        std::lock_guard<std::mutex> l(fLock);
        return fScreen;
    }

    // The display's scale, from the environment and the desktop (see DisplayScale.h), and how SDL's
    // window coordinates relate to it.
    void _ReadScale(const std::string& driver)
    {
        double windowSystem = 0;
        if (driver == "wayland") {
            // The compositor's scale shows as the ratio of a window's pixels to its size.
            SDL_Window* probe = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
            if (probe != nullptr) {
                int w = 0, h = 0, pw = 0, ph = 0;
                SDL_GetWindowSize(probe, &w, &h);
                SDL_GetWindowSizeInPixels(probe, &pw, &ph);
                if (w > 0 && pw > w)
                    windowSystem = double(pw) / double(w);
                SDL_DestroyWindow(probe);
            }
        }
        std::string dpi;
        if (driver == "x11") {
            dpi = ReadXftDpi();
        }
        fScale = ScaleFromEnvironment(windowSystem, dpi.empty() ? nullptr : dpi.c_str());
        // Where the compositor scales by the same factor, its windows are sized in its units and
        // drawn in device pixels; otherwise SDL's units are device pixels (and a compositor that
        // scales stretches them).
        fHighDpi = windowSystem > 1 && fScale == windowSystem;
        fPixelsPerSdl = fHighDpi ? windowSystem : 1;
    }

    // Kit units and SDL's window coordinates.
    int ToSdl(double units) const { return int(std::lround(units * fScale / fPixelsPerSdl)); }
    int SdlLength(int32 units) const
    {
        return std::max(1, int(std::lround(double(DeviceEdge(units, fScale)) / fPixelsPerSdl)));
    }
    float ToDevice(double sdl) const { return float(sdl * fPixelsPerSdl); }
    // A size or position SDL gives, in the kit's units, as DisplayServer reckons them.
    float SizeUnits(int sdl) const
    {
        return fScale == 1 && fPixelsPerSdl == 1 ? float(sdl - 1) : std::floor(float(sdl * fPixelsPerSdl / fScale)) - 1;
    }
    float PositionUnits(int sdl) const
    {
        return fScale == 1 && fPixelsPerSdl == 1 ? float(sdl) : std::round(float(sdl * fPixelsPerSdl / fScale));
    }

    void _ReadScreen()
    {
        SDL_Rect r;
        BRect screen = DisplayServer::ScreenFrame();
        if (SDL_GetDisplayBounds(0, &r) == 0) {
            // The screen in the kit's units.
            const double k = fPixelsPerSdl / fScale;
            screen = BRect(float(std::floor(r.x * k)), float(std::floor(r.y * k)),
                           float(std::floor((r.x + r.w) * k) - 1), float(std::floor((r.y + r.h) * k) - 1));
        }
        std::lock_guard<std::mutex> l(fLock);
        fScreen = screen;
    }

    // Any thread, and async-signal-safe on X11: a byte down the wake pipe.
    void Wake() override
    {
        if (fWakePending.exchange(true))
            return;
        if (fWakePipe[1] >= 0) {
            const char byte = 1;
            ssize_t written = write(fWakePipe[1], &byte, 1);
            (void)written; // a full pipe wakes the thread all the same
            return;
        }
        SDL_Event event;
        SDL_zero(event);
        event.type = fWakeEvent;
        SDL_PushEvent(&event); // thread-safe
    }

    void WaitForEvents(bigtime_t timeout) override
    {
        int ms = int(std::min<bigtime_t>(timeout, 1000000) / 1000);
        if (fWakePipe[0] < 0) {
            if (ms <= 0)
                SDL_PumpEvents();
            else
                SDL_WaitEventTimeout(nullptr, ms);
            return;
        }
        // On X11 the thread waits on the X connection and the wake pipe itself. SDL's own wait is
        // woken by another thread through an X event sent to one of our windows over a second
        // connection, which the X server may take after that window is gone: Xlib then ends the
        // process with BadWindow.
        SDL_PumpEvents();
        if (ms <= 0 || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            return;
        pollfd fds[2] = {{fWakePipe[0], POLLIN, 0}, {fXfd, POLLIN, 0}};
        poll(fds, fXfd >= 0 ? 2 : 1, ms);
    }

    void DispatchEvents() override
    {
        // Emptied before the flag is cleared: a wake that comes between finds the flag still set
        // and writes nothing, and its request, queued before it woke us, is run below.
        if (fWakePipe[0] >= 0) {
            char bytes[64];
            while (read(fWakePipe[0], bytes, sizeof bytes) > 0) {
            }
        }
        fWakePending = false;
        _RunRequests();
        _ApplySpecs();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            _Translate(event);
        _ApplySpecs();
        _Present();
    }

    // Clipboard: on X11 through our own selections, else through SDL on the application thread.
    status_t SetText(const std::string& text) override { return _SetSelection(XSelections::kClipboard, text); }
    status_t GetText(std::string* text) override { return _GetSelection(XSelections::kClipboard, text); }

    status_t _SetSelection(XSelections::Which which, const std::string& text)
    {
        if (fSelections != nullptr)
            return fSelections->SetText(which, text);
        _OnAppThread([which, text] {
            if (which == XSelections::kClipboard)
                SDL_SetClipboardText(text.c_str());
            else
                SDL_SetPrimarySelectionText(text.c_str());
        });
        return B_OK;
    }

    status_t _GetSelection(XSelections::Which which, std::string* text)
    {
        if (fSelections != nullptr)
            return fSelections->GetText(which, text);
        // Shared with the request: a wait that times out leaves it to finish alone.
        struct Answer {
            bool ok = false;
            std::string text;
        };
        auto answer = std::make_shared<Answer>();
        const bool ran = _OnAppThread(
            [which, answer] {
                const bool clipboard = which == XSelections::kClipboard;
                if (clipboard ? SDL_HasClipboardText() : SDL_HasPrimarySelectionText()) {
                    char* t = clipboard ? SDL_GetClipboardText() : SDL_GetPrimarySelectionText();
                    if (t != nullptr) {
                        answer->text = t;
                        answer->ok = true;
                        SDL_free(t);
                    }
                }
            },
            true);
        if (!ran)
            return B_TIMED_OUT;
        if (!answer->ok)
            return B_NAME_NOT_FOUND;
        *text = answer->text;
        return B_OK;
    }

    struct PrimaryBackend : BClipboard::Backend {
        SdlServer* server;
        explicit PrimaryBackend(SdlServer* s) : server(s) {}
        status_t SetText(const std::string& text) override
        {
            return server->_SetSelection(XSelections::kPrimary, text);
        }
        status_t GetText(std::string* text) override { return server->_GetSelection(XSelections::kPrimary, text); }
    };
    PrimaryBackend fPrimary{this};
    std::unique_ptr<XSelections> fSelections;

protected:
    void WindowRemovedLocked(Entry& entry) override
    {
        if (entry.native != nullptr)
            fDoomed.push_back(static_cast<Native*>(entry.native));
        entry.native = nullptr;
    }

private:
    // Runs fn in the application thread; with wait, blocks (at most half a second) until it ran.
    bool _OnAppThread(std::function<void()> fn, bool wait = false)
    {
        if (std::this_thread::get_id() == fAppThread) {
            fn();
            return true;
        }
        auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
        auto flag = std::make_shared<bool>(false);
        {
            std::lock_guard<std::mutex> l(fRequestLock);
            if (wait) {
                fRequests.push_back([fn, done, flag] {
                    fn();
                    std::lock_guard<std::mutex> g(done->first);
                    *flag = true;
                    done->second.notify_all();
                });
            } else {
                fRequests.push_back(fn);
            }
        }
        Wake();
        if (!wait)
            return true;
        std::unique_lock<std::mutex> l(done->first);
        return done->second.wait_for(l, std::chrono::milliseconds(500), [&] { return *flag; });
    }

    void _RunRequests()
    {
        std::deque<std::function<void()>> requests;
        {
            std::lock_guard<std::mutex> l(fRequestLock);
            requests.swap(fRequests);
        }
        for (auto& r : requests)
            r();
    }

    void _Destroy(Native* n)
    {
        if (n == nullptr)
            return;
        if (n->window != nullptr)
            SDL_DestroyWindow(n->window);
        delete n;
    }

    // A frame's size in SDL's window coordinates.
    int W(BRect f) const { return SdlLength(std::max(1, int32(std::lround(f.Width())) + 1)); }
    int H(BRect f) const { return SdlLength(std::max(1, int32(std::lround(f.Height())) + 1)); }

    void _ApplySpecs()
    {
        std::vector<Native*> doomed;
        {
            std::lock_guard<std::mutex> l(fLock);
            doomed.swap(fDoomed);
            for (auto& [id, e] : fWindows) {
                if (!e.specChanged)
                    continue;
                e.specChanged = false;
                _ApplySpec(id, e);
            }
        }
        for (Native* n : doomed) {
            fBySdlId.erase(n->sdlId);
            _Destroy(n);
        }
    }

    // With fLock held.
    void _ApplySpec(int32 id, Entry& e)
    {
        const WindowSpec& s = e.spec;
        auto* n = static_cast<Native*>(e.native);
        if (n == nullptr) {
            if (!s.visible)
                return; // created at the first Show
            uint32 flags = SDL_WINDOW_HIDDEN;
            if ((s.flags & B_NOT_RESIZABLE) == 0 &&
                (s.flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) != (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE))
                flags |= SDL_WINDOW_RESIZABLE;
            if (s.look == B_NO_BORDER_WINDOW_LOOK || s.look == B_BORDERED_WINDOW_LOOK)
                flags |= SDL_WINDOW_BORDERLESS;
            if (fHighDpi)
                flags |= SDL_WINDOW_ALLOW_HIGHDPI;
            if (s.feel == B_FLOATING_SUBSET_WINDOW_FEEL || s.feel == B_FLOATING_APP_WINDOW_FEEL ||
                s.feel == B_FLOATING_ALL_WINDOW_FEEL)
                flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_UTILITY;
            n = new Native;
            n->window = SDL_CreateWindow(s.title.c_str(), ToSdl(s.frame.left), ToSdl(s.frame.top), W(s.frame),
                                         H(s.frame), flags);
            if (n->window == nullptr) {
                std::fprintf(stderr, "brisvane: cannot create a window: %s\n", SDL_GetError());
                delete n;
                return;
            }
            n->sdlId = SDL_GetWindowID(n->window);
            if (fWakePipe[0] >= 0 && fXfd < 0)
                fXfd = XConnectionFd(n->window); // one connection for all of SDL's windows
            n->shownFrame = s.frame;
            n->title = s.title;
            e.native = n;
            e.created = true;
            fBySdlId[n->sdlId] = id;
            e.frameChanged = e.frame.width > 0;
            e.frameDirty = BRect(0, 0, float(e.frame.width - 1), float(e.frame.height - 1));
        }
        if (n->iconCount != fIcon.count) {
            _ApplyIcon(n);
            n->iconCount = fIcon.count;
        }
        if (n->title != s.title) {
            SDL_SetWindowTitle(n->window, s.title.c_str());
            n->title = s.title;
        }
        if (s.frame.LeftTop() != n->shownFrame.LeftTop())
            SDL_SetWindowPosition(n->window, ToSdl(s.frame.left), ToSdl(s.frame.top));
        if (W(s.frame) != W(n->shownFrame) || H(s.frame) != H(n->shownFrame))
            SDL_SetWindowSize(n->window, W(s.frame), H(s.frame));
        n->shownFrame = s.frame;
        if (s.minWidth != n->minWidth || s.minHeight != n->minHeight) {
            // The window manager then stops the user's resizing there, as the kit's limits do.
            SDL_SetWindowMinimumSize(n->window, W(BRect(0, 0, s.minWidth, 0)), H(BRect(0, 0, 0, s.minHeight)));
            n->minWidth = s.minWidth;
            n->minHeight = s.minHeight;
        }
        if (s.visible != n->visible) {
            if (s.visible) {
                SDL_ShowWindow(n->window);
                SDL_SetWindowPosition(n->window, ToSdl(s.frame.left), ToSdl(s.frame.top));
            } else {
                SDL_HideWindow(n->window);
            }
            n->visible = s.visible;
        }
        if (s.visible && s.minimized != n->minimized) {
            if (s.minimized)
                SDL_MinimizeWindow(n->window);
            else
                SDL_RestoreWindow(n->window);
            n->minimized = s.minimized;
        }
        if (s.wantActive && s.visible)
            SDL_RaiseWindow(n->window);
        e.spec.wantActive = false;
    }

    // With fLock held. On X11 SDL puts the icon into the window's _NET_WM_ICON.
    void _ApplyIcon(Native* n)
    {
        if (fIcon.pixels.empty())
            return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(fIcon.pixels.data(), fIcon.width, fIcon.height, 32,
                                                               fIcon.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon == nullptr)
            return;
        SDL_SetWindowIcon(n->window, icon);
        SDL_FreeSurface(icon);
    }

    // A click activates the window it falls in, keys included. A window manager does that itself;
    // without one the keyboard stays with the window SDL last showed (or with none once that
    // window is gone), so the keys after a click on another window would go astray. X is asked
    // where the keyboard is: SDL's own focus flag changes only when SDL reads the focus events,
    // and those of a window shown just before the click come behind it, so the flag would still
    // say that the clicked window has the keyboard.
    void _TakeKeyboard(uint32 sdlId)
    {
        SDL_Window* window = SDL_GetWindowFromID(sdlId);
        if (window == nullptr)
            return;
        const int focused = XHasInputFocus(window);
        if (focused > 0 || (focused < 0 && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0))
            return;
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }

    int32 _IdFor(uint32 sdlId)
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fBySdlId.find(sdlId);
        return it == fBySdlId.end() ? 0 : it->second;
    }

    Native* _NativeFor(int32 id)
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        return it == fWindows.end() ? nullptr : static_cast<Native*>(it->second.native);
    }

    void _SendKey(int32 id, bool down, const std::string& bytes, int32 key, uint16 mod, bool repeat)
    {
        uint32 mods = ModifiersFor(mod);
        SetModifiers(mods);
        int32 raw = bytes.empty() ? 0 : int32(uint8(bytes[0]));
        Key(id, down, bytes, key, raw, mods, repeat);
    }

    void _Translate(const SDL_Event& ev)
    {
        if (ev.type == fWakeEvent)
            return;
        switch (ev.type) {
        case SDL_DISPLAYEVENT: _ReadScreen(); break;
        case SDL_SYSWMEVENT: {
            uint32_t time = 0;
            if (XButtonPressTime(ev.syswm.msg, &time))
                fPressTime = bigtime_t(time) * 1000;
            break;
        }
        case SDL_QUIT:
            if (be_app != nullptr)
                be_app->PostMessage(B_QUIT_REQUESTED);
            break;
        case SDL_MOUSEMOTION: {
            int32 id = _IdFor(ev.motion.windowID);
            if (id == 0)
                break;
            const BPoint device(ToDevice(ev.motion.x), ToDevice(ev.motion.y));
            if (Native* n = _NativeFor(id))
                n->mouse = device;
            MouseMoved(id, device, ButtonsFor(ev.motion.state));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int32 id = _IdFor(ev.button.windowID);
            uint32 button = ButtonFor(ev.button.button);
            if (id == 0 || button == 0)
                break;
            bigtime_t when = -1;
            if (ev.type == SDL_MOUSEBUTTONDOWN) {
                when = fPressTime;
                fPressTime = -1;
                _TakeKeyboard(ev.button.windowID);
            }
            SetModifiers(ModifiersFor(uint16(SDL_GetModState())));
            MouseButton(id, BPoint(ToDevice(ev.button.x), ToDevice(ev.button.y)), button,
                        ev.type == SDL_MOUSEBUTTONDOWN, when);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int32 id = _IdFor(ev.wheel.windowID);
            if (id == 0)
                break;
            Native* n = _NativeFor(id);
            float dy = float(-ev.wheel.y), dx = float(ev.wheel.x);
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dy = -dy;
                dx = -dx;
            }
            MouseWheel(id, n ? n->mouse : BPoint(0, 0), dx, dy);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int32 id = _IdFor(ev.key.windowID);
            if (id == 0)
                break;
            bool down = ev.type == SDL_KEYDOWN;
            uint16 mod = ev.key.keysym.mod;
            SetModifiers(ModifiersFor(mod));
            int32 functionKey = 0;
            char special = SpecialKey(ev.key.keysym.sym, &functionKey);
            if (special != 0) {
                _SendKey(id, down, std::string(1, special), functionKey, mod, ev.key.repeat != 0);
                break;
            }
            SDL_Keycode sym = ev.key.keysym.sym;
            if (sym <= 0 || sym >= 128)
                break;
            // Text comes with SDL_TEXTINPUT; with Ctrl (shortcuts) there is none, so the key is sent here.
            bool ctrl = (mod & KMOD_CTRL) != 0;
            if (ctrl && down)
                _SendKey(id, true, std::string(1, char(sym)), 0, mod, ev.key.repeat != 0);
            else if (!down)
                _SendKey(id, false, std::string(1, char(sym)), 0, mod, false);
            break;
        }
        case SDL_TEXTINPUT: {
            int32 id = _IdFor(ev.text.windowID);
            if (id == 0)
                break;
            // One key per character, by the kit's UTF-8 rule (an invalid byte is a key of its own).
            uint16 mod = uint16(SDL_GetModState());
            for (const std::string& character : kit::utf8::SplitChars(ev.text.text))
                _SendKey(id, true, character, 0, mod, false);
            break;
        }
        case SDL_WINDOWEVENT: {
            int32 id = _IdFor(ev.window.windowID);
            if (id == 0)
                break;
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE: CloseRequested(id); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // The window's device pixels, and the kit's units they give.
                float dw = ToDevice(ev.window.data1) - 1, dh = ToDevice(ev.window.data2) - 1;
                float w = SizeUnits(ev.window.data1), h = SizeUnits(ev.window.data2);
                bool changed = false;
                {
                    std::lock_guard<std::mutex> l(fLock);
                    auto it = fWindows.find(id);
                    if (it != fWindows.end()) {
                        BRect f = it->second.spec.frame;
                        changed = std::lround(f.Width()) != std::lround(w) || std::lround(f.Height()) != std::lround(h);
                        if (auto* n = static_cast<Native*>(it->second.native)) {
                            n->shownFrame.right = n->shownFrame.left + w;
                            n->shownFrame.bottom = n->shownFrame.top + h;
                        }
                    }
                }
                if (changed)
                    WindowResizedByUser(id, dw, dh);
                break;
            }
            case SDL_WINDOWEVENT_MOVED: {
                BPoint device(ToDevice(ev.window.data1), ToDevice(ev.window.data2));
                BPoint where(PositionUnits(ev.window.data1), PositionUnits(ev.window.data2));
                bool changed = false;
                {
                    std::lock_guard<std::mutex> l(fLock);
                    auto it = fWindows.find(id);
                    if (it != fWindows.end()) {
                        changed = it->second.spec.frame.LeftTop() != where;
                        if (auto* n = static_cast<Native*>(it->second.native))
                            n->shownFrame.OffsetTo(where);
                    }
                }
                if (changed)
                    WindowMovedByUser(id, device);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_GAINED: WindowActivatedByUser(id, true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: WindowActivatedByUser(id, false); break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (Native* n = _NativeFor(id))
                    n->minimized = true;
                WindowMinimizedByUser(id, true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                if (Native* n = _NativeFor(id)) {
                    if (n->minimized) {
                        n->minimized = false;
                        WindowMinimizedByUser(id, false);
                    }
                }
                break;
            case SDL_WINDOWEVENT_EXPOSED: {
                std::lock_guard<std::mutex> l(fLock);
                auto it = fWindows.find(id);
                if (it != fWindows.end() && it->second.frame.width > 0) {
                    it->second.frameChanged = true;
                    it->second.frameDirty = BRect(0, 0, float(it->second.frame.width - 1),
                                                  float(it->second.frame.height - 1));
                }
                break;
            }
            case SDL_WINDOWEVENT_LEAVE: break;
            }
            break;
        }
        default: break;
        }
    }

    void _Present()
    {
        std::lock_guard<std::mutex> l(fLock);
        for (auto& [id, e] : fWindows) {
            auto* n = static_cast<Native*>(e.native);
            if (!e.frameChanged || n == nullptr || !n->visible || e.frame.width == 0)
                continue;
            e.frameChanged = false;
            SDL_Surface* target = SDL_GetWindowSurface(n->window);
            if (target == nullptr)
                continue;
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                e.frame.pixels.data(), e.frame.width, e.frame.height, 32, e.frame.width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (source == nullptr)
                continue;
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            BRect d = e.frameDirty & BRect(0, 0, float(e.frame.width - 1), float(e.frame.height - 1));
            if (!d.IsValid())
                d = BRect(0, 0, float(e.frame.width - 1), float(e.frame.height - 1));
            SDL_Rect r{int(d.left), int(d.top), int(d.Width()) + 1, int(d.Height()) + 1};
            SDL_Rect dst = r;
            SDL_BlitSurface(source, &r, target, &dst);
            SDL_FreeSurface(source);
            SDL_UpdateWindowSurfaceRects(n->window, &r, 1);
            e.frameDirty = BRect();
        }
    }

    BRect fScreen;
    bool fHighDpi = false;
    double fPixelsPerSdl = 1; // device pixels per unit of SDL's window coordinates
    uint32 fWakeEvent = 0;
    std::atomic<bool> fWakePending{false};
    // X11 only: the application thread waits on SDL's X connection and this pipe (see WaitForEvents).
    int fWakePipe[2] = {-1, -1};
    int fXfd = -1;
    // The time of the X ButtonPress the next SDL button event is made of (see SDL_SYSWMEVENT), -1
    // with none.
    bigtime_t fPressTime = -1;
    std::thread::id fAppThread;
    std::map<uint32, int32> fBySdlId;
    std::vector<Native*> fDoomed;
    std::mutex fRequestLock;
    std::deque<std::function<void()>> fRequests;
};

DisplayServer* CreateSdlServer(std::string* error)
{
    auto* server = new SdlServer;
    if (!server->Open(error)) {
        delete server;
        return nullptr;
    }
    return server;
}

} // namespace kit
