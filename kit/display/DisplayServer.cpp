/*
 * Keeps the state shared between the program's windows and the display side, and turns input into
 * messages for the windows' loopers. Windows hand in specs and frames, which are stored per id,
 * marked as changed and announced with Wake. In the other direction, pointer, key and window
 * events come in with device positions, are converted to the kit's units and are posted to the
 * looper registered for the id. The window table, button state and click state are guarded by
 * fLock, which is not recursive, so methods leave their locked scope before they call another one
 * that locks.
 */
#include "DisplayServer.h"

#include <Application.h>
#include <Looper.h>
#include <Message.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {
// In microseconds, so half a second, measured from the previous press and not from the first of a
// series.
constexpr bigtime_t kDoubleClickTime = 500000;
// In the kit's units and for each axis on its own: a press 4 right and 4 down of the last one
// still counts.
constexpr float kDoubleClickDistance = 4;
} // namespace

DisplayServer::~DisplayServer() = default;

int32 DisplayServer::AddWindow(BLooper* window, const WindowSpec& spec)
{
    std::lock_guard<std::mutex> l(fLock);
    int32 id = fNextId++;
    Entry& e = fWindows[id];
    e.window = window;
    e.spec = spec;
    e.specChanged = true;
    return id;
}

void DisplayServer::RemoveWindow(int32 id)
{
    {
        // The inner scope ends before Wake, so whoever is woken does not find fLock still held by
        // this thread.
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return;
        // Runs before the erase, while the entry still exists, and with fLock held, so an
        // implementation must not take the lock again.
        WindowRemovedLocked(it->second);
        fWindows.erase(it);
    }
    Wake();
}

void DisplayServer::UpdateWindow(int32 id, const WindowSpec& spec)
{
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return;
        // A wish to become active survives later updates that do not repeat it; otherwise a title
        // change right after it could wipe it out before it was acted on.
        bool wantActive = spec.wantActive || it->second.spec.wantActive;
        it->second.spec = spec;
        it->second.spec.wantActive = wantActive;
        it->second.specChanged = true;
    }
    Wake();
}

bool DisplayServer::SetIcon(int32 width, int32 height, const uint32* argb)
{
    if (width <= 0 || height <= 0 || argb == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> l(fLock);
        fIcon.width = width;
        fIcon.height = height;
        // The factors are widened before multiplying, so the pixel count is not computed in 32
        // bits.
        fIcon.pixels.assign(argb, argb + size_t(width) * size_t(height));
        fIcon.count++;
        // The servers apply the icon with the rest of each window's state.
        for (auto& [id, e] : fWindows)
            e.specChanged = true;
    }
    Wake();
    return true;
}

Icon DisplayServer::GetIcon() const
{
    std::lock_guard<std::mutex> l(fLock);
    return fIcon;
}

// Returns true when the buffers were exchanged: the caller's vector then holds the previous frame
// and has to be brought up to date, for which CopyFromFrame exists. False means that the caller's
// pixels are untouched, either because they were copied or because the id is unknown.
bool DisplayServer::PresentFrame(int32 id, std::vector<uint32>* pixels, int32 width, int32 height, BRect dirty)
{
    bool swapped = false;
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return false;
        Frame& f = it->second.frame;
        // BRect edges are inclusive, so a frame 100 wide ends at 99.
        const BRect all(0, 0, float(width - 1), float(height - 1));
        if (f.width == width && f.height == height && f.pixels.size() == pixels->size()) {
            f.pixels.swap(*pixels);
            swapped = true;
        } else {
            f.width = width;
            f.height = height;
            f.pixels = *pixels;
            // After a change of size nothing of the old frame can be kept, so the caller's smaller
            // area is widened to the whole frame.
            dirty = all;
        }
        dirty = dirty & all;
        f.count++;
        it->second.frameChanged = true;
        // Areas add up, since several frames may be presented before the display side picks one
        // up.
        it->second.frameDirty = it->second.frameDirty | dirty;
    }
    Wake();
    return swapped;
}

// Copies the given areas of the stored frame into a buffer of the same size. A different size
// fails before anything is written, because the row offsets would not match.
bool DisplayServer::CopyFromFrame(int32 id, std::vector<uint32>* pixels, int32 width, int32 height,
                                  const std::vector<BRect>& rects) const
{
    std::lock_guard<std::mutex> l(fLock);
    auto it = fWindows.find(id);
    if (it == fWindows.end())
        return false;
    const Frame& f = it->second.frame;
    if (f.width != width || f.height != height || f.pixels.size() != pixels->size())
        return false;
    for (const BRect& r : rects) {
        // Clipping keeps both buffers in bounds. At width 100, a rectangle from -5 to 10 becomes 0
        // to 10, which is 11 pixels or 44 bytes a row.
        int32 l0 = std::max(0, int32(r.left)), t0 = std::max(0, int32(r.top));
        int32 r0 = std::min(width - 1, int32(r.right)), b0 = std::min(height - 1, int32(r.bottom));
        // The test on l0 and r0 skips a rectangle that lies wholly beside the frame; its negative
        // width would turn into a huge size_t.
        for (int32 y = t0; y <= b0 && l0 <= r0; y++)
            std::memcpy(pixels->data() + size_t(y) * size_t(width) + size_t(l0),
                        f.pixels.data() + size_t(y) * size_t(width) + size_t(l0), size_t(r0 - l0 + 1) * 4);
    }
    return true;
}

// Inclusive edges again: this is 1920 by 1080.
BRect DisplayServer::ScreenFrame() const { return BRect(0, 0, 1919, 1079); }

uint32 DisplayServer::Modifiers() const
{
    std::lock_guard<std::mutex> l(fLock);
    return fModifiers;
}

void DisplayServer::SetModifiers(uint32 modifiers)
{
    std::lock_guard<std::mutex> l(fLock);
    fModifiers = modifiers;
}

bool DisplayServer::GetFrame(int32 id, Frame* frame) const
{
    std::lock_guard<std::mutex> l(fLock);
    auto it = fWindows.find(id);
    if (it == fWindows.end())
        return false;
    *frame = it->second.frame;
    return true;
}

// Reads one pixel under the lock without copying the frame as GetFrame does.
bool DisplayServer::ReadPixel(int32 id, int32 x, int32 y, uint32* argb, int64* count) const
{
    std::lock_guard<std::mutex> l(fLock);
    auto it = fWindows.find(id);
    if (it == fWindows.end())
        return false;
    const Frame& f = it->second.frame;
    // Set before the range check, so a caller learns the frame's count even when the position is
    // outside.
    if (count)
        *count = f.count;
    if (x < 0 || y < 0 || x >= f.width || y >= f.height)
        return false;
    *argb = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
    return true;
}

bool DisplayServer::GetSpec(int32 id, WindowSpec* spec) const
{
    std::lock_guard<std::mutex> l(fLock);
    auto it = fWindows.find(id);
    if (it == fWindows.end())
        return false;
    *spec = it->second.spec;
    return true;
}

BLooper* DisplayServer::WindowFor(int32 id) const
{
    std::lock_guard<std::mutex> l(fLock);
    auto it = fWindows.find(id);
    return it == fWindows.end() ? nullptr : it->second.window;
}

int32 DisplayServer::IdFor(const BLooper* window) const
{
    std::lock_guard<std::mutex> l(fLock);
    for (auto& [id, e] : fWindows)
        if (e.window == window)
            return id;
    return 0;
}

std::vector<BLooper*> DisplayServer::Windows() const
{
    std::lock_guard<std::mutex> l(fLock);
    std::vector<BLooper*> out;
    for (auto& [id, e] : fWindows)
        out.push_back(e.window);
    return out;
}

// Takes fLock itself, so it must not be called with the lock held. False means an unknown id or a
// looper that refused the message.
bool DisplayServer::PostToWindow(int32 id, BMessage* message)
{
    // Holding fLock keeps the window from finishing its destructor meanwhile (it removes itself here).
    std::lock_guard<std::mutex> l(fLock);
    auto it = fWindows.find(id);
    if (it == fWindows.end())
        return false;
    return it->second.window->PostMessage(message) == B_OK;
}

bool DisplayServer::PostRequestToWindow(int32 id, std::shared_ptr<Signal> signal)
{
    std::lock_guard<std::mutex> l(fLock);
    auto it = fWindows.find(id);
    if (it == fWindows.end())
        return false;
    return it->second.window->_PostRequest(std::move(signal)) == B_OK;
}

namespace {
// A device position in the kit's units: the unit the pixel lies in, as the kit's coordinates name
// pixels (device 3 at scale 2 is unit 1).
BPoint ToUnits(BPoint device, double scale)
{
    if (scale == 1)
        return device;
    // Rounding down also matters left of and above the window: device -1 at scale 2 is unit -1,
    // where cutting off the fraction would give 0, a position inside.
    return BPoint(std::floor(float(device.x / scale)), std::floor(float(device.y / scale)));
}

BMessage MouseMessage(uint32 what, BPoint where, BPoint screen, uint32 buttons, uint32 modifiers)
{
    BMessage m(what);
    m.AddInt64("when", system_time());
    m.AddPoint("where", where);
    m.AddPoint("screen_where", screen);
    m.AddInt32("buttons", int32(buttons));
    m.AddInt32("modifiers", int32(modifiers));
    return m;
}
} // namespace

void DisplayServer::MouseMoved(int32 id, BPoint device, uint32 buttons)
{
    BPoint where = ToUnits(device, fScale);
    BPoint screen = where;
    uint32 mods;
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return;
        screen += it->second.spec.frame.LeftTop();
        // A move without buttons belongs to the window under the pointer, even if a press window
        // is still remembered.
        if (buttons != 0)
            id = _PressWindowLocked(id, screen, &where);
        // The reported state replaces the remembered one. If a release never arrived, a move
        // without buttons clears it here, and the next press can choose its window afresh.
        fButtons = buttons;
        mods = fModifiers;
    }
    BMessage m = MouseMessage(B_MOUSE_MOVED, where, screen, buttons, mods);
    PostToWindow(id, &m);
}

// Expects fLock to be held. Redirects an event to the window where the press began and rewrites
// the position for it: with that window at (100, 100) and the pointer on screen at (305, 205),
// where becomes (205, 105).
int32 DisplayServer::_PressWindowLocked(int32 id, BPoint screen, BPoint* where) const
{
    if (fPressWindow == 0 || fPressWindow == id)
        return id;
    auto press = fWindows.find(fPressWindow);
    if (press == fWindows.end())
        return id; // it went while the button was held: the window under the pointer has it
    *where = screen - press->second.spec.frame.LeftTop();
    return fPressWindow;
}

void DisplayServer::MouseButton(int32 id, BPoint device, uint32 button, bool down, bigtime_t when)
{
    BPoint where = ToUnits(device, fScale);
    BPoint screen = where;
    uint32 mods, buttons;
    int32 clicks = 1;
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return;
        screen += it->second.spec.frame.LeftTop();
        // While a button is held the window it was pressed in gets the pointer's events, up to the
        // release, also when another of the program's windows has come up under the pointer (X
        // reports the release to that one): the press's window would wait for its release forever.
        if (fButtons == 0 && down)
            fPressWindow = id;
        else
            id = _PressWindowLocked(id, screen, &where);
        if (down)
            fButtons |= button;
        else
            fButtons &= ~button;
        // Cleared after the redirect above, so the last release still reaches the window of the
        // press.
        if (fButtons == 0)
            fPressWindow = 0;
        // The state after the change: the release of the only held button is sent with 0.
        buttons = fButtons;
        mods = fModifiers;
        if (down) {
            // A negative time means that the caller has none to give.
            const bigtime_t now = when >= 0 ? when : system_time();
            // A clock that went back (another clock, or one that wrapped) starts over.
            bool again = fLastClickWindow == id && fLastClickButton == button && now >= fLastClickTime &&
                         now - fLastClickTime <= kDoubleClickTime &&
                         std::fabs(where.x - fLastClickWhere.x) <= kDoubleClickDistance &&
                         std::fabs(where.y - fLastClickWhere.y) <= kDoubleClickDistance;
            // Counts on past two: presses at 0, 400000 and 800000 in one place give 1, 2 and 3.
            fClicks = again ? fClicks + 1 : 1;
            clicks = fClicks;
            fLastClickWindow = id;
            fLastClickButton = button;
            fLastClickTime = now;
            fLastClickWhere = where;
        }
    }
    BMessage m = MouseMessage(down ? B_MOUSE_DOWN : B_MOUSE_UP, where, screen, buttons, mods);
    if (down)
        m.AddInt32("clicks", clicks);
    PostToWindow(id, &m);
}

// Unlike moves and buttons, the wheel is not redirected while a button is held: it goes to the
// window the caller names.
void DisplayServer::MouseWheel(int32 id, BPoint device, float dx, float dy)
{
    const BPoint where = ToUnits(device, fScale);
    BPoint screen = where;
    uint32 mods, buttons;
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return;
        screen += it->second.spec.frame.LeftTop();
        mods = fModifiers;
        buttons = fButtons;
    }
    BMessage m = MouseMessage(B_MOUSE_WHEEL_CHANGED, where, screen, buttons, mods);
    m.AddFloat("be:wheel_delta_x", dx);
    m.AddFloat("be:wheel_delta_y", dy);
    PostToWindow(id, &m);
}

// The modifiers are the caller's own for this key; the ones kept for mouse messages are neither
// read nor changed.
void DisplayServer::Key(int32 id, bool down, const std::string& bytes, int32 key, int32 rawChar, uint32 modifiers,
                        bool repeat)
{
    BMessage m(down ? B_KEY_DOWN : B_KEY_UP);
    m.AddInt64("when", system_time());
    m.AddString("bytes", bytes);
    // Only the first byte of a longer UTF-8 character; "bytes" has the whole text. A key without
    // text gives 0.
    m.AddInt8("byte", bytes.empty() ? int8(0) : int8(bytes[0]));
    m.AddInt32("key", key);
    m.AddInt32("raw_char", rawChar);
    m.AddInt32("modifiers", int32(modifiers));
    if (repeat)
        m.AddInt32("be:key_repeat", 1);
    PostToWindow(id, &m);
}

void DisplayServer::WindowResizedByUser(int32 id, float deviceWidth, float deviceHeight)
{
    // The kit's size covers the device pixels (a partly covered unit is left out).
    const float width = fScale == 1 ? deviceWidth : std::floor(float((deviceWidth + 1) / fScale)) - 1;
    const float height = fScale == 1 ? deviceHeight : std::floor(float((deviceHeight + 1) / fScale)) - 1;
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return;
        // Changes the stored frame without setting specChanged, so a size that came from the
        // display side is not handed back to it as new.
        BRect& f = it->second.spec.frame;
        f.right = f.left + width;
        f.bottom = f.top + height;
    }
    BMessage m(B_WINDOW_RESIZED);
    m.AddInt64("when", system_time());
    m.AddFloat("width", width);
    m.AddFloat("height", height);
    PostToWindow(id, &m);
}

void DisplayServer::WindowMovedByUser(int32 id, BPoint device)
{
    // Rounds to the nearest unit, unlike pointer positions: device 3 at scale 2 becomes 2.
    const BPoint where = fScale == 1
                             ? device
                             : BPoint(std::round(float(device.x / fScale)), std::round(float(device.y / fScale)));
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it == fWindows.end())
            return;
        // Keeps the size. Mouse events add this corner to get their screen position, so it has to
        // follow the window.
        it->second.spec.frame.OffsetTo(where);
    }
    BMessage m(B_WINDOW_MOVED);
    m.AddInt64("when", system_time());
    m.AddPoint("where", where);
    PostToWindow(id, &m);
}

// Touches no stored state: the window learns of it from the message, which is dropped for an
// unknown id.
void DisplayServer::WindowActivatedByUser(int32 id, bool active)
{
    BMessage m(B_WINDOW_ACTIVATED);
    m.AddInt64("when", system_time());
    m.AddBool("active", active);
    PostToWindow(id, &m);
}

void DisplayServer::WindowMinimizedByUser(int32 id, bool minimized)
{
    BMessage m(B_MINIMIZE);
    m.AddInt64("when", system_time());
    m.AddBool("minimize", minimized);
    PostToWindow(id, &m);
}

void DisplayServer::CloseRequested(int32 id)
{
    BLooper* window = nullptr;
    {
        std::lock_guard<std::mutex> l(fLock);
        auto it = fWindows.find(id);
        if (it != fWindows.end())
            window = it->second.window;
    }
    // The application hears of it first: the window's thread may be busy for a long time.
    if (window != nullptr && be_app != nullptr)
        be_app->WindowCloseRequested(window);
    BMessage m(B_QUIT_REQUESTED);
    PostToWindow(id, &m);
}

} // namespace kit
