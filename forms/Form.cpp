#include "Form.h"

#include <Application.h>
#include <Message.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Where the forms shown so far stand (their frames' top left at their first Show), so that a new
// one opened at the same place as one still open cascades below and to the right of it.
struct Placed {
    std::mutex lock;
    std::map<const TForm*, BPoint> origins;
};

Placed& ThePlaced()
{
    static Placed* placed = new Placed; // never destroyed: forms may outlive static destruction
    return *placed;
}

constexpr float kCascadeStep = 24;
constexpr int kMostCascadeSteps = 12;

// Escape alone, or W with the command key (Ctrl here) and no Shift or Option.
bool IsCloseKey(BMessage* message)
{
    const char* bytes = nullptr;
    if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || std::strlen(bytes) != 1)
        return false;
    const uint32 mods = uint32(message->GetInt32("modifiers", 0));
    const uint32 others = B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY | B_COMMAND_KEY;
    if (bytes[0] == B_ESCAPE)
        return (mods & others) == 0;
    return (bytes[0] == 'w' || bytes[0] == 'W') && (mods & B_COMMAND_KEY) != 0 &&
           (mods & (B_SHIFT_KEY | B_OPTION_KEY)) == 0;
}

} // namespace

TForm::TForm(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace, bool quitAppOnClose)
    : BWindow(frame, title, type, flags, workspace), QuitAppOnClose(quitAppOnClose)
{}

TForm::TForm(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace,
             bool quitAppOnClose)
    : BWindow(frame, title, look, feel, flags, workspace), QuitAppOnClose(quitAppOnClose)
{}

TForm::~TForm()
{
    Placed& placed = ThePlaced();
    std::lock_guard<std::mutex> l(placed.lock);
    placed.origins.erase(this);
}

void TForm::_Cascade()
{
    Placed& placed = ThePlaced();
    std::lock_guard<std::mutex> l(placed.lock);
    if (placed.origins.count(this) != 0)
        return;
    BPoint origin = Frame().LeftTop();
    auto taken = [&](BPoint at) {
        for (const auto& [form, where] : placed.origins)
            if (where == at)
                return true;
        return false;
    };
    for (int step = 0; step < kMostCascadeSteps && taken(origin); ++step)
        origin += BPoint(kCascadeStep, kCascadeStep);
    if (origin != Frame().LeftTop())
        MoveTo(origin);
    placed.origins[this] = origin;
}

// The request is only queued for the application's own thread, so this returns without waiting for
// the application to act on it. With QuitAppOnClose false, only this window closes.
bool TForm::QuitRequested()
{
    // The result of posting is ignored: an application already quitting needs no second request.
    if (QuitAppOnClose && be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
    // True lets the window go on to quit, which deletes the form, so pointers to it must not be
    // used after that.
    return true;
}

void TForm::DispatchMessage(BMessage* message, BHandler* target)
{
    // An open menu takes its own keys (Escape closes the menu, not the window).
    if (CloseByKeys && message != nullptr && message->what == B_KEY_DOWN && _KeyGrab() == nullptr &&
        IsCloseKey(message)) {
        PostMessage(B_QUIT_REQUESTED);
        return;
    }
    BWindow::DispatchMessage(message, target);
}

void TForm::FrameMoved(BPoint newPosition) { BWindow::FrameMoved(newPosition); }

void TForm::WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces)
{
    BWindow::WorkspacesChanged(oldWorkspaces, newWorkspaces);
}

void TForm::WorkspaceActivated(int32 workspace, bool active) { BWindow::WorkspaceActivated(workspace, active); }

void TForm::FrameResized(float newWidth, float newHeight) { BWindow::FrameResized(newWidth, newHeight); }

void TForm::Minimize(bool minimize)
{
    BWindow::Minimize(minimize);
    // The flag is not passed on, so an override that must tell minimizing from restoring has to
    // ask the window.
    FormMinimize();
}

void TForm::Zoom(BPoint origin, float width, float height)
{
    BWindow::Zoom(origin, width, height);
    FormZoom();
}

void TForm::ScreenChanged(BRect frame, color_space mode) { BWindow::ScreenChanged(frame, mode); }

void TForm::MenusBeginning() { BWindow::MenusBeginning(); }

void TForm::MenusEnded() { BWindow::MenusEnded(); }

void TForm::WindowActivated(bool active) { BWindow::WindowActivated(active); }

void TForm::Show()
{
    _Cascade();
    BWindow::Show();
    FormShow();
}

void TForm::Hide()
{
    BWindow::Hide();
    FormHide();
}

// BWindow's own Activate is not virtual, so a call through a BWindow pointer bypasses this method
// and its overrides.
void TForm::Activate(bool active) { BWindow::Activate(active); }

// Empty bodies rather than pure virtuals, so a form overrides just the hooks it needs.
void TForm::FormShow() {}
void TForm::FormHide() {}
void TForm::FormMinimize() {}
void TForm::FormZoom() {}

// The form is dereferenced for its bounds and must not be null. Bounds start at the window's own
// origin: a form framed from (100, 100) to (500, 400) gives a view from (0, 0) to (400, 300).
TFormView::TFormView(TForm* form, const char* name)
    : BView(form->Bounds(), name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
      Form(form)
{
    // From here the window owns the view. The subclass part is not built yet, so a virtual hook
    // called during AddChild cannot reach a subclass override.
    form->AddChild(this);
}

TFormView::~TFormView() = default;

// The view must not be null. With its window and parents showing, two calls with false hide it
// once, and a single call with true shows it again.
void SetViewVisible(BView* view, bool visible)
{
    // IsHidden counts levels; asking first keeps one Show or Hide from stacking on another.
    if (visible) {
        if (view->IsHidden())
            view->Show();
    } else if (!view->IsHidden()) {
        view->Hide();
    }
}
