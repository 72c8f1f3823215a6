// BWindow: a window with its own thread (a BLooper) and a tree of views.
//
// Threads: the window's thread starts at the first Show. Show and Hide may be called from any thread.
// Every hook of the window and its views runs in the window's thread with the window locked. Other threads
// lock the window (Lock/Unlock, or LockLooper on a view) before touching it or its views.
//
// Closing: the close box, like a posted B_QUIT_REQUESTED, calls QuitRequested (default true); when it
// answers true the window quits: its thread ends and the kit deletes the window in that thread. The
// destructor deletes the whole view hierarchy. Programs never delete a window that has been shown.
//
// Frames: Frame() is the content area in screen coordinates, Bounds() the same area at 0,0. Each turn of
// the window's loop handles the queued messages, then draws the invalidated areas once into the window's
// cairo surface and hands the frame to the display server.
//
// Keys: Tab and Shift-Tab move the focus across B_NAVIGABLE views in hierarchy order (Option-Tab goes to
// the focus view). A key with B_COMMAND_KEY held is first matched against the shortcuts (AddShortcut;
// the key menu bar adds its items' shortcuts there); the other keys go to the focus view, or to the window
// itself (MessageReceived) when there is none.
#pragma once

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class BButton;
class BMenuBar;
class BRegion;
class BView;
namespace kit {
class DisplayServer;
struct WindowCore;
} // namespace kit

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    // Looper.
    void Quit() override;
    bool QuitRequested() override;
    void DispatchMessage(BMessage* message, BHandler* target) override;
    void MessageReceived(BMessage* message) override;
    thread_id Run() override; // started by the first Show

    // Hooks (window thread, window locked).
    virtual void FrameMoved(BPoint newPosition);
    virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
    virtual void WorkspaceActivated(int32 workspace, bool active);
    virtual void FrameResized(float newWidth, float newHeight);
    // Minimize(true) minimizes, Minimize(false) restores; also called when the user does either.
    virtual void Minimize(bool minimize);
    // Moves and resizes the window to the given frame; also called (with the zoom limits) by the zoom box.
    virtual void Zoom(BPoint origin, float width, float height);
    void Zoom();
    virtual void ScreenChanged(BRect screenFrame, color_space depth);
    virtual void MenusBeginning();
    virtual void MenusEnded();
    virtual void WindowActivated(bool active);

    // Visibility: Show and Hide nest like a view's; the window is on screen while its hide count is 0.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    bool IsMinimized() const;
    void Activate(bool active = true);
    bool IsActive() const;
    bool IsFront() const { return IsActive(); }

    // The title as set; the display shows it as labels are drawn (invalid UTF-8 as U+FFFD).
    const char* Title() const;
    void SetTitle(const char* title);
    window_look Look() const { return fLook; }
    window_feel Feel() const { return fFeel; }
    window_type Type() const { return fType; }
    uint32 Flags() const { return fFlags; }
    status_t SetLook(window_look look);
    status_t SetFeel(window_feel feel);
    status_t SetFlags(uint32 flags);
    uint32 Workspaces() const { return fWorkspaces; }
    void SetWorkspaces(uint32 workspaces);

    // Views: the window's top-level views.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* FindView(BPoint point) const; // deepest visible view under a point in window coordinates
    BView* CurrentFocus() const { return fFocus; }
    BView* LastMouseMovedView() const { return fMouseView; }

    BRect Bounds() const;
    BRect Frame() const { return fFrame; }
    void MoveBy(float dx, float dy);
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void ResizeBy(float dw, float dh);
    void ResizeTo(float width, float height);
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
    void SetZoomLimits(float maxWidth, float maxHeight);
    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;

    // The key menu bar: a view of the window (added by the program) that takes the menu shortcuts.
    void SetKeyMenuBar(BMenuBar* bar) { fKeyMenuBar = bar; }
    BMenuBar* KeyMenuBar() const { return fKeyMenuBar; }
    // Shortcuts: key (a lower-case character) with B_COMMAND_KEY and the given extra modifiers
    // (B_SHIFT_KEY, B_OPTION_KEY) hands a copy of message to target (null: the window) at once, in the
    // window thread, before the focus view would see the key.
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target = nullptr);
    void RemoveShortcut(uint32 key, uint32 modifiers);
    bool HasShortcut(uint32 key, uint32 modifiers) const;

    // The default button takes B_ENTER when the focus view is none or the button itself (a focus view that
    // wants Enter, such as a text control, gets it first and may pass it on).
    void SetDefaultButton(BButton* button) { fDefaultButton = button; }
    BButton* DefaultButton() const { return fDefaultButton; }

    // Pulse for views with B_PULSE_NEEDED; 0 (the default) stops it.
    void SetPulseRate(bigtime_t rate);
    bigtime_t PulseRate() const { return fPulseRate; }

    // Drawing.
    void UpdateIfNeeded(); // draws what is invalidated now and hands the frame to the display (window thread only)
    bool NeedsUpdate() const;
    void DisableUpdates();
    void EnableUpdates();

    // Kit-internal.
    kit::WindowCore* _Core() const { return fWindowCore.get(); }
    void _Invalidate(BRect windowRect);
    void _ViewRemoved(BView* view);
    void _SetFocus(BView* view, bool focus);
    BView* _TopView() const { return fTopView; }
    // The views that Tab stops at, in the window's order (shown, B_NAVIGABLE).
    std::vector<BView*> _NavigableViews() const;
    // While set, every key goes to this view (open menus take the keys without taking the focus).
    void _SetKeyGrab(BView* view) { fKeyGrab = view; }
    BView* _KeyGrab() const { return fKeyGrab; }
    // Tooltips: the one shown (null when none) and the text it shows; hiding one that source owns (any
    // when source is null).
    BView* _ShownToolTip() const;
    std::string _ToolTipText() const;
    void _HideToolTip(BView* source = nullptr);
    void _BeginDirectDraw(BView* view);
    void _GetMouse(BPoint* where, uint32* buttons, bool checkQueue);
    void _SetTracking(BView* view);

protected:
    void _Loop() override;
    void _Woken() override;
    void _Synced(std::shared_ptr<kit::Signal> signal) override;
    void _Finish() override;

private:
    void _Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspaces);
    void _SyncToDisplay();
    std::string _ShownTitle() const;
    void _HandleMouse(BMessage* message);
    void _HandleKey(BMessage* message);
    void _HandleResized(BMessage* message);
    void _Navigate(bool backwards);
    void _DrawPending();
    void _DrawView(BView* view, BRect dirty, BRect clip);
    static void _Uncovered(BView* view, BRect area, BRegion* uncovered);
    void _PulseViews(BView* view);
    void _ActivateViews(BView* view, bool active);
    void _EndDirectDraw();
    void _EnsureSurface();
    void _PresentFrame();
    void _WakeLoop();
    void _MouseTransit(BView* view, BPoint windowWhere, BMessage* message);
    void _ArmToolTip(BView* view, BPoint windowWhere);
    void _ToolTipMoved(BView* view, BPoint windowWhere);
    void _ShowToolTipIfDue();

    friend class BView;
    std::unique_ptr<kit::WindowCore> fWindowCore;
    BView* fTopView = nullptr;
    BView* fFocus = nullptr;
    BView* fMouseView = nullptr;    // view under the pointer at the last move
    BView* fTrackingView = nullptr; // view that got the button-down (or asked with SetMouseEventMask)
    bool fTrackingInside = false;
    BMenuBar* fKeyMenuBar = nullptr;
    BButton* fDefaultButton = nullptr;
    BView* fKeyGrab = nullptr;
    BView* fToolTip = nullptr;       // the tooltip box (kit::ToolTipView), made at the first tooltip
    BView* fToolTipSource = nullptr; // the view the pointer rests on, or whose tooltip is shown
    BPoint fToolTipWhere;            // where it rests, window coordinates
    bigtime_t fToolTipDue = -1;      // when the tooltip shows (kit clock), -1 when none is waiting
    bool fToolTipShown = false;
    std::string fTitle;
    BRect fFrame;
    window_look fLook;
    window_feel fFeel;
    window_type fType = B_UNTYPED_WINDOW;
    uint32 fFlags;
    uint32 fWorkspaces;
    int32 fShowLevel = 1;
    bool fMinimized = false;
    bool fActive = false;
    bigtime_t fPulseRate = 0;
    int32 fUpdatesDisabled = 0;
    float fMinWidth = 0, fMaxWidth = 32768, fMinHeight = 0, fMaxHeight = 32768;
    float fZoomWidth = 32768, fZoomHeight = 32768;
    struct Shortcut {
        std::unique_ptr<BMessage> message;
        BHandler* target;
    };
    std::map<std::pair<uint32, uint32>, Shortcut> fShortcuts;
};
