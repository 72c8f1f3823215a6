// BWindow, input routing: hit-testing, the mouse (transit, tracking), the keys (grab, navigation,
// shortcuts, the default button, the focus view).
#include <Button.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <View.h>
#include <Window.h>

#include "Clock.h"
#include "LooperCore.h"
#include "WindowCore.h"
#include "controls/ToolTipView.h"
#include "text/ShortcutKey.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

// Walks down from fTopView one level per pass and returns the deepest shown view under the point,
// which is in fTopView's coordinates. When none of the top view's children contains the point the
// result is null, so the top view itself is not reported as a hit.
BView* BWindow::FindView(BPoint point) const
{
    // Topmost first: later children are drawn over earlier ones.
    BView* view = fTopView;
    BPoint p = point;
    for (;;) {
        BView* hit = nullptr;
        for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
            BView* child = view->ChildAt(i);
            // A hidden child is passed over with its whole subtree. The tooltip is passed over so
            // that it takes no clicks and doesn't cover the view it describes: _ShowToolTipIfDue()
            // needs FindView() to give that view.
            if (child->fShowLevel > 0 || child == fToolTip)
                continue;
            if (child->Frame().Contains(p)) {
                hit = child;
                break;
            }
        }
        if (hit == nullptr)
            return view == fTopView ? nullptr : view;
        // Frame() is in the parent's coordinates, so the point has to be moved into the child's
        // before the child's own children are tested.
        p = hit->ConvertFromParent(p);
        view = hit;
    }
}

// Shortcuts.

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
    if (message == nullptr)
        return;
    // The window keeps its own copy of the message, so the caller's stays the caller's. The target
    // is kept as a plain pointer and looked at again when the key is pressed.
    Shortcut s{std::make_unique<BMessage>(*message), target};
    // A second shortcut with the same id replaces the first.
    fShortcuts[kit::ShortcutId(key, modifiers)] = std::move(s);
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers) { fShortcuts.erase(kit::ShortcutId(key, modifiers)); }

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
    return fShortcuts.count(kit::ShortcutId(key, modifiers)) != 0;
}

// Input.

namespace {
// Puts the view's own coordinates into the message's "where" (keeping the window's in "be:window_where").
BPoint ToView(BView* view, BMessage* message, BPoint windowWhere)
{
    // Converts from the window's point and not from what "where" holds, so the same message can be
    // handed to several views in turn.
    BPoint where = view->ConvertFromWindow(windowWhere);
    if (message->ReplacePoint("where", where) != B_OK)
        message->AddPoint("where", where);
    return where;
}

void SetTransit(BMessage* message, uint32 transit)
{
    // Replace or add, so the message carries a single transit value even when it goes first to the
    // view left and then to the one entered.
    if (message->ReplaceInt32("be:transit", int32(transit)) != B_OK)
        message->AddInt32("be:transit", int32(transit));
}
} // namespace

void BWindow::_MouseTransit(BView* view, BPoint windowWhere, BMessage* message)
{
    // Pointer over `view` now (or none): tell the view it left and the one it entered.
    if (view != fMouseView) {
        BView* old = fMouseView;
        // Set before the old view's hook runs, so that the test below can tell whether that hook
        // changed it.
        fMouseView = view;
        if (old != nullptr) {
            SetTransit(message, B_EXITED_VIEW);
            old->MouseMoved(ToView(old, message, windowWhere), B_EXITED_VIEW, nullptr);
        }
        // The old view's MouseMoved() may have changed fMouseView; then the new view is not told
        // it was entered.
        if (fMouseView != nullptr && fMouseView == view) {
            SetTransit(message, B_ENTERED_VIEW);
            view->MouseMoved(ToView(view, message, windowWhere), B_ENTERED_VIEW, nullptr);
        }
    } else if (view != nullptr) {
        SetTransit(message, B_INSIDE_VIEW);
        view->MouseMoved(ToView(view, message, windowWhere), B_INSIDE_VIEW, nullptr);
    }
}

// Takes a message whose "where" is in window coordinates, records the mouse state, then passes the
// message to the tracking view or the one under the pointer. A message without "where" is dropped.
void BWindow::_HandleMouse(BMessage* message)
{
    kit::WindowCore* core = fWindowCore.get();
    BPoint where;
    if (message->FindPoint("where", &where) != B_OK)
        return;
    // Has to come before ToView(), which overwrites "where" with the view's own coordinates.
    if (!message->HasPoint("be:window_where"))
        message->AddPoint("be:window_where", where);
    // A message that doesn't tell the buttons is taken to leave them as they were.
    uint32 buttons = uint32(message->GetInt32("buttons", int32(core->buttons)));
    core->mouseWhere = where;
    if (message->what != B_MOUSE_WHEEL_CHANGED)
        core->buttons = buttons;

    // Any click or wheel takes the tooltip away; it comes back only after the pointer rests again.
    if (message->what != B_MOUSE_MOVED)
        _HideToolTip();

    switch (message->what) {
    case B_MOUSE_DOWN: {
        // While a view is tracking, a second button pressed elsewhere still goes to that view.
        BView* view = fTrackingView != nullptr ? fTrackingView : FindView(where);
        // A press can come with no move before it; the view then hears that the pointer entered
        // before it gets MouseDown().
        if (view != fMouseView)
            _MouseTransit(view, where, message);
        // Set before MouseDown(), so that a change the hook makes through _SetTracking() isn't
        // overwritten.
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
            // Compares this move with the last: leaving gives B_EXITED_VIEW, further moves outside
            // give B_OUTSIDE_VIEW, and coming back gives B_ENTERED_VIEW.
            uint32 transit = inside ? (fTrackingInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
                                    : (fTrackingInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
            fTrackingInside = inside;
            // Null while the pointer is outside, so the release below sends "entered" to the view
            // then under it and no second "exited" to the tracking one.
            fMouseView = inside ? view : nullptr;
            SetTransit(message, transit);
            view->MouseMoved(ToView(view, message, where), transit, nullptr);
        } else {
            BView* view = FindView(where);
            _MouseTransit(view, where, message);
            if (buttons == 0)
                _ToolTipMoved(view, where);
        }
        break;
    case B_MOUSE_UP: {
        BView* view = fTrackingView != nullptr ? fTrackingView : FindView(where);
        // Tracking ends with the last button: with two held, releasing one keeps it. It is cleared
        // before MouseUp(), so tracking the hook starts anew stays.
        if (buttons == 0)
            fTrackingView = nullptr;
        if (view != nullptr)
            view->MouseUp(ToView(view, message, where));
        // The view under the pointer may have changed while the button was held.
        if (fTrackingView == nullptr && fTopView != nullptr) {
            BView* under = FindView(where);
            if (under != fMouseView) {
                // A message of its own, since the release has another `what` and its "where" may
                // already be in the tracking view's coordinates.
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
        // The wheel ignores tracking: it goes to the view under the pointer, else to the focus
        // view, else to the window.
        BView* view = FindView(where);
        if (view == nullptr)
            view = fFocus;
        if (view != nullptr) {
            // Called for its change to the message; the returned point isn't needed.
            ToView(view, message, where);
            view->MessageReceived(message);
        } else {
            MessageReceived(message);
        }
        break;
    }
    }
}

void BWindow::_SetTracking(BView* view)
{
    // Takes the pointer to be inside. If it is outside, the next move reports B_EXITED_VIEW first.
    fTrackingView = view;
    fTrackingInside = true;
}

// Gives the latest mouse state. With checkQueue it first folds the waiting moves into that state
// and removes them, up to the first release.
void BWindow::_GetMouse(BPoint* where, uint32* buttons, bool checkQueue)
{
    kit::WindowCore* core = fWindowCore.get();
    if (checkQueue) {
        const std::shared_ptr<kit::LooperCore>& lc = BLooper::_Core();
        // Entries are erased during the walk, so the queue's lock is held throughout.
        std::lock_guard<std::mutex> l(lc->queueLock);
        for (auto it = lc->queue.begin(); it != lc->queue.end();) {
            BMessage* m = it->message.get();
            if (m == nullptr) {
                ++it; // a kit request
                continue;
            }
            if (m->what == B_MOUSE_MOVED && (it->target == nullptr || it->target == this)) {
                core->mouseWhere = m->GetPoint("where", core->mouseWhere);
                core->buttons = uint32(m->GetInt32("buttons", int32(core->buttons)));
                it = lc->queue.erase(it);
                continue;
            }
            // The release is reported but left in the queue, so it still reaches _HandleMouse()
            // and ends the tracking. With two moves and a release waiting, the moves are consumed
            // and the release's point is returned.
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

// The order of the tests is the priority: key grab, Tab, F10, menu letter, shortcut, default
// button, focus view, window. The first that takes the key ends the search.
void BWindow::_HandleKey(BMessage* message)
{
    const char* bytes = nullptr;
    // With an empty string bytes[0] is 0, so the tests below can read it without a check of their
    // own.
    if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
        bytes = "";
    int32 length = int32(std::strlen(bytes));
    uint32 mods = uint32(message->GetInt32("modifiers", 0));
    if (message->what == B_KEY_DOWN)
        _HideToolTip();
    if (fKeyGrab != nullptr) {
        if (message->what == B_KEY_DOWN)
            fKeyGrab->KeyDown(bytes, length);
        else
            fKeyGrab->KeyUp(bytes, length);
        return;
    }
    if (message->what == B_KEY_DOWN) {
        if (bytes[0] == B_TAB && (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
            _Navigate((mods & B_SHIFT_KEY) != 0);
            return;
        }
        // Function keys share one byte, so "key" has to tell which of them was pressed.
        if (bytes[0] == B_FUNCTION_KEY && message->GetInt32("key", 0) == B_F10_KEY &&
            (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_SHIFT_KEY)) == 0 && fKeyMenuBar != nullptr &&
            !fKeyMenuBar->IsHidden() && fKeyMenuBar->Window() == this) {
            // F10 opens the key menu bar's first menu with its first item chosen; the open menus
            // then take the keys (arrows walk them, Enter picks, Escape closes).
            if (fKeyMenuBar->OpenMenu(0) && fKeyGrab != nullptr) {
                // fKeyGrab was null further up, so one found here was set while the menu opened.
                const char down[] = {char(B_DOWN_ARROW), 0};
                fKeyGrab->KeyDown(down, 1);
            }
            return;
        }
        // Alt and a letter open the key menu bar's menu whose title begins with it (Alt+F: File).
        if ((mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY)) == 0 && (mods & B_OPTION_KEY) != 0 && length == 1 &&
            std::isalpha(static_cast<unsigned char>(bytes[0])) && fKeyMenuBar != nullptr && !fKeyMenuBar->IsHidden() &&
            fKeyMenuBar->Window() == this) {
            // The cast keeps a byte above 127 from reaching the ctype functions as a negative
            // value, which they don't allow.
            const int letter = std::tolower(static_cast<unsigned char>(bytes[0]));
            for (int32 i = 0; i < fKeyMenuBar->CountItems(); ++i) {
                const char* title = fKeyMenuBar->ItemAt(i)->Label();
                if (title != nullptr && std::tolower(static_cast<unsigned char>(title[0])) == letter) {
                    if (fKeyMenuBar->OpenMenu(i) && fKeyGrab != nullptr) {
                        const char down[] = {char(B_DOWN_ARROW), 0};
                        fKeyGrab->KeyDown(down, 1);
                    }
                    // The first title with the letter wins. A letter that matches none goes on to
                    // the tests below.
                    return;
                }
            }
        }
        if ((mods & B_COMMAND_KEY) != 0 && length > 0) {
            uint32 key = uint8(bytes[0]);
            auto it = fShortcuts.find(kit::ShortcutId(key, mods));
            if (it != fShortcuts.end()) {
                // Handled at once, so that it keeps its place among the keys.
                BHandler* target = it->second.target;
                // A target that is not, or no longer, in this window gives way to the window
                // itself.
                if (target == nullptr || target->Looper() != this)
                    target = this;
                // A copy, because the handler may remove or replace this very shortcut, which
                // would free the stored message during the dispatch.
                BMessage copy(*it->second.message);
                DispatchMessage(&copy, target);
                return;
            }
        }
        // Enter presses the default button when nothing else has the focus; another focused view
        // gets the key itself.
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
        // Releases go to the focus view alone; without one they are dropped.
        if (fFocus != nullptr)
            fFocus->KeyUp(bytes, length);
    }
}

// Tooltips.

namespace {
// In microseconds: half a second.
constexpr bigtime_t kToolTipDelay = 500000;
}

BView* BWindow::_ShownToolTip() const { return fToolTipShown ? fToolTip : nullptr; }

std::string BWindow::_ToolTipText() const
{
    return fToolTipShown ? static_cast<kit::ToolTipView*>(fToolTip)->Text() : std::string();
}

void BWindow::_ArmToolTip(BView* view, BPoint windowWhere)
{
    fToolTipSource = view;
    fToolTipWhere = windowWhere;
    // A due time of -1 means that nothing is waiting. Arming again restarts the delay, so the
    // pointer has to rest for all of it.
    fToolTipDue = view != nullptr ? kit::Now() + kToolTipDelay : -1;
}

// With a source, acts only if the tooltip shown or waiting belongs to that view; with null, in all
// cases. It also cancels one that is still waiting.
void BWindow::_HideToolTip(BView* source)
{
    if (source != nullptr && source != fToolTipSource)
        return;
    fToolTipDue = -1;
    fToolTipSource = nullptr;
    if (fToolTipShown) {
        fToolTipShown = false;
        fToolTip->Hide();
    }
}

void BWindow::_ToolTipMoved(BView* view, BPoint windowWhere)
{
    if (fToolTipShown) {
        // It stays while the pointer stays on what it tells of (the same view and text).
        std::string text;
        if (view == fToolTipSource && view != nullptr &&
            view->GetToolTipAt(view->ConvertFromWindow(windowWhere), &text) && text == _ToolTipText())
            return;
        _HideToolTip();
    }
    if (fKeyGrab != nullptr || fTrackingView != nullptr)
        return; // menus open, or a drag
    _ArmToolTip(view, windowWhere);
}

void BWindow::_ShowToolTipIfDue()
{
    if (fToolTipDue < 0 || kit::Now() < fToolTipDue)
        return;
    // Cleared before the checks, so a tooltip that fails them isn't tried again until it is armed
    // anew.
    fToolTipDue = -1;
    BView* view = fToolTipSource;
    std::string text;
    // Half a second has passed since arming, so everything is checked again: a menu may have
    // opened, or another view may now lie under the point.
    if (view == nullptr || fKeyGrab != nullptr || !fActive || FindView(fToolTipWhere) != view ||
        !view->GetToolTipAt(view->ConvertFromWindow(fToolTipWhere), &text) || text.empty())
        return;
    if (fToolTip == nullptr) {
        fToolTip = new kit::ToolTipView;
        // Hidden before it is added, so it doesn't show until its text and place are set. It is
        // made once and then reused.
        fToolTip->Hide();
        fTopView->AddChild(fToolTip);
    } else if (fTopView->ChildAt(fTopView->CountChildren() - 1) != fToolTip) {
        // Above every view added since.
        fToolTip->RemoveSelf();
        fTopView->AddChild(fToolTip);
    }
    BFont font;
    view->GetFont(&font);
    static_cast<kit::ToolTipView*>(fToolTip)->SetTip(text, &font, fToolTipWhere, Bounds());
    fToolTip->Show();
    fToolTipShown = true;
}

namespace {
// Collects in tree order, a parent before its children. A hidden view drops its whole subtree, but
// one that takes no tab stop is still searched for children that do.
void CollectNavigable(BView* view, std::vector<BView*>* out)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        if (child->IsHidden())
            continue;
        if ((child->Flags() & B_NAVIGABLE) != 0 && child->_TakesTabStop())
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
    if (it == views.end()) {
        // The focus is nowhere or on a view outside the list: start from the end that the
        // direction comes from.
        next = backwards ? views.back() : views.front();
    } else {
        size_t i = size_t(it - views.begin());
        size_t n = views.size();
        // Wraps at both ends. With three views, backwards from 0 gives (0 + 3 - 1) % 3 = 2, and
        // forwards from 2 gives 0. Adding n first keeps the unsigned index from going below zero.
        next = views[backwards ? (i + n - 1) % n : (i + 1) % n];
    }
    if (next != fFocus)
        next->MakeFocus(true);
}
