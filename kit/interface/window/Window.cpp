// BWindow, lifecycle and API: making and deleting, the display link, window messages and hooks,
// visibility, title and flags, the view tree, geometry, and the window's loop.
#include <Application.h>
#include <Button.h>
#include <View.h>
#include <Window.h>

#include "Clock.h"
#include "DisplayLink.h"
#include "DisplayServer.h"
#include "LooperCore.h"
#include "TextEngine.h"
#include "WindowCore.h"

#include <algorithm>
#include <mutex>

namespace {

// Guards the list of windows below. A window adds itself in _Init and takes itself off in its
// destructor, and readers copy the list while they hold the lock, so none of them iterates over it
// while it changes.
std::mutex gWindowsLock;
std::vector<BWindow*>& WindowList()
{
    // Allocated once and never deleted, so the list outlives static destruction and a window
    // deleted late in process exit can still take itself off it.
    static std::vector<BWindow*>* list = new std::vector<BWindow*>;
    return *list;
}

// Splits the older single window type into a look and a feel. Only modal and floating windows
// change the feel, both to the application-wide kind; a bordered window changes just its look.
// Types without a case, B_UNTYPED_WINDOW among them, get the titled look and the normal feel.
void LookFeelForType(window_type type, window_look* look, window_feel* feel)
{
    *feel = B_NORMAL_WINDOW_FEEL;
    switch (type) {
    case B_DOCUMENT_WINDOW: *look = B_DOCUMENT_WINDOW_LOOK; break;
    case B_MODAL_WINDOW:
        *look = B_MODAL_WINDOW_LOOK;
        *feel = B_MODAL_APP_WINDOW_FEEL;
        break;
    case B_FLOATING_WINDOW:
        *look = B_FLOATING_WINDOW_LOOK;
        *feel = B_FLOATING_APP_WINDOW_FEEL;
        break;
    case B_BORDERED_WINDOW: *look = B_BORDERED_WINDOW_LOOK; break;
    default: *look = B_TITLED_WINDOW_LOOK; break;
    }
}

} // namespace

namespace kit {
// Returns a copy of the list, taken under the lock. The lock is gone once this returns, so the
// pointers alone do not keep a window alive; a caller needs its own guarantee before it uses one.
std::vector<BWindow*> AllWindows()
{
    std::lock_guard<std::mutex> l(gWindowsLock);
    return WindowList();
}

std::vector<WindowRef> AllWindowRefs()
{
    // A window leaves the list first thing in its destructor, under this lock: those in it are whole.
    std::lock_guard<std::mutex> l(gWindowsLock);
    std::vector<WindowRef> refs;
    for (BWindow* window : WindowList())
        refs.push_back({window, window->BLooper::_Core()});
    return refs;
}
} // namespace kit

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace) : BLooper(title)
{
    window_look look;
    window_feel feel;
    LookFeelForType(type, &look, &feel);
    fType = type;
    _Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace)
    : BLooper(title)
{
    _Init(frame, title, look, feel, flags, workspace);
}

// Shared by both constructors. The core is made first because attaching views, syncing and drawing
// all reach through it, and the display is told last, once the frame, title and view tree are in
// place.
void BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspaces)
{
    fWindowCore = std::make_unique<kit::WindowCore>();
    fTitle = title ? title : "";
    fFrame = frame;
    fLook = look;
    fFeel = feel;
    fFlags = flags;
    fWorkspaces = workspaces;
    // The root of the view tree, always as large as Bounds(). It has no B_WILL_DRAW flag and a
    // transparent colour, so it neither draws nor erases; _DrawPending paints white wherever its
    // children leave a gap.
    fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, 0);
    fTopView->SetViewColor(B_TRANSPARENT_COLOR);
    fTopView->_Attach(this);
    {
        std::lock_guard<std::mutex> l(gWindowsLock);
        WindowList().push_back(this);
    }
    // Without an application or its display the window still works as an object: display stays
    // null, and _SyncToDisplay, Activate and _PresentFrame test for that before they use it.
    if (be_app != nullptr && be_app->_Display() != nullptr) {
        fWindowCore->display = be_app->_Display();
        kit::WindowSpec spec;
        spec.frame = fFrame;
        spec.title = _ShownTitle();
        spec.look = fLook;
        spec.feel = fFeel;
        spec.flags = fFlags;
        fWindowCore->displayId = fWindowCore->display->AddWindow(this, spec);
    }
}

BWindow::~BWindow()
{
    _Unregister();
    {
        std::lock_guard<std::mutex> l(gWindowsLock);
        auto& list = WindowList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    kit::WindowCore* core = fWindowCore.get();
    // The saved direct drawing state was made from the raw context in cr, so it must go while that
    // context still exists. Clearing drawingView next keeps _ViewRemoved from ending a direct
    // drawing that is already taken down.
    core->directState.reset();
    core->cr.Reset();
    core->drawingView = nullptr;
    BView* top = fTopView;
    // The views go while fTopView and the core are still valid, since views that are going away
    // can call back into the window, as through _ViewRemoved.
    delete top;
    fTopView = nullptr;
    fFocus = fMouseView = fTrackingView = nullptr;
    if (core->display != nullptr)
        core->display->RemoveWindow(core->displayId);
    // Releases whoever still waits for the window to become idle. The false tells them it went
    // away instead; without it they would wait for a turn of the loop that never comes.
    for (auto& waiter : core->idleWaiters)
        waiter->Set(false);
    core->idleWaiters.clear();
    core->store.Release();
}

// Sends the display the whole current state, not just what changed, so setters change their field
// first and then call this. A window is visible at show level 0 or below: level 1 or 2 is hidden,
// 0 and -1 are shown.
void BWindow::_SyncToDisplay()
{
    kit::WindowCore* core = fWindowCore.get();
    if (core->display == nullptr)
        return;
    kit::WindowSpec spec;
    spec.frame = fFrame;
    spec.title = _ShownTitle();
    spec.look = fLook;
    spec.feel = fFeel;
    spec.flags = fFlags;
    spec.minWidth = fMinWidth;
    spec.minHeight = fMinHeight;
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

void BWindow::_Synced(std::shared_ptr<kit::Signal> signal)
{
    // Set at the end of a turn in which nothing was left to handle or draw.
    fWindowCore->idleWaiters.push_back(std::move(signal));
}

void BWindow::_Finish() { BLooper::_Finish(); }

void BWindow::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }

// Takes the messages meant for the window itself and turns them into state changes and hook calls.
// Mouse and key messages are also taken when they have no target, because the window then picks
// the view. The rest, and messages addressed to another handler, go on to BLooper.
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
                // The application is asked to quit before Quit is called, and nothing of the
                // window is touched afterwards, because Quit can end the window and with it
                // fFlags.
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
                // MoveTo has already changed fFrame when it posts this message. Applying the
                // position again could undo a later move: after MoveTo to (10, 10) and then to
                // (50, 50), handling the first message would put the frame back at (10, 10).
                // FrameMoved is called either way.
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
            // Only a real change passes, so repeated activation messages do not call the hooks
            // again. fActive is set before them, so IsActive already gives the new state inside
            // WindowActivated, which runs for the window first and then for its views.
            if (active != fActive) {
                fActive = active;
                if (!active)
                    _HideToolTip();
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
    default: break;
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

// Toggles between the zoomed frame and the one saved before it. With the fallback screen (0, 0,
// 1023, 767) and no smaller limits, the window goes to (5, 25) with width 1013 and height 737, so
// its right edge is at 1018 and its bottom at 762. The margins leave room around the content.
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
    float width = std::min({fZoomWidth, fMaxWidth, screen.Width() - 10});
    float height = std::min({fZoomHeight, fMaxHeight, screen.Height() - 30});
    // Saved before the Zoom call below, which moves and resizes fFrame; afterwards the old frame
    // could no longer be restored.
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
        // Only the step that brings the level to exactly 0 shows the window and runs the loop.
        // From level 2 it takes two calls, and a further call from 0 to -1 changes nothing on
        // screen, though it then takes two Hide calls to hide the window.
        if (fShowLevel == 0) {
            _SyncToDisplay();
            start = true;
        }
        Unlock();
    }
    if (start)
        Run();
}

// Counts, so each Hide needs its own Show. Only the step from 0 to 1 is sent to the display; going
// from 1 to 2 leaves an already hidden window as it is.
void BWindow::Hide()
{
    if (Lock()) {
        fShowLevel++;
        if (fShowLevel == 1)
            _SyncToDisplay();
        Unlock();
    }
}

bool BWindow::IsHidden() const { return fShowLevel > 0; }
bool BWindow::IsMinimized() const { return fMinimized; }
bool BWindow::IsActive() const { return fActive; }

// Asks the display for a change of activation and does not set fActive itself; that happens in
// DispatchMessage when B_WINDOW_ACTIVATED is handled. Activating starts from the display's own
// spec, so its other values stay as they are, and also undoes a minimize.
void BWindow::Activate(bool active)
{
    kit::WindowCore* core = fWindowCore.get();
    if (core->display == nullptr)
        return;
    if (active) {
        kit::WindowSpec spec;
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

// A title is shown text: the display gets it as labels draw it, invalid bytes as U+FFFD, up to a NUL.
std::string BWindow::_ShownTitle() const { return kit::text::ShownTitle(fTitle.data(), fTitle.size()); }

// Title() keeps returning the bytes given here, while the display gets the cleaned form from
// _ShownTitle. A null title counts as empty, and the looper's name follows the title.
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

// Starts at the children of the top view, so the internal top view cannot be found by its name.
// The first child whose subtree has a match wins.
BView* BWindow::FindView(const char* name) const
{
    for (int32 i = 0; i < fTopView->CountChildren(); i++)
        if (BView* v = fTopView->ChildAt(i)->FindView(name))
            return v;
    return nullptr;
}

// Drops each pointer the window holds to view or to anything below it, so that none is left
// dangling once the subtree is gone. The focus is cleared directly, without a MakeFocus call on
// the view that leaves.
void BWindow::_ViewRemoved(BView* view)
{
    auto inside = [view](BView* v) { return v != nullptr && (v == view || view->IsAncestorOf(v)); };
    if (inside(fFocus))
        fFocus = nullptr;
    if (inside(fToolTipSource))
        _HideToolTip();
    if (inside(fToolTip)) {
        fToolTip = nullptr;
        fToolTipShown = false;
    }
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
        // Direct drawing still has its clip and offset set up for this view, so it is ended before
        // the pointer is cleared.
        if (core->direct)
            core->EndDirect();
        core->drawingView = nullptr;
    }
}

void BWindow::_SetFocus(BView* view, bool focus)
{
    if (focus) {
        if (fFocus == view)
            return;
        BView* old = fFocus;
        // Set before the old view is told. If MakeFocus(false) comes back here for the old view,
        // fFocus no longer matches it and the new focus survives.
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

void BWindow::MoveTo(BPoint where)
{
    bool locked = Lock();
    if (where != fFrame.LeftTop()) {
        fFrame.OffsetTo(where);
        _SyncToDisplay();
        // The hook runs later, from the window's loop, and not inside this call. The flag tells
        // DispatchMessage that fFrame is already up to date.
        BMessage moved(B_WINDOW_MOVED);
        moved.AddPoint("where", where);
        moved.AddBool("kit:programmatic", true);
        PostMessage(&moved);
    }
    if (locked)
        Unlock();
}

void BWindow::ResizeBy(float dw, float dh) { ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh); }

void BWindow::ResizeTo(float width, float height)
{
    bool locked = Lock();
    // std::clamp needs the minimum to be no larger than the maximum, which SetSizeLimits keeps.
    // With limits 100 and 300, a width of 50 becomes 100; if that is the current width and the
    // height is unchanged too, nothing is posted.
    width = std::clamp(width, fMinWidth, fMaxWidth);
    height = std::clamp(height, fMinHeight, fMaxHeight);
    if (width != fFrame.Width() || height != fFrame.Height()) {
        fFrame.right = fFrame.left + width;
        fFrame.bottom = fFrame.top + height;
        // The views are laid out and marked for redrawing at once, so a caller sees the new layout
        // on return, although FrameResized comes later through the queue.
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

void BWindow::_HandleResized(BMessage* message)
{
    float width = message->GetFloat("width", fFrame.Width());
    float height = message->GetFloat("height", fFrame.Height());
    // A size from outside is clamped and applied here; one from ResizeTo has been applied already,
    // so only the hook is left to call. An outside size that equals the current one after clamping
    // ends without a hook call.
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

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = std::max(0.0f, minWidth);
    // The minimum wins over a smaller maximum: limits of 200 and 100 become 200 and 200. The
    // current frame is not changed here; the limits apply from the next resize on.
    fMaxWidth = std::max(fMinWidth, maxWidth);
    fMinHeight = std::max(0.0f, minHeight);
    fMaxHeight = std::max(fMinHeight, maxHeight);
    bool locked = Lock();
    _SyncToDisplay();
    if (locked)
        Unlock();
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
    fZoomWidth = maxWidth;
    fZoomHeight = maxHeight;
}

// Window coordinates start at the frame's top left corner, so converting is a plain shift: with
// the frame at (100, 50), the point (10, 20) is (110, 70) on the screen.
BPoint BWindow::ConvertToScreen(BPoint p) const { return p + fFrame.LeftTop(); }
void BWindow::ConvertToScreen(BPoint* p) const { *p = ConvertToScreen(*p); }
BRect BWindow::ConvertToScreen(BRect r) const { return r.OffsetByCopy(fFrame.LeftTop()); }
void BWindow::ConvertToScreen(BRect* r) const { *r = ConvertToScreen(*r); }
BPoint BWindow::ConvertFromScreen(BPoint p) const { return p - fFrame.LeftTop(); }
void BWindow::ConvertFromScreen(BPoint* p) const { *p = ConvertFromScreen(*p); }
BRect BWindow::ConvertFromScreen(BRect r) const { return r.OffsetByCopy(-fFrame.LeftTop()); }
void BWindow::ConvertFromScreen(BRect* r) const { *r = ConvertFromScreen(*r); }

void BWindow::SetPulseRate(bigtime_t rate)
{
    // Zero, which negative rates also become, turns pulses off. The loop may be asleep with a
    // deadline based on the old rate, so it is woken to take over the new one.
    fPulseRate = std::max<bigtime_t>(0, rate);
    _WakeLoop();
}

void BWindow::_WakeLoop()
{
    const std::shared_ptr<kit::LooperCore>& core = BLooper::_Core();
    {
        // The flag is set under the queue's lock so that a loop that has just checked it but is
        // not yet asleep cannot miss the wake-up.
        std::lock_guard<std::mutex> l(core->queueLock);
        core->woken = true;
    }
    core->queueCond.notify_all();
}
void BWindow::_PulseViews(BView* view)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        // A hidden view takes its whole subtree out of the pulses, even children that are not
        // hidden themselves. A view without B_PULSE_NEEDED is passed over, but its children are
        // still visited.
        if (child->fShowLevel > 0)
            continue;
        if (child->Flags() & B_PULSE_NEEDED)
            child->Pulse();
        _PulseViews(child);
    }
}

// Tells each view below the given one, parents before children. Hidden views are told as well, so
// they know the state when they are shown again.
void BWindow::_ActivateViews(BView* view, bool active)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        child->WindowActivated(active);
        _ActivateViews(child, active);
    }
}

void BWindow::_Loop()
{
    kit::WindowCore* core = fWindowCore.get();
    const std::shared_ptr<kit::LooperCore>& lc = BLooper::_Core();
    // From here on _Invalidate knows this thread and does not wake the loop for changes made on
    // it, and UpdateIfNeeded draws only when called on it.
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
    bigtime_t toolTipDue = -1; // read while locked, for the next wait
    for (;;) {
        // A deadline is a system_time value; -1 means there is nothing to wake up for but
        // messages, and 0 means not to wait at all.
        bigtime_t deadline = pulseRate > 0 ? nextPulse : -1;
        // A resting pointer's tooltip is due at a time of the kit's clock; a manual clock wakes the
        // loop itself when it is moved (the test then waits on the window).
        if (toolTipDue >= 0 && !kit::ClockIsManual()) {
            // Carries the remaining time over from the kit's clock to the system's: due at 1500
            // with the kit's clock at 1200 gives the current system time plus 300. An overdue
            // tooltip gives the current time.
            const bigtime_t due = system_time() + std::max<bigtime_t>(0, toolTipDue - kit::Now());
            deadline = deadline < 0 ? due : std::min(deadline, due);
        }
        {
            std::lock_guard<std::mutex> l(core->dirtyLock);
            // With updates disabled _DrawPending leaves the dirty area alone, so a zero deadline
            // would make the loop spin; it sleeps until EnableUpdates wakes it.
            if (!core->dirty.IsEmpty() && fUpdatesDisabled == 0)
                deadline = 0;
        }
        // Handle what is queued (bounded, so that drawing keeps up with a flood of messages), then
        // draw, still locked.
        if (!_DrainQueue(deadline, 256, true))
            break;
        if (fPulseRate != pulseRate) {
            pulseRate = fPulseRate;
            nextPulse = system_time() + pulseRate;
        }
        if (pulseRate > 0 && system_time() >= nextPulse) {
            _PulseViews(fTopView);
            // Stays on the regular beat when in time but does not make up for each missed pulse.
            // At rate 100, a pulse due at 1000 and run at 1003 is followed by one at 1100; run at
            // 1350, the next is due at once, and the beat goes on from there.
            nextPulse = std::max(nextPulse + pulseRate, system_time());
        }
        _ShowToolTipIfDue();
        // Message handlers and pulses may have left direct drawing open. It must end before
        // _DrawPending replaces the context it uses; presenting comes last so that one frame
        // carries both kinds of drawing.
        _EndDirectDraw();
        _DrawPending();
        _PresentFrame();
        if (!core->idleWaiters.empty()) {
            bool idle;
            {
                std::lock_guard<std::mutex> l(lc->queueLock);
                idle = lc->queue.empty();
            }
            // Waiters are released only when the queue is empty and nothing is dirty; otherwise
            // they stay for a later turn. This comes after drawing and presenting, so a released
            // waiter finds the results of earlier messages already handed over.
            if (idle && !NeedsUpdate()) {
                for (auto& waiter : core->idleWaiters)
                    waiter->Set(true);
                core->idleWaiters.clear();
            }
        }
        toolTipDue = fToolTipDue;
        Unlock();
    }
}
