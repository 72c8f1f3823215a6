/*
 * Implements the window side of a BeOS-style interface kit: one looper thread per window that
 * routes input to views, keeps the frame in step with a display server, and draws views into a
 * pixel buffer through cairo. Queued messages reach DispatchMessage(), which hands mouse, key and
 * geometry events to private handlers; these call view hooks and may mark areas dirty. After each
 * batch of messages the loop draws the dirty region and presents the changed rectangle to the
 * display. The WindowCore object holds the shared drawing state: pixels, cairo context, dirty
 * region, and the part of the buffer that is out of date. Dirty areas and the message queue have
 * locks of their own, while the drawing steps run under the window lock taken by the loop.
 */
#include <Application.h>
#include <Button.h>
#include <View.h>
#include <Window.h>

#include "DisplayServer.h"
#include "LooperCore.h"
#include "WindowCore.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// Guards the list below. It is held just for a copy, an insert or an erase, never while a view or
// display call runs.
std::mutex gWindowsLock;
// The caller must hold gWindowsLock, because a bare reference to the shared vector is returned.
std::vector<BWindow*>& WindowList()
{
    // Allocated on the heap and not freed, so the list stays usable if a window goes away while
    // static objects are being destroyed.
    static std::vector<BWindow*>* list = new std::vector<BWindow*>;
    return *list;
}

// Dirty areas beyond this many rects are merged into their bounding rect.
constexpr int32 kMaxDirtyRects = 8;

// Rounds each edge to the nearest whole pixel, halves upwards: 10.4 becomes 10 and 10.5 becomes
// 11. Dirty rects, cairo clips and direct fills share this rounding so that their edges meet.
BRect PixelRect(BRect r)
{
    return BRect(std::floor(r.left + 0.5f), std::floor(r.top + 0.5f), std::floor(r.right + 0.5f),
                 std::floor(r.bottom + 0.5f));
}

// Narrows the current clip to r. cairo_clip() can only shrink a clip, so callers put a
// cairo_save() and cairo_restore() around it to get the old one back.
void ClipTo(cairo_t* cr, BRect r)
{
    r = PixelRect(r);
    cairo_new_path(cr);
    // BRect edges are inclusive: left 0 and right 9 give Width() 9 but cover 10 pixels, hence the
    // added 1.
    cairo_rectangle(cr, r.left, r.top, r.Width() + 1, r.Height() + 1);
    cairo_clip(cr);
}

// Splits the older combined window type into a look and a feel. Types not listed get a titled
// look, and the feel stays normal unless a case replaces it.
void LookFeelForType(window_type type, window_look* look, window_feel* feel)
{
    *feel = B_NORMAL_WINDOW_FEEL;
    switch (type) {
    case B_DOCUMENT_WINDOW:
        *look = B_DOCUMENT_WINDOW_LOOK;
        break;
    case B_MODAL_WINDOW:
        *look = B_MODAL_WINDOW_LOOK;
        *feel = B_MODAL_APP_WINDOW_FEEL;
        break;
    case B_FLOATING_WINDOW:
        *look = B_FLOATING_WINDOW_LOOK;
        *feel = B_FLOATING_APP_WINDOW_FEEL;
        break;
    case B_BORDERED_WINDOW:
        *look = B_BORDERED_WINDOW_LOOK;
        break;
    default:
        *look = B_TITLED_WINDOW_LOOK;
        break;
    }
}

} // namespace

namespace kit {
// Returns a copy taken under the lock, so the caller can iterate while windows come and go. The
// copy does not keep the windows alive.
std::vector<BWindow*> AllWindows()
{
    std::lock_guard<std::mutex> l(gWindowsLock);
    return WindowList();
}
} // namespace kit

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
    window_look look;
    window_feel feel;
    LookFeelForType(type, &look, &feel);
    // Of the two constructors, this is the one that records a type; the other takes look and feel
    // directly and leaves fType at its default.
    fType = type;
    _Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
    _Init(frame, title, look, feel, flags, workspace);
}

// Shared tail of both constructors. The thread is not started here; that happens through Show() or
// Run().
void BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                    uint32 workspaces)
{
    fWindowCore = std::make_unique<kit::WindowCore>();
    fTitle = title ? title : "";
    // Must be set before the top view is made, since Bounds() is computed from fFrame.
    fFrame = frame;
    fLook = look;
    fFeel = feel;
    fFlags = flags;
    fWorkspaces = workspaces;
    fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, 0);
    // A transparent top view is not erased with a colour of its own; _DrawPending() paints white
    // wherever its children leave it open.
    fTopView->SetViewColor(B_TRANSPARENT_COLOR);
    fTopView->_Attach(this);
    {
        std::lock_guard<std::mutex> l(gWindowsLock);
        WindowList().push_back(this);
    }
    // Without an application or a display the window still keeps its frame and views and can draw
    // into its buffer. The other methods test the display pointer for null before they use it.
    if (be_app != nullptr && be_app->_Display() != nullptr) {
        fWindowCore->display = be_app->_Display();
        kit::WindowSpec spec;
        spec.frame = fFrame;
        spec.title = fTitle;
        spec.look = fLook;
        spec.feel = fFeel;
        spec.flags = fFlags;
        fWindowCore->displayId = fWindowCore->display->AddWindow(this, spec);
    }
}

// Takes the window apart in dependency order: out of the global list, then the cairo context, the
// views, the display entry, the waiters and last the surface. The core itself outlives this body,
// so it is still there while the views are deleted.
BWindow::~BWindow()
{
    _Unregister();
    {
        std::lock_guard<std::mutex> l(gWindowsLock);
        auto& list = WindowList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    kit::WindowCore* core = fWindowCore.get();
    if (core->cr != nullptr) {
        cairo_destroy(core->cr);
        core->cr = nullptr;
    }
    core->drawingView = nullptr;
    BView* top = fTopView;
    delete top;
    fTopView = nullptr;
    fFocus = fMouseView = fTrackingView = nullptr;
    if (core->display != nullptr)
        core->display->RemoveWindow(core->displayId);
    // Releases threads still waiting for the window to become idle. False tells them that the
    // window went away first; _Loop() answers true.
    for (auto& waiter : core->idleWaiters)
        waiter->Set(false);
    core->idleWaiters.clear();
    // The surface points into core->pixels without owning it, so it has to go before the core
    // frees that memory.
    if (core->surface != nullptr)
        cairo_surface_destroy(core->surface);
    core->surface = nullptr;
}

// Sends the complete current state to the display, not just the change, so setters alter their
// field first and then call this.
void BWindow::_SyncToDisplay()
{
    kit::WindowCore* core = fWindowCore.get();
    if (core->display == nullptr)
        return;
    kit::WindowSpec spec;
    spec.frame = fFrame;
    spec.title = fTitle;
    spec.look = fLook;
    spec.feel = fFeel;
    spec.flags = fFlags;
    // Zero and negative levels both count as shown. After two surplus Show() calls, a single
    // Hide() therefore leaves the window visible.
    spec.visible = fShowLevel <= 0;
    spec.minimized = fMinimized;
    core->display->UpdateWindow(core->displayId, spec);
}

// Looper.

thread_id BWindow::Run()
{
    _StartThread(Title());
    return Thread();
}

void BWindow::Quit() { BLooper::Quit(); }

bool BWindow::QuitRequested() { return true; }

void BWindow::_Woken() {}

void BWindow::_Finish() { BLooper::_Finish(); }

void BWindow::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }

// Window events are handled here when they are aimed at the window itself; mouse and key events
// are also taken with no target. The same codes sent to another handler fall through to BLooper,
// which delivers them normally.
void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    switch (message->what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED:
    case B_MOUSE_WHEEL_CHANGED:
        if (target == this || target == nullptr) {
            _HandleMouse(message);
            return;
        }
        break;
    case B_KEY_DOWN:
    case B_KEY_UP:
        if (target == this || target == nullptr) {
            _HandleKey(message);
            return;
        }
        break;
    case B_QUIT_REQUESTED:
        if (target == this) {
            if (QuitRequested()) {
                // The application is told before Quit(), and no member is touched afterwards,
                // since quitting may end this object.
                if ((fFlags & B_QUIT_ON_WINDOW_CLOSE) != 0 && be_app != nullptr)
                    be_app->PostMessage(B_QUIT_REQUESTED);
                Quit();
            }
            return;
        }
        break;
    case B_WINDOW_RESIZED:
        if (target == this) {
            _HandleResized(message);
            return;
        }
        break;
    case B_WINDOW_MOVED:
        if (target == this) {
            BPoint where;
            if (message->FindPoint("where", &where) == B_OK) {
                // MoveTo() has already stored the new position, so its own message just triggers
                // the hook. After MoveTo(10,10) and MoveTo(50,50) in a row, applying the first
                // message would pull the frame back to 10,10.
                if (!message->GetBool("kit:programmatic"))
                    fFrame.OffsetTo(where);
                FrameMoved(where);
            }
            return;
        }
        break;
    case B_WINDOW_ACTIVATED:
        if (target == this) {
            bool active = message->GetBool("active", true);
            // Repeated activation messages with the same state are dropped, so the hooks run on
            // real changes only.
            if (active != fActive) {
                fActive = active;
                WindowActivated(active);
                _ActivateViews(fTopView, active);
            }
            return;
        }
        break;
    case B_MINIMIZE:
        if (target == this) {
            Minimize(message->GetBool("minimize", true));
            return;
        }
        break;
    case B_ZOOM:
        if (target == this) {
            Zoom();
            return;
        }
        break;
    case B_SCREEN_CHANGED:
        if (target == this) {
            ScreenChanged(message->GetRect("frame", BRect()), B_RGB32);
            return;
        }
        break;
    case B_WORKSPACE_ACTIVATED:
        if (target == this) {
            WorkspaceActivated(message->GetInt32("workspace", 0), message->GetBool("active", true));
            return;
        }
        break;
    case B_WORKSPACES_CHANGED:
        if (target == this) {
            WorkspacesChanged(uint32(message->GetInt32("old", 0)), uint32(message->GetInt32("new", 0)));
            return;
        }
        break;
    case kit::kMsgSync: {
        void* p = nullptr;
        // The message carries a heap-allocated shared_ptr. Its reference is copied into the waiter
        // list and the carrier deleted here, so each such message may be dispatched just once.
        // _Loop() signals the waiters when the window is idle.
        if (message->FindPointer("signal", &p) == B_OK && p != nullptr) {
            auto* signal = static_cast<std::shared_ptr<kit::Signal>*>(p);
            fWindowCore->idleWaiters.push_back(*signal);
            delete signal;
        }
        return;
    }
    default:
        break;
    }
    BLooper::DispatchMessage(message, target);
}

// Hooks.

void BWindow::FrameMoved(BPoint) {}
void BWindow::WorkspacesChanged(uint32, uint32) {}
void BWindow::WorkspaceActivated(int32, bool) {}
void BWindow::FrameResized(float, float) {}
void BWindow::ScreenChanged(BRect, color_space) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::WindowActivated(bool) {}

void BWindow::Minimize(bool minimize)
{
    // The result is kept so that Unlock() is called just for a lock this call obtained. The other
    // setters that lock follow the same pattern.
    bool locked = Lock();
    if (fMinimized != minimize) {
        fMinimized = minimize;
        _SyncToDisplay();
    }
    if (locked)
        Unlock();
}

void BWindow::Zoom(BPoint origin, float width, float height)
{
    MoveTo(origin);
    ResizeTo(width, height);
}

// Toggles between the zoomed frame and the one saved before zooming. The work is done by the
// three-argument Zoom(), which goes through MoveTo() and ResizeTo().
void BWindow::Zoom()
{
    kit::WindowCore* core = fWindowCore.get();
    if (core->zoomed) {
        core->zoomed = false;
        BRect r = core->restoreFrame;
        Zoom(r.LeftTop(), r.Width(), r.Height());
        return;
    }
    BRect screen = core->display ? core->display->ScreenFrame() : BRect(0, 0, 1023, 767);
    // The smallest limit wins. On the fallback screen, Width() is 1023 and Height() 767, so the
    // window gets at most 1013 by 737; placed at 5,25 it ends at 1018,762, five short of both
    // edges.
    float width = std::min({fZoomWidth, fMaxWidth, screen.Width() - 10});
    float height = std::min({fZoomHeight, fMaxHeight, screen.Height() - 30});
    // Saved before the call below, which overwrites fFrame.
    core->restoreFrame = fFrame;
    core->zoomed = true;
    Zoom(BPoint(screen.left + 5, screen.top + 25), width, height);
}

// Visibility.

void BWindow::Show()
{
    bool start = false;
    if (Lock()) {
        fShowLevel--;
        // The display is told and the thread requested when the level arrives at 0, also on a
        // Show() that follows a Hide(). Further calls take it below 0 and change nothing visible.
        if (fShowLevel == 0) {
            _SyncToDisplay();
            start = true;
        }
        Unlock();
    }
    // Started after Unlock(), so that the new thread can take the window lock at the top of
    // _Loop() without waiting for this call.
    if (start)
        Run();
}

void BWindow::Hide()
{
    if (Lock()) {
        fShowLevel++;
        // Only the step from 0 to 1 changes what is seen; deeper nesting is just counted.
        if (fShowLevel == 1)
            _SyncToDisplay();
        Unlock();
    }
}

bool BWindow::IsHidden() const { return fShowLevel > 0; }
bool BWindow::IsMinimized() const { return fMinimized; }
bool BWindow::IsActive() const { return fActive; }

void BWindow::Activate(bool active)
{
    kit::WindowCore* core = fWindowCore.get();
    if (core->display == nullptr)
        return;
    if (active) {
        kit::WindowSpec spec;
        // Starts from the spec the display holds and adds the wish to be active, which
        // _SyncToDisplay() does not set. fActive is left alone here; it changes when
        // B_WINDOW_ACTIVATED is dispatched.
        if (core->display->GetSpec(core->displayId, &spec)) {
            spec.wantActive = true;
            spec.minimized = false;
            fMinimized = false;
            core->display->UpdateWindow(core->displayId, spec);
        }
    } else {
        core->display->WindowActivatedByUser(core->displayId, false);
    }
}

const char* BWindow::Title() const { return fTitle.c_str(); }

void BWindow::SetTitle(const char* title)
{
    bool locked = Lock();
    fTitle = title ? title : "";
    SetName(fTitle.c_str());
    _SyncToDisplay();
    if (locked)
        Unlock();
}

status_t BWindow::SetLook(window_look look)
{
    fLook = look;
    _SyncToDisplay();
    return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
    fFeel = feel;
    _SyncToDisplay();
    return B_OK;
}

status_t BWindow::SetFlags(uint32 flags)
{
    fFlags = flags;
    _SyncToDisplay();
    return B_OK;
}

void BWindow::SetWorkspaces(uint32 workspaces) { fWorkspaces = workspaces; }

// Views.

void BWindow::AddChild(BView* child, BView* before) { fTopView->AddChild(child, before); }
bool BWindow::RemoveChild(BView* child) { return fTopView->RemoveChild(child); }
int32 BWindow::CountChildren() const { return fTopView->CountChildren(); }
BView* BWindow::ChildAt(int32 index) const { return fTopView->ChildAt(index); }

BView* BWindow::FindView(const char* name) const
{
    // Starts at the children, so the internal top view cannot be returned by its name. The first
    // match in child order wins.
    for (int32 i = 0; i < fTopView->CountChildren(); i++)
        if (BView* v = fTopView->ChildAt(i)->FindView(name))
            return v;
    return nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
    // Topmost first: later children are drawn over earlier ones.
    BView* view = fTopView;
    // Holds the point in the coordinates of the view being searched. For an unscrolled child at
    // 10,10, the point 15,15 becomes 5,5 before that child's own children are tested.
    BPoint p = point;
    for (;;) {
        BView* hit = nullptr;
        for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
            BView* child = view->ChildAt(i);
            if (child->fShowLevel > 0)
                continue;
            if (child->Frame().Contains(p)) {
                hit = child;
                break;
            }
        }
        // Bare window area gives null instead of the top view, so callers can tell that no added
        // view was hit.
        if (hit == nullptr)
            return view == fTopView ? nullptr : view;
        p = hit->ConvertFromParent(p);
        view = hit;
    }
}

// Drops each pointer the window keeps to the view or to something below it. Without this, later
// input or drawing would reach a view that is no longer in the window.
void BWindow::_ViewRemoved(BView* view)
{
    auto inside = [view](BView* v) { return v != nullptr && (v == view || view->IsAncestorOf(v)); };
    if (inside(fFocus))
        fFocus = nullptr;
    if (inside(fMouseView))
        fMouseView = nullptr;
    if (inside(fTrackingView))
        fTrackingView = nullptr;
    if (inside(fKeyGrab))
        fKeyGrab = nullptr;
    if (fDefaultButton != nullptr && inside(static_cast<BView*>(fDefaultButton)))
        fDefaultButton = nullptr;
    kit::WindowCore* core = fWindowCore.get();
    if (inside(core->drawingView)) {
        // A direct-drawing context is set up for this one view and ends with it. The context of a
        // running update pass belongs to _DrawPending(), which still needs it, so it is kept.
        if (core->direct && core->cr != nullptr) {
            cairo_destroy(core->cr);
            core->cr = nullptr;
            core->direct = false;
        }
        core->drawingView = nullptr;
    }
}

void BWindow::_SetFocus(BView* view, bool focus)
{
    if (focus) {
        if (fFocus == view)
            return;
        BView* old = fFocus;
        // Switched before the old view is told, so that if the old view reports its loss back
        // through _SetFocus(), fFocus no longer matches it and the new focus survives.
        fFocus = view;
        if (old != nullptr)
            old->MakeFocus(false);
    } else if (fFocus == view) {
        fFocus = nullptr;
    }
}

// Geometry.

BRect BWindow::Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }

void BWindow::MoveBy(float dx, float dy) { MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy)); }

// Changes the frame at once, while FrameMoved() follows later through the queue. An unchanged
// position posts nothing, so a hook that asks for the same place again does not cause an endless
// chain of messages.
void BWindow::MoveTo(BPoint where)
{
    bool locked = Lock();
    if (where != fFrame.LeftTop()) {
        fFrame.OffsetTo(where);
        _SyncToDisplay();
        BMessage moved(B_WINDOW_MOVED);
        moved.AddPoint("where", where);
        moved.AddBool("kit:programmatic", true);
        PostMessage(&moved);
    }
    if (locked)
        Unlock();
}

void BWindow::ResizeBy(float dw, float dh) { ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh); }

// Clamps first, then compares, so a request beyond the limits does nothing when the window is
// already at the limit. The posted message carries the clamped size.
void BWindow::ResizeTo(float width, float height)
{
    bool locked = Lock();
    width = std::clamp(width, fMinWidth, fMaxWidth);
    height = std::clamp(height, fMinHeight, fMaxHeight);
    if (width != fFrame.Width() || height != fFrame.Height()) {
        fFrame.right = fFrame.left + width;
        fFrame.bottom = fFrame.top + height;
        // The frame edges are already new here, so Bounds() gives the new size to the top view and
        // to the dirty area.
        fTopView->_SetFrame(Bounds());
        _Invalidate(Bounds());
        _SyncToDisplay();
        BMessage resized(B_WINDOW_RESIZED);
        resized.AddFloat("width", width);
        resized.AddFloat("height", height);
        resized.AddBool("kit:programmatic", true);
        PostMessage(&resized);
    }
    if (locked)
        Unlock();
}

// Serves two senders. A message from ResizeTo() finds the frame already changed and just runs the
// hook; one without the programmatic mark has its size clamped and applied here first. Missing
// fields mean the current size.
void BWindow::_HandleResized(BMessage* message)
{
    float width = message->GetFloat("width", fFrame.Width());
    float height = message->GetFloat("height", fFrame.Height());
    if (!message->GetBool("kit:programmatic")) {
        width = std::clamp(width, fMinWidth, fMaxWidth);
        height = std::clamp(height, fMinHeight, fMaxHeight);
        if (width == fFrame.Width() && height == fFrame.Height())
            return;
        fFrame.right = fFrame.left + width;
        fFrame.bottom = fFrame.top + height;
        fTopView->_SetFrame(Bounds());
        _Invalidate(Bounds());
    }
    FrameResized(width, height);
}

// Keeps 0 <= min <= max, which std::clamp() needs in the resize code. If the two conflict the
// minimum wins: a minimum of 200 with a maximum of 100 stores 200 for both. The present frame is
// not adjusted.
void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = std::max(0.0f, minWidth);
    fMaxWidth = std::max(fMinWidth, maxWidth);
    fMinHeight = std::max(0.0f, minHeight);
    fMaxHeight = std::max(fMinHeight, maxHeight);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
    if (minWidth)
        *minWidth = fMinWidth;
    if (maxWidth)
        *maxWidth = fMaxWidth;
    if (minHeight)
        *minHeight = fMinHeight;
    if (maxHeight)
        *maxHeight = fMaxHeight;
}

void BWindow::SetZoomLimits(float maxWidth, float maxHeight)
{
    // Read at the next Zoom(); a window that is already zoomed keeps its size.
    fZoomWidth = maxWidth;
    fZoomHeight = maxHeight;
}

// Window and screen coordinates differ by the frame's top left corner alone: with the frame at
// 100,50 the point 5,5 becomes 105,55.
BPoint BWindow::ConvertToScreen(BPoint p) const { return p + fFrame.LeftTop(); }
void BWindow::ConvertToScreen(BPoint* p) const { *p = ConvertToScreen(*p); }
BRect BWindow::ConvertToScreen(BRect r) const { return r.OffsetByCopy(fFrame.LeftTop()); }
void BWindow::ConvertToScreen(BRect* r) const { *r = ConvertToScreen(*r); }
BPoint BWindow::ConvertFromScreen(BPoint p) const { return p - fFrame.LeftTop(); }
void BWindow::ConvertFromScreen(BPoint* p) const { *p = ConvertFromScreen(*p); }
BRect BWindow::ConvertFromScreen(BRect r) const { return r.OffsetByCopy(-fFrame.LeftTop()); }
void BWindow::ConvertFromScreen(BRect* r) const { *r = ConvertFromScreen(*r); }

// Shortcuts.

namespace {
// The modifiers that tell shortcuts apart. Command is left out because _HandleKey() demands it
// before looking; Control is masked off too, so it makes no difference to which entry is found.
constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_OPTION_KEY;
// Lower-cases ASCII so that S and s share one entry and Shift is told by the modifier alone.
// Larger codes skip std::tolower(), which is undefined for values outside the unsigned char range.
uint32 ShortcutKey(uint32 key) { return key < 128 ? uint32(std::tolower(int(key))) : key; }
} // namespace

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
    if (message == nullptr)
        return;
    // Stores a copy, so the message passed in is neither kept nor deleted. Adding the same key and
    // modifiers again replaces the earlier entry.
    Shortcut s{std::make_unique<BMessage>(*message), target};
    fShortcuts[{ShortcutKey(key), modifiers & kShortcutModifiers}] = std::move(s);
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
    fShortcuts.erase({ShortcutKey(key), modifiers & kShortcutModifiers});
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
    return fShortcuts.count({ShortcutKey(key), modifiers & kShortcutModifiers}) != 0;
}

void BWindow::SetPulseRate(bigtime_t rate)
{
    // Zero or a negative rate turns pulsing off. The loop works with its own copy of the rate, so
    // it is woken to notice the change.
    fPulseRate = std::max<bigtime_t>(0, rate);
    _WakeLoop();
}

void BWindow::_WakeLoop()
{
    const std::shared_ptr<kit::LooperCore>& core = BLooper::_Core();
    {
        // The flag is set under the queue lock, so a thread that checks it under that lock cannot
        // miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> l(core->queueLock);
        core->woken = true;
    }
    core->queueCond.notify_all();
}

// Input.

namespace {
// Puts the view's own coordinates into the message's "where" (keeping the window's in "be:window_where").
BPoint ToView(BView* view, BMessage* message, BPoint windowWhere)
{
    // Starts from the window position rather than the message's "where", because one message may
    // be passed to several views and already hold another view's coordinates.
    BPoint where = view->ConvertFromWindow(windowWhere);
    if (message->ReplacePoint("where", where) != B_OK)
        message->AddPoint("where", where);
    return where;
}

void SetTransit(BMessage* message, uint32 transit)
{
    if (message->ReplaceInt32("be:transit", int32(transit)) != B_OK)
        message->AddInt32("be:transit", int32(transit));
}
} // namespace

void BWindow::_MouseTransit(BView* view, BPoint windowWhere, BMessage* message)
{
    // Pointer over `view` now (or none): tell the view it left and the one it entered.
    if (view != fMouseView) {
        BView* old = fMouseView;
        // Updated before the hooks run, so that _ViewRemoved() can clear it if the old view's hook
        // removes the view about to be entered.
        fMouseView = view;
        if (old != nullptr) {
            SetTransit(message, B_EXITED_VIEW);
            old->MouseMoved(ToView(old, message, windowWhere), B_EXITED_VIEW, nullptr);
        }
        // Checked again because the exit hook may have removed the view or changed what is under
        // the pointer.
        if (fMouseView != nullptr && fMouseView == view) {
            SetTransit(message, B_ENTERED_VIEW);
            view->MouseMoved(ToView(view, message, windowWhere), B_ENTERED_VIEW, nullptr);
        }
    } else if (view != nullptr) {
        SetTransit(message, B_INSIDE_VIEW);
        view->MouseMoved(ToView(view, message, windowWhere), B_INSIDE_VIEW, nullptr);
    }
}

// Delivers a mouse event in window coordinates to the right view. From a press until the buttons
// are released, the pressed view gets the moves and releases, even with the pointer outside it.
void BWindow::_HandleMouse(BMessage* message)
{
    kit::WindowCore* core = fWindowCore.get();
    BPoint where;
    if (message->FindPoint("where", &where) != B_OK)
        return;
    if (!message->HasPoint("be:window_where"))
        message->AddPoint("be:window_where", where);
    // An event without a button field is taken to have the last known buttons. Wheel events do not
    // update that record.
    uint32 buttons = uint32(message->GetInt32("buttons", int32(core->buttons)));
    core->mouseWhere = where;
    if (message->what != B_MOUSE_WHEEL_CHANGED)
        core->buttons = buttons;

    switch (message->what) {
    case B_MOUSE_DOWN: {
        // A second button pressed while one is held goes to the view already tracking, not to the
        // one under the pointer.
        BView* view = fTrackingView != nullptr ? fTrackingView : FindView(where);
        if (view != fMouseView)
            _MouseTransit(view, where, message);
        fTrackingView = view;
        fTrackingInside = true;
        if (view != nullptr)
            view->MouseDown(ToView(view, message, where));
        break;
    }
    case B_MOUSE_MOVED:
        if (fTrackingView != nullptr) {
            BView* view = fTrackingView;
            BPoint local = view->ConvertFromWindow(where);
            bool inside = view->Bounds().Contains(local);
            // Compares the previous state with the present one. A drag out of the view and back
            // gives exited, then outside for further moves, then entered, then inside.
            uint32 transit = inside ? (fTrackingInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
                                    : (fTrackingInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
            fTrackingInside = inside;
            // Cleared while the pointer is outside, because the exit has been reported; on release
            // _MouseTransit() then sends the entry to the new view without a second exit to the
            // old one.
            fMouseView = inside ? view : nullptr;
            SetTransit(message, transit);
            view->MouseMoved(ToView(view, message, where), transit, nullptr);
        } else {
            _MouseTransit(FindView(where), where, message);
        }
        break;
    case B_MOUSE_UP: {
        BView* view = fTrackingView != nullptr ? fTrackingView : FindView(where);
        // Tracking lasts until the last button is up. It ends before the MouseUp() hook runs,
        // while the local pointer still names the view that receives it.
        if (buttons == 0)
            fTrackingView = nullptr;
        if (view != nullptr)
            view->MouseUp(ToView(view, message, where));
        // The view under the pointer may have changed while the button was held.
        if (fTrackingView == nullptr && fTopView != nullptr) {
            BView* under = FindView(where);
            if (under != fMouseView) {
                BMessage moved(B_MOUSE_MOVED);
                moved.AddPoint("where", where);
                moved.AddPoint("be:window_where", where);
                moved.AddInt32("buttons", 0);
                moved.AddInt64("when", message->GetInt64("when", system_time()));
                _MouseTransit(under, where, &moved);
            }
        }
        break;
    }
    case B_MOUSE_WHEEL_CHANGED: {
        BView* view = FindView(where);
        // With no view under the pointer, the wheel goes to the focused view, and failing that to
        // the window itself.
        if (view == nullptr)
            view = fFocus;
        if (view != nullptr) {
            ToView(view, message, where);
            view->MessageReceived(message);
        } else {
            MessageReceived(message);
        }
        break;
    }
    }
}

// Assumes the pointer starts inside, so a first move outside the view is reported as an exit.
void BWindow::_SetTracking(BView* view) { fTrackingView = view; fTrackingInside = true; }

// Lets code that polls the mouse inside a hook see events the busy loop has not dispatched yet.
// Without checkQueue it returns the last recorded state.
void BWindow::_GetMouse(BPoint* where, uint32* buttons, bool checkQueue)
{
    kit::WindowCore* core = fWindowCore.get();
    if (checkQueue) {
        const std::shared_ptr<kit::LooperCore>& lc = BLooper::_Core();
        std::lock_guard<std::mutex> l(lc->queueLock);
        for (auto it = lc->queue.begin(); it != lc->queue.end();) {
            BMessage* m = it->message.get();
            // Waiting moves are folded into the recorded state and removed, so a polling view
            // jumps to the newest position and does not get them again later.
            if (m->what == B_MOUSE_MOVED && (it->target == nullptr || it->target == this)) {
                core->mouseWhere = m->GetPoint("where", core->mouseWhere);
                core->buttons = uint32(m->GetInt32("buttons", int32(core->buttons)));
                it = lc->queue.erase(it);
                continue;
            }
            // The scan stops at the first release and leaves it in the queue, so the view still
            // gets its MouseUp() later. Moves after it stay queued as well.
            if (m->what == B_MOUSE_UP) {
                *where = m->GetPoint("where", core->mouseWhere);
                *buttons = uint32(m->GetInt32("buttons", 0));
                return;
            }
            ++it;
        }
    }
    *where = core->mouseWhere;
    *buttons = core->buttons;
}

// Offers a key in a fixed order: the grabbing view, Tab navigation, shortcuts, the default button,
// the focused view, and finally the window. The first taker ends the search.
void BWindow::_HandleKey(BMessage* message)
{
    const char* bytes = nullptr;
    if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
        bytes = "";
    int32 length = int32(std::strlen(bytes));
    uint32 mods = uint32(message->GetInt32("modifiers", 0));
    if (fKeyGrab != nullptr) {
        if (message->what == B_KEY_DOWN)
            fKeyGrab->KeyDown(bytes, length);
        else
            fKeyGrab->KeyUp(bytes, length);
        return;
    }
    if (message->what == B_KEY_DOWN) {
        // Shift reverses the direction; with Command, Control or Option held, Tab is treated like
        // other keys.
        if (bytes[0] == B_TAB && (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
            _Navigate((mods & B_SHIFT_KEY) != 0);
            return;
        }
        if ((mods & B_COMMAND_KEY) != 0 && length > 0) {
            uint32 key = uint8(bytes[0]);
            auto it = fShortcuts.find({ShortcutKey(key), mods & kShortcutModifiers});
            if (it != fShortcuts.end()) {
                // Handled at once, so that it keeps its place among the keys.
                BHandler* target = it->second.target;
                // A target that has no looper, or belongs to another one, is replaced by the
                // window, since the dispatch below runs in this window's thread.
                if (target == nullptr || target->Looper() != this)
                    target = this;
                // Dispatching a copy keeps the message valid even if the handler removes or
                // replaces this very shortcut.
                BMessage copy(*it->second.message);
                DispatchMessage(&copy, target);
                return;
            }
        }
        // Enter presses the default button when nothing or the button itself has the focus.
        // Another focused view gets the key itself.
        if (bytes[0] == B_ENTER && fDefaultButton != nullptr &&
            (fFocus == nullptr || fFocus == static_cast<BView*>(fDefaultButton))) {
            static_cast<BView*>(fDefaultButton)->KeyDown(bytes, length);
            return;
        }
        if (fFocus != nullptr)
            fFocus->KeyDown(bytes, length);
        else
            MessageReceived(message);
    } else {
        // Releases without a focused view are dropped; unlike presses, they do not fall back to
        // the window.
        if (fFocus != nullptr)
            fFocus->KeyUp(bytes, length);
    }
}

namespace {
// Walks depth first and lists a parent before its children, which gives the Tab order. A hidden
// view takes its whole subtree out.
void CollectNavigable(BView* view, std::vector<BView*>* out)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        if (child->IsHidden())
            continue;
        if (child->Flags() & B_NAVIGABLE)
            out->push_back(child);
        CollectNavigable(child, out);
    }
}
} // namespace

std::vector<BView*> BWindow::_NavigableViews() const
{
    std::vector<BView*> views;
    CollectNavigable(fTopView, &views);
    return views;
}

void BWindow::_Navigate(bool backwards)
{
    std::vector<BView*> views = _NavigableViews();
    if (views.empty())
        return;
    auto it = std::find(views.begin(), views.end(), fFocus);
    BView* next;
    // The focus may be empty or on a view outside the list; navigation then enters at the first
    // view, or at the last when going backwards.
    if (it == views.end()) {
        next = backwards ? views.back() : views.front();
    } else {
        size_t i = size_t(it - views.begin());
        size_t n = views.size();
        // Wraps at both ends. With three views, backwards from index 0 gives (0 + 3 - 1) % 3 = 2;
        // adding n first keeps the unsigned index from dropping below zero.
        next = views[backwards ? (i + n - 1) % n : (i + 1) % n];
    }
    if (next != fFocus)
        next->MakeFocus(true);
}

void BWindow::_PulseViews(BView* view)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        // Hidden views and what lies below them get no pulse, unlike activation, which
        // _ActivateViews() reports to hidden views too.
        if (child->fShowLevel > 0)
            continue;
        if (child->Flags() & B_PULSE_NEEDED)
            child->Pulse();
        _PulseViews(child);
    }
}

void BWindow::_ActivateViews(BView* view, bool active)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        child->WindowActivated(active);
        _ActivateViews(child, active);
    }
}

// Drawing.

void BWindow::_Invalidate(BRect r)
{
    // Adds an area in window coordinates to the pending redraw. Parts outside the window are cut
    // off, and an area wholly outside is ignored.
    kit::WindowCore* core = fWindowCore.get();
    r = r & Bounds();
    if (!r.IsValid())
        return;
    bool wake;
    {
        std::lock_guard<std::mutex> l(core->dirtyLock);
        core->dirty.Include(PixelRect(r));
        // Keeps the region short at the price of redrawing some clean pixels: once a ninth rect
        // appears, one rect around them all takes their place.
        if (core->dirty.CountRects() > kMaxDirtyRects)
            core->dirty.Set(core->dirty.Frame());
        // The window's own thread needs no wake-up, because the loop looks at the dirty region
        // before it waits again.
        wake = core->drawThread.load() != std::this_thread::get_id();
    }
    if (wake)
        _WakeLoop();
}

bool BWindow::NeedsUpdate() const
{
    std::lock_guard<std::mutex> l(fWindowCore->dirtyLock);
    return !fWindowCore->dirty.IsEmpty();
}

// Calls nest. Dirty areas still collect while updates are off and are drawn once the count is back
// at 0.
void BWindow::DisableUpdates() { fUpdatesDisabled++; }

void BWindow::EnableUpdates()
{
    if (fUpdatesDisabled > 0)
        fUpdatesDisabled--;
    if (fUpdatesDisabled == 0)
        _WakeLoop();
}

void BWindow::UpdateIfNeeded()
{
    // Draws at once, but only on the loop thread, which owns the drawing state; calls from
    // elsewhere leave the work to the loop. The result is presented later, at the end of the
    // loop's round.
    if (fWindowCore->drawThread.load() != std::this_thread::get_id())
        return;
    _EndDirectDraw();
    _DrawPending();
}

void BWindow::_EnsureSurface()
{
    kit::WindowCore* core = fWindowCore.get();
    // Frame widths are inclusive, so a Width() of 99 needs 100 pixels. The lower bound of 1 avoids
    // an empty surface.
    int32 w = std::max(1, int32(std::floor(fFrame.Width() + 0.5f)) + 1);
    int32 h = std::max(1, int32(std::floor(fFrame.Height() + 0.5f)) + 1);
    if (core->surface != nullptr && core->surfaceWidth == w && core->surfaceHeight == h)
        return;
    core->surfaceWidth = w;
    core->surfaceHeight = h;
    core->pixels.assign(size_t(w) * size_t(h), 0);
    core->stale = BRect();
    // assign() may have moved the buffer, and the old surface still refers to the former address
    // and size.
    _MakeSurface();
    std::lock_guard<std::mutex> l(core->dirtyLock);
    // The new buffer is blank, so all of it must be drawn. _DrawPending() calls this before it
    // takes the dirty region and so picks the area up in the same pass.
    core->dirty.Include(BRect(0, 0, float(w - 1), float(h - 1)));
}

void BWindow::_MakeSurface()
{
    kit::WindowCore* core = fWindowCore.get();
    if (core->surface != nullptr)
        cairo_surface_destroy(core->surface);
    // The surface borrows core->pixels and does not copy it, so it must be made anew whenever that
    // vector is resized or exchanged. The stride is in bytes, four per pixel.
    core->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(core->pixels.data()),
                                                        CAIRO_FORMAT_ARGB32, core->surfaceWidth,
                                                        core->surfaceHeight, core->surfaceWidth * 4);
}

// Brings the buffer up to date after a frame was handed over. Areas about to be redrawn are left
// out: with 0,0,99,99 stale and 0,0,99,49 redrawn, just the lower half is copied from the
// display's frame.
BRegion BWindow::_RefreshStale(const BRegion& redrawn)
{
    kit::WindowCore* core = fWindowCore.get();
    BRegion need;
    if (!core->stale.IsValid())
        return need;
    need.Set(core->stale);
    core->stale = BRect();
    for (const BRect& r : redrawn.Rects())
        need.Exclude(r);
    if (need.IsEmpty())
        return need;
    // The copy writes pixels behind cairo's back, so pending cairo drawing is flushed before it
    // and the surface marked dirty after it.
    cairo_surface_flush(core->surface);
    bool copied = core->display != nullptr &&
                  core->display->CopyFromFrame(core->displayId, &core->pixels, core->surfaceWidth,
                                               core->surfaceHeight, need.Rects());
    cairo_surface_mark_dirty(core->surface);
    if (copied)
        need.MakeEmpty();
    return need; // what could not be brought up to date: it must be drawn again
}

// Prepares drawing by a view outside an update pass. The context stays open between calls, and
// _EndDirectDraw() closes it before the next pass.
void BWindow::_BeginDirectDraw(BView* view)
{
    kit::WindowCore* core = fWindowCore.get();
    _EnsureSurface();
    if (core->cr == nullptr) {
        // Nothing is about to be redrawn, so the empty region asks for the whole stale area. What
        // cannot be copied is invalidated and drawn in the next pass.
        BRegion lost = _RefreshStale(BRegion());
        for (const BRect& r : lost.Rects())
            _Invalidate(r);
        core->cr = cairo_create(core->surface);
        core->direct = true;
    } else {
        // Undoes the previous view's clip and offset. The save that follows stays open until the
        // next call or _EndDirectDraw().
        cairo_restore(core->cr);
    }
    cairo_save(core->cr);
    BRect visible = view->_VisibleWindowRect() & Bounds();
    // An invalid rect leads to an empty clip below, so a hidden view may go on drawing without
    // leaving a mark.
    if (!visible.IsValid() || view->IsHidden())
        visible = BRect(0, 0, -1, -1);
    core->drawClip = visible.IsValid() ? PixelRect(visible) : BRect();
    if (visible.IsValid()) {
        ClipTo(core->cr, visible);
        // Direct drawing does not pass through the dirty region, so the area to present is
        // recorded here.
        core->presentRect = core->presentRect | PixelRect(visible);
    } else {
        cairo_new_path(core->cr);
        cairo_rectangle(core->cr, 0, 0, 0, 0);
        cairo_clip(core->cr);
    }
    BPoint offset = view->_WindowOffset();
    cairo_translate(core->cr, offset.x, offset.y);
    core->drawingView = view;
}

void BWindow::_EndDirectDraw()
{
    kit::WindowCore* core = fWindowCore.get();
    // A context made by an update pass has direct unset and is not destroyed here.
    if (core->direct && core->cr != nullptr) {
        cairo_restore(core->cr);
        cairo_destroy(core->cr);
        core->cr = nullptr;
    }
    core->direct = false;
    core->drawingView = nullptr;
}

// The part of area (window coordinates) that view's shown children which erase their own
// frames leave open: what view must fill with its colour itself.
void BWindow::_Uncovered(BView* view, BRect area, BRegion* uncovered)
{
    uncovered->Set(PixelRect(area));
    for (int32 i = 0; i < view->CountChildren() && !uncovered->IsEmpty(); i++) {
        BView* child = view->ChildAt(i);
        // Transparent children stay in the region, because the parent's colour has to show through
        // them. Leaving out the others avoids painting the same pixels twice.
        if (child->fShowLevel <= 0 && child->ViewColor() != B_TRANSPARENT_COLOR)
            uncovered->Exclude(PixelRect(child->ConvertToWindow(child->Bounds())));
    }
}

namespace kit {

// Fills a rect of window coordinates by writing into the buffer. This bypasses the cairo clip, so
// drawClip has to be set wherever that clip is; the surface bounds limit the fill as well.
void FillPixels(WindowCore* core, BRect r, rgb_color color)
{
    BRect c = r & core->drawClip & BRect(0, 0, float(core->surfaceWidth - 1), float(core->surfaceHeight - 1));
    if (!c.IsValid() || core->surface == nullptr)
        return;
    const int x0 = int(c.left), y0 = int(c.top), w = int(c.right) - x0 + 1, h = int(c.bottom) - y0 + 1;
    // The alpha of the colour is ignored and the pixel is opaque: red 255, green 128 and blue 0
    // give 0xffff8000.
    const uint32_t pixel =
        0xff000000u | (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | uint32_t(color.blue);
    cairo_surface_flush(core->surface);
    uint32_t* bits = core->pixels.data();
    // Counted in 32-bit pixels, as pixman_fill() expects, not in bytes as for the cairo surface.
    const int stride = core->surfaceWidth;
    // Narrow fills (lines, bevels, frame edges: most of the calls) are cheaper written out here
    // than set up for pixman, which pays off on wide ones.
    if (w < 16 || !pixman_fill(bits, stride, 32, x0, y0, w, h, pixel)) {
        for (int y = y0; y < y0 + h; y++)
            std::fill_n(bits + ptrdiff_t(y) * stride + x0, w, pixel);
    }
    cairo_surface_mark_dirty_rectangle(core->surface, x0, y0, w, h);
}

} // namespace kit

// Paints one view and its subtree within a single dirty rect: background, Draw(), children, then
// DrawAfterChildren(). The clip holds what all ancestors leave visible, so a child cannot paint
// outside its parents.
void BWindow::_DrawView(BView* view, BRect dirty, BRect clip)
{
    if (view->fShowLevel > 0)
        return;
    kit::WindowCore* core = fWindowCore.get();
    BRect visible = view->ConvertToWindow(view->Bounds()) & clip;
    if (!visible.IsValid())
        return;
    BRect area = visible & dirty;
    if (!area.IsValid())
        return;
    cairo_t* cr = core->cr;
    bool willDraw = (view->Flags() & B_WILL_DRAW) != 0;
    bool erase = view->ViewColor() != B_TRANSPARENT_COLOR;
    if (willDraw || erase) {
        cairo_save(cr);
        ClipTo(cr, area);
        // Mirrors the cairo clip for FillPixels(), which does not see the clip kept in the
        // context.
        core->drawClip = PixelRect(area);
        if (erase) {
            BRegion uncovered;
            _Uncovered(view, area, &uncovered);
            for (const BRect& r : uncovered.Rects())
                kit::FillPixels(core, r, view->ViewColor());
        }
        if (willDraw) {
            BPoint offset = view->_WindowOffset();
            cairo_translate(cr, offset.x, offset.y);
            core->drawingView = view;
            // The view gets the area to redraw in its own coordinates, matching the translation
            // set just above.
            view->Draw(view->ConvertFromWindow(area));
            core->drawingView = nullptr;
        }
        cairo_restore(cr);
    }
    for (int32 i = 0; i < view->CountChildren(); i++)
        _DrawView(view->ChildAt(i), dirty, visible);
    if (willDraw && (view->Flags() & B_DRAW_ON_CHILDREN) != 0) {
        // The clip and offset are set again because the first pair was restored before the
        // children drew, and they left their own drawClip behind.
        cairo_save(cr);
        ClipTo(cr, area);
        core->drawClip = PixelRect(area);
        BPoint offset = view->_WindowOffset();
        cairo_translate(cr, offset.x, offset.y);
        core->drawingView = view;
        view->DrawAfterChildren(view->ConvertFromWindow(area));
        core->drawingView = nullptr;
        cairo_restore(cr);
    }
}

void BWindow::_DrawPending()
{
    kit::WindowCore* core = fWindowCore.get();
    // Returns before the region is taken, so the pending areas are still there when updates are
    // enabled again.
    if (fUpdatesDisabled > 0)
        return;
    _EnsureSurface();
    BRegion dirty;
    {
        std::lock_guard<std::mutex> l(core->dirtyLock);
        // Taken and emptied in one step under the lock, so that areas invalidated by Draw() hooks
        // count for the next pass and are not lost.
        dirty = core->dirty;
        core->dirty.MakeEmpty();
    }
    if (dirty.IsEmpty())
        return;
    // Stale parts that could not be copied back join this pass, since the buffer holds outdated
    // pixels there.
    BRegion lost = _RefreshStale(dirty);
    for (const BRect& r : lost.Rects())
        dirty.Include(r);
    core->cr = cairo_create(core->surface);
    core->inPass = true;
    // Each rect gets a walk of its own through the tree, so a view touching two dirty rects has
    // Draw() called twice, with a different area each time.
    for (const BRect& r : dirty.Rects()) {
        cairo_save(core->cr);
        ClipTo(core->cr, r);
        // White where no view erases.
        core->drawClip = PixelRect(r);
        BRegion uncovered;
        _Uncovered(fTopView, r, &uncovered);
        for (const BRect& white : uncovered.Rects())
            kit::FillPixels(core, white, B_WHITE_COLOR);
        _DrawView(fTopView, r, Bounds());
        cairo_restore(core->cr);
        core->presentRect = core->presentRect | r;
    }
    core->inPass = false;
    cairo_destroy(core->cr);
    core->cr = nullptr;
}

// The thread's main cycle: wait, dispatch what is queued, pulse, draw, present, and answer idle
// waiters. Everything after the wait happens under the window lock, which is released before
// waiting again.
void BWindow::_Loop()
{
    kit::WindowCore* core = fWindowCore.get();
    const std::shared_ptr<kit::LooperCore>& lc = BLooper::_Core();
    // Stored first, so that _Invalidate() below already recognises this thread as the drawing one.
    core->drawThread.store(std::this_thread::get_id());
    bigtime_t pulseRate = 0;
    bigtime_t nextPulse = 0;
    if (Lock()) {
        _EnsureSurface();
        _Invalidate(Bounds());
        pulseRate = fPulseRate;
        Unlock();
    }
    nextPulse = system_time() + pulseRate;
    for (;;) {
        // Without pulsing, -1 means waiting with no time limit. Pending drawing turns it into 0,
        // which just looks at the queue; with updates disabled that is not done, or the loop would
        // spin without being able to draw.
        bigtime_t deadline = pulseRate > 0 ? nextPulse : -1;
        {
            std::lock_guard<std::mutex> l(core->dirtyLock);
            if (!core->dirty.IsEmpty() && fUpdatesDisabled == 0)
                deadline = 0;
        }
        BHandler* target = nullptr;
        BMessage* message = _NextMessage(deadline, &target);
        if (_QuitPending()) {
            delete message;
            break;
        }
        if (!Lock()) {
            delete message;
            break;
        }
        // Handle what is queued (bounded, so that drawing keeps up with a flood of messages).
        for (int handled = 0; message != nullptr; handled++) {
            _Dispatch(message, target);
            // Checked before the next message is fetched, so stopping at the limit leaves the rest
            // in the queue. Counting from 0, one round dispatches at most 257 messages.
            if (_QuitPending() || handled >= 256)
                break;
            message = _NextMessage(0, &target);
        }
        if (_QuitPending()) {
            Unlock();
            break;
        }
        if (fPulseRate != pulseRate) {
            pulseRate = fPulseRate;
            nextPulse = system_time() + pulseRate;
        }
        if (pulseRate > 0 && system_time() >= nextPulse) {
            _PulseViews(fTopView);
            // Keeps the beat after a small delay but does not replay missed pulses. With a rate of
            // 500 due at 1000, running at 1200 gives 1500 next; running at 1700 gives 1700, so a
            // single pulse follows at once.
            nextPulse = std::max(nextPulse + pulseRate, system_time());
        }
        // A context left open by direct drawing is closed first, because _DrawPending() puts its
        // own in the same field.
        _EndDirectDraw();
        _DrawPending();
        if (core->presentRect.IsValid() && core->surface != nullptr && core->display != nullptr) {
            cairo_surface_flush(core->surface);
            // True means that core->pixels now holds the earlier frame's buffer. The surface is
            // rebuilt around it, and the area just presented is noted as stale for _RefreshStale()
            // to repair before the next drawing.
            if (core->display->PresentFrame(core->displayId, &core->pixels, core->surfaceWidth,
                                            core->surfaceHeight, core->presentRect)) {
                // The previous frame came back: it lacks what was just handed over.
                _MakeSurface();
                core->stale = core->presentRect &
                              BRect(0, 0, float(core->surfaceWidth - 1), float(core->surfaceHeight - 1));
            }
        }
        core->presentRect = BRect();
        if (!core->idleWaiters.empty()) {
            bool idle;
            {
                std::lock_guard<std::mutex> l(lc->queueLock);
                idle = lc->queue.empty();
            }
            // Waiters are answered when the queue is empty and nothing is left to draw, after this
            // round's frame was handed over. Otherwise they stay listed for a later round.
            if (idle && !NeedsUpdate()) {
                for (auto& waiter : core->idleWaiters)
                    waiter->Set(true);
                core->idleWaiters.clear();
            }
        }
        Unlock();
    }
}
