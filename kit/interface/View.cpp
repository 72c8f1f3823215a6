/*
 * Implements the view: a node in the tree under a window, with its frame, scroll origin, drawing
 * state and children. Adding or removing a child attaches or detaches its whole subtree, and the
 * hooks run while the window pointer is set. Frame changes pass through _SetFrame, which lays out
 * the children before the old and new areas are invalidated and the frame hooks run. Drawing calls
 * first ask _Context for the window's cairo context, which only the window's drawing thread gets.
 * They then fill whole pixels directly through _FillPixels or build a cairo path under the clip,
 * colour and pen kept in fState.
 */
#include <View.h>
#include <Window.h>

#include "TextEngine.h"
#include "WindowCore.h"
#include "window/Painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Debug and sanitizer builds stop at once when a view is drawn from the wrong thread. Other builds
// get a null context from _Context, so the drawing call has no effect.
#define KIT_OWNER_CHECK_ABORTS 1
#else
#define KIT_OWNER_CHECK_ABORTS 0
#endif

namespace {

using kit::PixelRectPath;
// The result names a pixel, and right and bottom edges are inclusive. That is why widths below are
// computed as right - left + 1: edges 0 and 9 cover 10 pixels.
inline double Px(float v) { return kit::PixelEdge(v); }

// Takes a plain extent (w and h in pixels, not inclusive edges). Radii are cut to half the side,
// so w = 10 with rx = 8 uses 5 and opposite corners meet without crossing. A radius of zero or
// less gives a plain rectangle.
void RoundRectPath(cairo_t* cr, double l, double t, double w, double h, double rx, double ry)
{
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    // Draws a unit circle arc under a scaled matrix, which gives an elliptical corner when rx and
    // ry differ. The matrix is restored before the next corner, while the path built so far stays,
    // because cairo does not keep the path in its saved state.
    auto corner = [&](double cx, double cy, double a0, double a1) {
        kit::PainterStateSaver saved(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a1);
    };
    // The corners run clockwise from the top right. cairo_arc joins the current point to the start
    // of the new arc with a line, and these lines are the straight sides, so changing the order
    // would cross them.
    corner(l + w - rx, t + ry, -M_PI / 2, 0);
    corner(l + w - rx, t + h - ry, 0, M_PI / 2);
    corner(l + rx, t + h - ry, M_PI / 2, M_PI);
    corner(l + rx, t + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Adds nothing for a radius of zero or less, so the caller's fill or stroke then paints nothing.
// The scale is undone on return, which keeps a later stroke equally wide all round instead of
// stretching it with the ellipse.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    if (rx <= 0 || ry <= 0)
        return;
    kit::PainterStateSaver saved(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
}

} // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags)
{
    // The font is copied from be_plain_font, which must therefore point to a font before a view is
    // constructed.
    fState.font = *be_plain_font;
}

// Leaves the tree before the children are deleted. The derived part of this object is already
// destroyed here, so its own detach hooks resolve to the empty defaults, while the overrides of
// its children still run. A class that needs its own hook to run must be removed before it is
// deleted.
BView::~BView()
{
    if (fParent != nullptr) {
        fParent->RemoveChild(this);
    } else if (fWindow != nullptr) {
        // The window's top view: the window is going away with its whole tree.
        _CallDetached();
        _CallAllDetached();
        fWindow->_ViewRemoved(this);
        _Detach();
    }
    // A view owns its children. Each one is taken off the list and loses its parent pointer before
    // the delete, so its destructor does not call RemoveChild on the list being emptied here. Its
    // window pointer is already null, so no detach hook runs twice.
    while (!fChildren.empty()) {
        BView* child = fChildren.back();
        fChildren.pop_back();
        child->fParent = nullptr;
        delete child;
    }
}

// Hooks: the defaults do nothing.
void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::TargetedByScrollView(BScrollView*) {}
void BView::WindowActivated(bool) {}

void BView::MessageReceived(BMessage* message)
{
    // The wheel goes up the hierarchy until a view (a list, a scroll view) takes it.
    if (message->what == B_MOUSE_WHEEL_CHANGED && Parent() != nullptr) {
        // Parent() does not report the window's top view, so the climb ends at the view directly
        // below it, where the message goes to BHandler.
        Parent()->MessageReceived(message);
        return;
    }
    BHandler::MessageReceived(message);
}

// The window holds the focus and the view keeps no flag of its own, so a view outside a window can
// neither take nor have it.
void BView::MakeFocus(bool focus)
{
    if (fWindow != nullptr)
        fWindow->_SetFocus(this, focus);
}

bool BView::IsFocus() const { return fWindow != nullptr && fWindow->CurrentFocus() == this; }

// Hierarchy.

BView* BView::Parent() const
{
    // The top view is an internal container. To callers, a view placed directly in the window has
    // no parent; code in here that needs the full chain uses fParent.
    if (fParent != nullptr && fWindow != nullptr && fParent == fWindow->_TopView())
        return nullptr;
    return fParent;
}

// Links the child first and then attaches it, so its hooks already see both parent and window. A
// refused child is left unchanged and remains the caller's.
void BView::AddChild(BView* child, BView* before)
{
    // Adding an ancestor would close a loop, and the walks along fParent would not end.
    // IsAncestorOf is false for the view itself, hence the separate test for child == this.
    if (child == nullptr || child == this || child->fParent != nullptr || child->IsAncestorOf(this)) {
        std::fprintf(stderr, "BView::AddChild: the view cannot be added here\n");
        return;
    }
    // The window is read once, so the unlock at the end goes to the window that was locked, and
    // only if the lock was obtained.
    BWindow* window = fWindow;
    bool locked = window != nullptr && window->Lock();
    // If before is null or not a child of this view, the search yields the end and the child is
    // appended. With children A and C, adding B before C gives A, B, C.
    auto it = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(it, child);
    child->fParent = this;
    if (window != nullptr) {
        // The whole subtree gets its window before the first hook runs. AttachedToWindow then runs
        // from parents to children and AllAttached from children to parents, so AllAttached finds
        // everything below it attached.
        child->_Attach(window);
        child->_CallAttached();
        child->_CallAllAttached();
        child->_InvalidateInParent(child->fFrame);
    }
    if (locked)
        window->Unlock();
}

// Does not delete the child: after a true result it belongs to the caller. False means the pointer
// was null or the view is not a direct child.
bool BView::RemoveChild(BView* child)
{
    if (child == nullptr || child->fParent != this)
        return false;
    BWindow* window = fWindow;
    bool locked = window != nullptr && window->Lock();
    if (window != nullptr) {
        // The area must be invalidated while the child still has its parent and window, since both
        // are needed to find it. The hooks also run before _Detach, so they can still use the
        // window.
        child->_InvalidateInParent(child->fFrame);
        child->_CallDetached();
        child->_CallAllDetached();
        window->_ViewRemoved(child);
        child->_Detach();
    }
    // The position is looked up only after the hooks, which may have added or removed siblings and
    // so moved it.
    fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
    child->fParent = nullptr;
    if (locked)
        window->Unlock();
    return true;
}

bool BView::RemoveSelf() { return fParent != nullptr && fParent->RemoveChild(this); }

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || size_t(index) >= fChildren.size())
        return nullptr;
    return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    auto& s = fParent->fChildren;
    auto it = std::find(s.begin(), s.end(), this);
    return (it == s.end() || it + 1 == s.end()) ? nullptr : *(it + 1);
}

BView* BView::PreviousSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    auto& s = fParent->fChildren;
    auto it = std::find(s.begin(), s.end(), this);
    return (it == s.end() || it == s.begin()) ? nullptr : *(it - 1);
}

// Searches depth first and starts with this view, so with duplicate names the first match in child
// order wins, and a match deep in an early child comes before a later sibling.
BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren)
        if (BView* found = child->FindView(name))
            return found;
    return nullptr;
}

// Strict: a view is not its own ancestor, and a null argument gives false.
bool BView::IsAncestorOf(const BView* view) const
{
    for (const BView* v = view ? view->fParent : nullptr; v != nullptr; v = v->fParent)
        if (v == this)
            return true;
    return false;
}

// Only sets pointers and registers handlers, parent before children. The hooks are left to
// _CallAttached and _CallAllAttached, once the subtree is complete.
void BView::_Attach(BWindow* window)
{
    fWindow = window;
    window->AddHandler(this);
    for (BView* child : fChildren)
        child->_Attach(window);
}

void BView::_CallAttached()
{
    AttachedToWindow();
    // Goes by index and reads the size again at each step, because a hook may change the list of
    // children and make iterators invalid. The other hook walks do the same.
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->_CallAttached();
}

void BView::_CallAllAttached()
{
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->_CallAllAttached();
    AllAttached();
}

void BView::_CallDetached()
{
    DetachedFromWindow();
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->_CallDetached();
}

void BView::_CallAllDetached()
{
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->_CallAllDetached();
    AllDetached();
}

// Undoes _Attach from the leaves upward. The handler is removed before fWindow is cleared, as the
// pointer is needed for the call.
void BView::_Detach()
{
    for (BView* child : fChildren)
        child->_Detach();
    if (fWindow != nullptr)
        fWindow->RemoveHandler(this);
    fWindow = nullptr;
}

// Geometry.

BRect BView::Bounds() const
{
    // The bounds start at the scroll origin, not at zero. A frame with width 99 and height 49,
    // scrolled to y = 20, has the bounds (0, 20, 99, 69).
    return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

// Takes a frame in the parent's coordinates rather than reading fFrame, so a frame the view has
// just left can be repainted too. It does not ask whether this view is hidden: Hide calls it after
// raising the level, when Invalidate would already return early.
void BView::_InvalidateInParent(BRect frame)
{
    if (fWindow == nullptr || fParent == nullptr)
        return;
    BRect r = fParent->ConvertToWindow(frame) & fParent->_VisibleWindowRect();
    if (r.IsValid())
        fWindow->_Invalidate(r);
}

// Expects the window to be locked by the caller if there is one. An unchanged frame returns early,
// with no repaint and no hooks.
void BView::_SetFrame(BRect frame)
{
    BRect old = fFrame;
    if (old == frame)
        return;
    fFrame = frame;
    // Child frames are relative to this view, so a plain move leaves them alone. On a resize the
    // children are placed first, and FrameResized then finds them in their new positions.
    if (frame.Width() != old.Width() || frame.Height() != old.Height())
        for (size_t i = 0; i < fChildren.size(); i++)
            fChildren[i]->_ParentResized(old, frame);
    _FrameChanged(old);
}

// Repaints both the area left behind and the one now covered. The frame hooks run only for an
// attached view with B_FRAME_EVENTS, and each only if its part changed.
void BView::_FrameChanged(BRect old)
{
    if (fWindow != nullptr) {
        _InvalidateInParent(old);
        _InvalidateInParent(fFrame);
    }
    bool moved = old.LeftTop() != fFrame.LeftTop();
    bool resized = old.Width() != fFrame.Width() || old.Height() != fFrame.Height();
    if ((fFlags & B_FRAME_EVENTS) != 0 && fWindow != nullptr) {
        if (moved)
            FrameMoved(fFrame.LeftTop());
        if (resized)
            FrameResized(fFrame.Width(), fFrame.Height());
    }
}

void BView::_ParentResized(BRect oldParent, BRect newParent)
{
    const float dw = newParent.Width() - oldParent.Width();
    const float dh = newParent.Height() - oldParent.Height();
    uint32 mode = fResizingMode;
    // The mode packs four bits per edge in the order top, left, bottom, right, so 0x1234 splits
    // into 1, 2, 3 and 4. Each code names the parent edge, or the centre, that this edge follows.
    uint32 top = (mode >> 12) & 0xf, left = (mode >> 8) & 0xf, bottom = (mode >> 4) & 0xf, right = mode & 0xf;
    // A centred edge moves by the change of the parent's whole-pixel middle, so that odd changes keep
    // frames on whole pixels and growing then shrinking back gives the same frame.
    const float dcx = floorf(newParent.Width() / 2) - floorf(oldParent.Width() / 2);
    // A parent growing from height 100 to 103 moves its middle from 50 to 51, so a centred edge
    // shifts by 1, and shrinking back shifts it by -1.
    const float dcy = floorf(newParent.Height() / 2) - floorf(oldParent.Height() / 2);
    // Codes other than right and centre give 0: the parent's left edge is the zero of the child's
    // coordinates, so following it means standing still.
    auto shiftH = [dw, dcx](uint32 code) { return code == _VIEW_RIGHT_ ? dw : code == _VIEW_CENTER_ ? dcx : 0.0f; };
    auto shiftV = [dh, dcy](uint32 code) { return code == _VIEW_BOTTOM_ ? dh : code == _VIEW_CENTER_ ? dcy : 0.0f; };
    BRect f = fFrame;
    float l = shiftH(left);
    // A right code of 0 makes the right edge move with the left one and keeps the width. If the
    // parent grows by 20 and only the left edge follows its right side, both edges shift by 20. If
    // left stays and right follows, the view widens by 20.
    float r = right != 0 ? shiftH(right) : l;
    float t = shiftV(top);
    float b = bottom != 0 ? shiftV(bottom) : t;
    f.left += l;
    f.right += r;
    f.top += t;
    f.bottom += b;
    // Going through _SetFrame carries the resize on to this view's own children.
    _SetFrame(f);
}

void BView::MoveBy(float dx, float dy) { MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy)); }

void BView::MoveTo(BPoint where)
{
    BWindow* window = fWindow;
    bool locked = window != nullptr && window->Lock();
    // OffsetTo changes the rectangle in place, so it works on a copy: _SetFrame must still find
    // the old frame in fFrame to compare and to repaint it.
    _SetFrame(BRect(fFrame).OffsetTo(where));
    if (locked)
        window->Unlock();
}

void BView::ResizeBy(float dw, float dh) { ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh); }

void BView::ResizeTo(float width, float height)
{
    BWindow* window = fWindow;
    bool locked = window != nullptr && window->Lock();
    // Width and height are edge differences, so a width of 99 covers 100 pixels.
    _SetFrame(BRect(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height));
    if (locked)
        window->Unlock();
}

// By default the preferred size is the current one, so ResizeToPreferred changes nothing unless a
// class overrides this. Either pointer may be null.
void BView::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = fFrame.Width();
    if (height)
        *height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
    // Both values start uninitialised, so an override of GetPreferredSize has to set each pointer
    // it is given.
    float w, h;
    GetPreferredSize(&w, &h);
    ResizeTo(w, h);
}

void BView::ScrollBy(float dx, float dy) { ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy)); }

// Moves only the origin; the frame stays, and the target is not limited to any range.
void BView::ScrollTo(BPoint where)
{
    if (where == fOrigin)
        return;
    BPoint old = fOrigin;
    // The origin is stored before the callbacks run, so a callback that scrolls to the same point
    // returns at the first test instead of recursing.
    fOrigin = where;
    Invalidate();
    if (where.x != old.x && fScrolled[B_HORIZONTAL])
        fScrolled[B_HORIZONTAL](where.x);
    if (where.y != old.y && fScrolled[B_VERTICAL])
        fScrolled[B_VERTICAL](where.y);
}

BScrollBar* BView::ScrollBar(orientation direction) const { return fScrollBars[direction == B_VERTICAL]; }

// Slot 1 is vertical and slot 0 horizontal. An empty function is allowed: ScrollTo tests it before
// the call.
void BView::_SetScrollBar(orientation direction, BScrollBar* bar, std::function<void(float)> scrolled)
{
    fScrollBars[direction == B_VERTICAL] = bar;
    fScrolled[direction == B_VERTICAL] = std::move(scrolled);
}

// Coordinates.

BPoint BView::ConvertToParent(BPoint p) const { return p - fOrigin + fFrame.LeftTop(); }
void BView::ConvertToParent(BPoint* p) const { *p = ConvertToParent(*p); }
BRect BView::ConvertToParent(BRect r) const { return r.OffsetByCopy(fFrame.LeftTop() - fOrigin); }
void BView::ConvertToParent(BRect* r) const { *r = ConvertToParent(*r); }
// Reverses ConvertToParent by adding the scroll origin and taking away the frame's corner. With
// the frame at (10, 10) and the origin at (0, 20), the parent's point (15, 15) is (5, 25) here.
BPoint BView::ConvertFromParent(BPoint p) const { return p + fOrigin - fFrame.LeftTop(); }
void BView::ConvertFromParent(BPoint* p) const { *p = ConvertFromParent(*p); }
BRect BView::ConvertFromParent(BRect r) const { return r.OffsetByCopy(fOrigin - fFrame.LeftTop()); }
void BView::ConvertFromParent(BRect* r) const { *r = ConvertFromParent(*r); }

// Sums frame corner minus scroll origin up to the root, top view included. A view at (10, 10) in a
// parent at (30, 0) that is scrolled to y = 20 gets (40, -10), if the views above add nothing.
// Points and rectangles are shifted by this one amount.
BPoint BView::_WindowOffset() const
{
    BPoint offset(0, 0);
    for (const BView* v = this; v != nullptr; v = v->fParent)
        offset += v->fFrame.LeftTop() - v->fOrigin;
    return offset;
}

BPoint BView::ConvertToWindow(BPoint p) const { return p + _WindowOffset(); }
BRect BView::ConvertToWindow(BRect r) const { return r.OffsetByCopy(_WindowOffset()); }
BPoint BView::ConvertFromWindow(BPoint p) const { return p - _WindowOffset(); }
BRect BView::ConvertFromWindow(BRect r) const { return r.OffsetByCopy(-_WindowOffset()); }

BPoint BView::ConvertToScreen(BPoint p) const
{
    BPoint w = ConvertToWindow(p);
    // Without a window the result is relative to the topmost ancestor.
    return fWindow ? fWindow->ConvertToScreen(w) : w;
}
void BView::ConvertToScreen(BPoint* p) const { *p = ConvertToScreen(*p); }
BRect BView::ConvertToScreen(BRect r) const
{
    BRect w = ConvertToWindow(r);
    return fWindow ? fWindow->ConvertToScreen(w) : w;
}
void BView::ConvertToScreen(BRect* r) const { *r = ConvertToScreen(*r); }
BPoint BView::ConvertFromScreen(BPoint p) const
{
    return ConvertFromWindow(fWindow ? fWindow->ConvertFromScreen(p) : p);
}
void BView::ConvertFromScreen(BPoint* p) const { *p = ConvertFromScreen(*p); }
BRect BView::ConvertFromScreen(BRect r) const { return ConvertFromWindow(fWindow ? fWindow->ConvertFromScreen(r) : r); }
void BView::ConvertFromScreen(BRect* r) const { *r = ConvertFromScreen(*r); }

// Cuts the bounds by those of every ancestor. The result is invalid when the view is scrolled or
// placed wholly outside one of them, so callers test IsValid before they invalidate. Overlapping
// siblings are not taken out.
BRect BView::_VisibleWindowRect() const
{
    BRect r = ConvertToWindow(Bounds());
    for (const BView* v = fParent; v != nullptr; v = v->fParent)
        r = r & v->ConvertToWindow(v->Bounds());
    return r;
}

// Modes and flags.

void BView::SetResizingMode(uint32 mode) { fResizingMode = mode; }

void BView::SetFlags(uint32 flags)
{
    // The exclusive or keeps only the bits that differ, so a repaint follows only when B_WILL_DRAW
    // is switched on or off.
    bool drawChanged = (flags ^ fFlags) & B_WILL_DRAW;
    fFlags = flags;
    if (drawChanged)
        Invalidate();
}

// Visibility.

void BView::Show()
{
    BWindow* window = fWindow;
    bool locked = window != nullptr && window->Lock();
    // Show and Hide are counted: two calls to Hide need two to Show, and only the step that
    // changes this view's own visibility repaints. The level may drop below zero, in which case
    // the next Hide merely brings it back to zero and the view stays visible.
    fShowLevel--;
    if (fShowLevel == 0)
        _InvalidateInParent(fFrame);
    if (locked)
        window->Unlock();
}

void BView::Hide()
{
    BWindow* window = fWindow;
    bool locked = window != nullptr && window->Lock();
    fShowLevel++;
    if (fShowLevel == 1)
        _InvalidateInParent(fFrame);
    if (locked)
        window->Unlock();
}

bool BView::IsHidden() const
{
    for (const BView* v = this; v != nullptr; v = v->fParent)
        if (v->fShowLevel > 0)
            return true;
    return false;
}

bool BView::IsHidden(const BView* lookingFrom) const
{
    // Stops before lookingFrom, so a hidden lookingFrom does not count, and a view asked about
    // itself is not hidden. If lookingFrom is not an ancestor, the walk goes to the root.
    for (const BView* v = this; v != nullptr && v != lookingFrom; v = v->fParent)
        if (v->fShowLevel > 0)
            return true;
    return false;
}

// State.

void BView::SetViewColor(rgb_color color)
{
    if (color == fViewColor)
        return;
    fViewColor = color;
    Invalidate();
}

void BView::SetHighColor(rgb_color color) { fState.high = color; }
void BView::SetLowColor(rgb_color color) { fState.low = color; }
void BView::SetDrawingMode(drawing_mode mode) { fState.mode = mode; }
void BView::SetBlendingMode(source_alpha, alpha_function) {}
// Negative sizes become 0. The drawing code uses at least 1, so size 0 still gives a one-pixel
// line.
void BView::SetPenSize(float size) { fState.penSize = std::max(0.0f, size); }

// Saves colours, mode, pen, font and clipping region together. The view colour and the scroll
// origin are not part of this state, and popping an empty stack changes nothing.
void BView::PushState() { fStateStack.push_back(fState); }

void BView::PopState()
{
    if (fStateStack.empty())
        return;
    fState = fStateStack.back();
    fStateStack.pop_back();
}

// Copies only the attributes named in the mask and leaves the others as they are. SetFontSize
// relies on this: it passes a temporary font of which only the size is taken.
void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font == nullptr)
        return;
    BFont& f = fState.font;
    if (mask == B_FONT_ALL) {
        f = *font;
        return;
    }
    if (mask & B_FONT_FAMILY_AND_STYLE)
        f.SetFamilyAndStyle(font->Family().c_str(), font->Style().c_str());
    if (mask & B_FONT_SIZE)
        f.SetSize(font->Size());
    if (mask & B_FONT_SHEAR)
        f.SetShear(font->Shear());
    if (mask & B_FONT_ROTATION)
        f.SetRotation(font->Rotation());
    if (mask & B_FONT_SPACING)
        f.SetSpacing(font->Spacing());
    if (mask & B_FONT_FACE)
        f.SetFace(font->Face());
    if (mask & B_FONT_FLAGS)
        f.SetFlags(font->Flags());
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fState.font;
}

void BView::SetFontSize(float size)
{
    BFont font;
    font.SetSize(size);
    SetFont(&font, B_FONT_SIZE);
}

float BView::StringWidth(const char* text) const { return fState.font.StringWidth(text); }
float BView::StringWidth(const char* text, int32 length) const { return fState.font.StringWidth(text, length); }
void BView::GetFontHeight(font_height* height) const { fState.font.GetHeight(height); }

// Replaces the earlier region rather than narrowing it. The separate flag tells no restriction
// (null) from an empty region, which lets nothing be painted.
void BView::ConstrainClippingRegion(BRegion* region)
{
    if (region == nullptr) {
        fState.clipped = false;
        fState.clip.MakeEmpty();
    } else {
        fState.clipped = true;
        fState.clip = *region;
    }
}

void BView::GetClippingRegion(BRegion* region) const
{
    if (region == nullptr)
        return;
    // The region is in view coordinates: the part inside all ancestors, narrowed by the view's own
    // clipping region if one is set.
    BRegion visible(ConvertFromWindow(_VisibleWindowRect()));
    if (fState.clipped)
        visible.IntersectWith(&fState.clip);
    *region = visible;
}

// Drawing.

cairo_t* BView::_Context()
{
    // A null result tells the drawing calls to do nothing, so drawing in a view without a window
    // has no effect.
    if (fWindow == nullptr)
        return nullptr;
    kit::WindowCore* core = fWindow->_Core();
    std::thread::id owner = core->drawThread.load();
    if (owner == std::thread::id())
        return nullptr; // the window does not run yet: nothing to draw into
    if (owner != std::this_thread::get_id()) {
#if KIT_OWNER_CHECK_ABORTS
        std::fprintf(stderr, "kit: view \"%s\" drawn from a thread other than its window's\n", Name());
        std::abort();
#else
        return nullptr;
#endif
    }
    // Within a pass, the view whose turn it is gets the current context back, and calls from its
    // Draw land there.
    if (core->drawingView == this && core->cr)
        return core->cr.Get();
    if (core->inPass)
        return nullptr; // another view is being drawn: stay out of its clip
    // Outside a pass the view may draw on its own, and the window first prepares the context for
    // it. _FillPixels also depends on this step, so _Context has to be called before it.
    fWindow->_BeginDirectDraw(this);
    return core->cr.Get();
}

// Reduces a pattern to one colour: low if all its bytes are zero, otherwise high. A mixed pattern
// is therefore painted solid in the high colour.
rgb_color BView::_PatternColor(const pattern& p) const
{
    bool low = true;
    for (uint8 b : p.data)
        if (b != 0)
            low = false;
    return low ? fState.low : fState.high;
}

void BView::_ApplyState(cairo_t* cr, rgb_color c)
{
    switch (fState.mode) {
    case B_OP_ALPHA:
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
        break;
    case B_OP_INVERT:
        // The difference from white is one minus what is there, so a channel of 0.2 becomes 0.8
        // and inverting twice restores the picture. The pattern's colour plays no part.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        break;
    case B_OP_ERASE:
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, fState.low.red / 255.0, fState.low.green / 255.0, fState.low.blue / 255.0);
        break;
    default:
        // The colour's alpha does not matter outside B_OP_ALPHA.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
        break;
    }
    cairo_set_line_width(cr, std::max(1.0f, fState.penSize));
    // Square caps extend a line by half its width. A one-pixel line between the centres 10.5 and
    // 12.5 thus covers 10 to 13, both end pixels included.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

// cairo_clip can only narrow the clip, so callers save the context first; otherwise the region
// would stay in force for later drawing. An empty region leaves an empty path and clips everything
// away.
void BView::_ApplyClip(cairo_t* cr)
{
    if (!fState.clipped)
        return;
    cairo_new_path(cr);
    for (const BRect& r : fState.clip.Rects())
        PixelRectPath(cr, r);
    cairo_clip(cr);
}

// Call this inside a PainterStateSaver. The clip comes first because it uses the current path, and
// the path is then emptied so that no leftover points join the caller's shape.
void BView::_BeginOp(cairo_t* cr, const pattern& p)
{
    _ApplyClip(cr);
    _ApplyState(cr, _PatternColor(p));
    cairo_new_path(cr);
}

// Paints the pixels of r (view coordinates, rounded to whole pixels as RectPath does) in an
// opaque colour straight into the window's surface, within the view's clipping region. Returns
// false, having drawn nothing, when the result would not simply be that colour (inverting,
// blending) or the view does not sit on whole pixels: then cairo draws it.
bool BView::_FillPixels(BRect r, rgb_color color)
{
    switch (fState.mode) {
    case B_OP_INVERT: return false;
    // At full alpha, blending gives the plain colour, so the direct way is still right.
    case B_OP_ALPHA:
        if (color.alpha != 255)
            return false;
        break;
    case B_OP_ERASE: color = fState.low; break;
    default: break;
    }
    const BPoint offset = _WindowOffset();
    // An ancestor at a fractional position would put edges between pixels, which this direct way
    // cannot show.
    if (offset.x != std::floor(offset.x) || offset.y != std::floor(offset.y))
        return false;
    const double l = Px(r.left), t = Px(r.top), rr = Px(r.right), b = Px(r.bottom);
    // An inverted rectangle has no pixels. True means the job is done, so the caller does not try
    // again with cairo.
    if (rr < l || b < t)
        return true;
    const BRect pixels = BRect(float(l), float(t), float(rr), float(b)).OffsetByCopy(offset);
    kit::WindowCore* core = fWindow->_Core();
    if (!fState.clipped) {
        kit::FillPixels(core, pixels, color);
        return true;
    }
    // The region's rectangles are rounded like the shape and moved to window coordinates before
    // the two are intersected.
    for (const BRect& c : fState.clip.Rects()) {
        const double cl = Px(c.left), ct = Px(c.top), cr = Px(c.right), cb = Px(c.bottom);
        if (cr >= cl && cb >= ct)
            kit::FillPixels(core, pixels & BRect(float(cl), float(ct), float(cr), float(cb)).OffsetByCopy(offset),
                            color);
    }
    return true;
}

void BView::FillRect(BRect r, const pattern& p)
{
    // The first _Context call checks the thread and prepares the window before _FillPixels writes
    // to the surface. A false from _FillPixels means nothing was painted, so cairo can draw the
    // whole shape.
    if (_Context() == nullptr || _FillPixels(r, _PatternColor(p)))
        return;
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    PixelRectPath(cr, r);
    cairo_fill(cr);
}

void BView::StrokeRect(BRect r, const pattern& p)
{
    double l = Px(r.left), t = Px(r.top), rr = Px(r.right), b = Px(r.bottom);
    if (rr < l || b < t)
        return;
    double pen = std::max(1.0, double(fState.penSize));
    // Four bands of pen width along the inside of the rect, or the whole rect when they would meet.
    const bool solid = (rr - l + 1) <= 2 * pen || (b - t + 1) <= 2 * pen;
    if (pen == std::floor(pen) && _Context() != nullptr) {
        // Edges are inclusive, so a band of pen 3 ends 2 pixels after it starts.
        const float w = float(pen) - 1;
        const rgb_color color = _PatternColor(p);
        const BRect whole{float(l), float(t), float(rr), float(b)};
        if (solid) {
            if (_FillPixels(whole, color))
                return;
        } else if (_FillPixels(BRect(whole.left, whole.top, whole.right, whole.top + w), color)) {
            // If the first band was accepted the others are too, since a refusal depends only on
            // mode, colour and position. The side bands leave out the corners: for edges 0 to 9
            // and pen 2, the top takes rows 0-1, the bottom 8-9 and the sides rows 2-7.
            _FillPixels(BRect(whole.left, whole.bottom - w, whole.right, whole.bottom), color);
            _FillPixels(BRect(whole.left, whole.top + w + 1, whole.left + w, whole.bottom - w - 1), color);
            _FillPixels(BRect(whole.right - w, whole.top + w + 1, whole.right, whole.bottom - w - 1), color);
            return;
        }
    }
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    if (solid) {
        kit::DeviceRectangle(cr, l, t, rr - l + 1, b - t + 1);
        cairo_fill(cr);
        return;
    }
    kit::DeviceRectangle(cr, l, t, rr - l + 1, b - t + 1);
    kit::DeviceRectangle(cr, l + pen, t + pen, rr - l + 1 - 2 * pen, b - t + 1 - 2 * pen);
    // With the even-odd rule the inner rectangle becomes a hole, so one fill paints the frame and
    // touches each pixel once, which matters when inverting or blending.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

void BView::FillRoundRect(BRect r, float xr, float yr, const pattern& p)
{
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    double l = Px(r.left), t = Px(r.top);
    RoundRectPath(cr, l, t, Px(r.right) - l + 1, Px(r.bottom) - t + 1, xr, yr);
    cairo_fill(cr);
}

void BView::StrokeRoundRect(BRect r, float xr, float yr, const pattern& p)
{
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    double pen = std::max(1.0, double(fState.penSize));
    // A stroke lies half on each side of its path, so the path is moved in by half the pen. Edges
    // 0 to 9 with pen 2 give a path from 1 to 9, and the stroke covers exactly 0 to 10.
    double l = Px(r.left) + pen / 2, t = Px(r.top) + pen / 2;
    RoundRectPath(cr, l, t, Px(r.right) + 1 - pen / 2 - l, Px(r.bottom) + 1 - pen / 2 - t, xr, yr);
    cairo_set_line_width(cr, pen);
    cairo_stroke(cr);
}

void BView::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
    // The pen moves even if nothing can be drawn, so a following StrokeLine(end) continues from
    // the right point.
    fState.pen = end;
    double x0 = Px(start.x), y0 = Px(start.y), x1 = Px(end.x), y1 = Px(end.y);
    double pen = std::max(1.0, double(fState.penSize));
    if ((y0 == y1 || x0 == x1) && pen == std::floor(pen)) {
        // Axis-aligned on whole pixels: the band of pixels from start to end.
        if (_Context() == nullptr || _FillPixels(kit::LineBand(x0, y0, x1, y1, pen), _PatternColor(p)))
            return;
    }
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    if (y0 == y1 || x0 == x1) {
        // Axis-aligned: exactly the pixels from start to end, pen-wide.
        const double half = std::floor(pen / 2);
        // The start and end may come in either order. Across the line, pen 3 at y = 10 covers rows
        // 9 to 11, and pen 2 covers rows 9 and 10.
        const double l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
        if (y0 == y1)
            kit::DeviceRectangle(cr, l, t - half, r - l + 1, pen);
        else
            kit::DeviceRectangle(cr, l - half, t, pen, b - t + 1);
        cairo_fill(cr);
        return;
    }
    // Half a pixel is added to run through pixel centres; on the pixel edges a thin line would be
    // smeared over two rows.
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke(cr);
}

void BView::StrokeLine(BPoint end, const pattern& p) { StrokeLine(fState.pen, end, p); }

void BView::FillEllipse(BRect r, const pattern& p)
{
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    // The added 1 turns inclusive edges into an extent: edges 0 to 9 become 0 to 10, with centre 5
    // and radius 5.
    double l = Px(r.left), t = Px(r.top), rr = Px(r.right) + 1, b = Px(r.bottom) + 1;
    EllipsePath(cr, (l + rr) / 2, (t + b) / 2, (rr - l) / 2, (b - t) / 2);
    cairo_fill(cr);
}

void BView::FillEllipse(BPoint c, float xr, float yr, const pattern& p)
{
    // The rectangle includes the centre pixel, so centre 10 and radius 5 cover pixels 5 to 15,
    // which is 11 across.
    FillEllipse(BRect(c.x - xr, c.y - yr, c.x + xr, c.y + yr), p);
}

void BView::StrokeEllipse(BRect r, const pattern& p)
{
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    double pen = std::max(1.0, double(fState.penSize));
    double l = Px(r.left), t = Px(r.top), rr = Px(r.right) + 1, b = Px(r.bottom) + 1;
    // The radii shrink by half the pen to keep the ring inside the rectangle. If the pen is too
    // wide for that, EllipsePath adds nothing and nothing is drawn.
    EllipsePath(cr, (l + rr) / 2, (t + b) / 2, (rr - l - pen) / 2, (b - t - pen) / 2);
    cairo_set_line_width(cr, pen);
    cairo_stroke(cr);
}

void BView::StrokeEllipse(BPoint c, float xr, float yr, const pattern& p)
{
    StrokeEllipse(BRect(c.x - xr, c.y - yr, c.x + xr, c.y + yr), p);
}

void BView::FillArc(BRect r, float startAngle, float arcAngle, const pattern& p)
{
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    double l = Px(r.left), t = Px(r.top), rr = Px(r.right) + 1, b = Px(r.bottom) + 1;
    double cx = (l + rr) / 2, cy = (t + b) / 2;
    {
        // The scale applies only while the path is built and is undone before the fill.
        kit::PainterStateSaver unit(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, (rr - l) / 2, (b - t) / 2);
        // Angles in degrees, counter-clockwise from three o'clock; cairo turns the other way.
        double a0 = -startAngle * M_PI / 180, a1 = -(startAngle + arcAngle) * M_PI / 180;
        // Starting at the centre makes the shape a wedge. For start 0 and arc 90, a0 is 0 and a1
        // is -90 degrees in radians, and the negative arc runs from three o'clock up to twelve.
        cairo_move_to(cr, 0, 0);
        if (arcAngle >= 0)
            cairo_arc_negative(cr, 0, 0, 1, a0, a1);
        else
            cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

void BView::StrokeArc(BRect r, float startAngle, float arcAngle, const pattern& p)
{
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    double pen = std::max(1.0, double(fState.penSize));
    double l = Px(r.left), t = Px(r.top), rr = Px(r.right) + 1, b = Px(r.bottom) + 1;
    double rx = (rr - l - pen) / 2, ry = (b - t - pen) / 2;
    // A rectangle too small for the pen draws nothing. The test also keeps a zero scale from
    // cairo, which would put the context into an error state.
    if (rx <= 0 || ry <= 0)
        return;
    {
        kit::PainterStateSaver unit(cr);
        cairo_translate(cr, (l + rr) / 2, (t + b) / 2);
        cairo_scale(cr, rx, ry);
        double a0 = -startAngle * M_PI / 180, a1 = -(startAngle + arcAngle) * M_PI / 180;
        if (arcAngle >= 0)
            cairo_arc_negative(cr, 0, 0, 1, a0, a1);
        else
            cairo_arc(cr, 0, 0, 1, a0, a1);
    }
    cairo_set_line_width(cr, pen);
    // Butt caps end the arc at the given angles; the square caps set by _ApplyState would run on
    // by half the pen.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
    BPoint pts[3] = {p1, p2, p3};
    FillPolygon(pts, 3, p);
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
    BPoint pts[3] = {p1, p2, p3};
    StrokePolygon(pts, 3, true, p);
}

void BView::FillPolygon(const BPoint* points, int32 count, const pattern& p)
{
    if (points == nullptr || count < 2)
        return;
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    // The first point starts the path and the others extend it. Points are placed on pixel centres
    // so that the outline covers the pixels they name.
    for (int32 i = 0; i < count; i++)
        (i == 0 ? cairo_move_to : cairo_line_to)(cr, Px(points[i].x) + 0.5, Px(points[i].y) + 0.5);
    cairo_close_path(cr);
    // The outline belongs to the shape: fill, then cover the edge pixels too.
    cairo_fill_preserve(cr);
    // The edge is one pixel wide whatever the pen size, so a filled polygon does not grow with the
    // pen.
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p)
{
    if (points == nullptr || count < 2)
        return;
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    kit::PainterStateSaver saved(cr);
    _BeginOp(cr, p);
    for (int32 i = 0; i < count; i++)
        (i == 0 ? cairo_move_to : cairo_line_to)(cr, Px(points[i].x) + 0.5, Px(points[i].y) + 0.5);
    if (closed)
        cairo_close_path(cr);
    cairo_stroke(cr);
}

// Lines left from an unfinished array are dropped. The count only reserves room: AddLine may
// exceed it, and a negative count is taken as 0.
void BView::BeginLineArray(int32 count)
{
    fLineArray.clear();
    fLineArray.reserve(size_t(std::max<int32>(0, count)));
}

void BView::AddLine(BPoint start, BPoint end, rgb_color color) { fLineArray.push_back({start, end, color}); }

void BView::EndLineArray()
{
    std::vector<LineArrayEntry> lines;
    // The stored list is emptied before drawing starts, leaving the array ready for the next use.
    lines.swap(fLineArray);
    rgb_color high = fState.high;
    float pen = fState.penSize;
    BPoint penAt = fState.pen;
    // Lines are drawn one pixel wide, each in its own colour set as the high colour. StrokeLine
    // also moves the pen, so colour, size and position are put back afterwards.
    fState.penSize = 1;
    for (const LineArrayEntry& line : lines) {
        fState.high = line.color;
        StrokeLine(line.start, line.end);
    }
    fState.high = high;
    fState.penSize = pen;
    fState.pen = penAt;
}

void BView::DrawString(const char* text, BPoint where)
{
    // The length is limited to what int32 can hold, and a null text becomes length 0, which draws
    // nothing.
    DrawString(text, text ? int32(std::min<size_t>(std::strlen(text), INT32_MAX)) : 0, where);
}

void BView::DrawString(const char* text) { DrawString(text, fState.pen); }

void BView::DrawString(const char* text, int32 length) { DrawString(text, length, fState.pen); }

// The point given is the left end of the baseline. When the text is drawn the pen moves to its
// right end, so the overloads without a position continue there; the early returns leave the pen
// alone.
void BView::DrawString(const char* text, int32 length, BPoint where)
{
    if (text == nullptr || length <= 0)
        return;
    cairo_t* cr = _Context();
    if (cr == nullptr)
        return;
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    font_height fh;
    fState.font.GetHeight(&fh);
    // Text wholly outside the clip is neither laid out nor drawn.
    if (where.y - fh.ascent > y2 || where.y + fh.descent < y1 || where.x > x2)
        return;
    // Lay out only what can be visible: no glyph is narrower than half a pixel.
    double visibleWidth = x2 - where.x;
    // At two characters per visible pixel plus some spare, 100 visible pixels allow 264
    // characters, however long the text is.
    size_t maxChars = size_t(std::max(0.0, visibleWidth)) * 2 + 64;
    size_t bytes = kit::text::BoundedLength(text, size_t(length));
    // Held to the end of the method, because the layout belongs to the text engine and is still
    // used by the last call.
    kit::text::PangoGuard guard(kit::text::PangoLock());
    const kit::text::LayoutInfo* layout;
    // A UTF-8 character takes at least one byte, so a byte count within the limit also proves the
    // character count is.
    if (bytes <= maxChars && kit::text::IsValidUtf8(text, bytes)) {
        layout = &kit::text::Layout(fState.font, text, bytes); // the common case: no copy
    } else {
        // A UTF-8 character takes at most four bytes, so this many bytes hold maxChars characters
        // (1072 bytes for 264). The text is cut first, so a huge string is not processed in full,
        // and then clipped to the exact count.
        std::string valid = kit::text::Sanitize(text, std::min(bytes, maxChars * 4 + 16));
        valid = kit::text::Clip(valid, maxChars);
        layout = &kit::text::Layout(fState.font, valid);
    }
    const kit::text::LayoutInfo& info = *layout;
    // Pango draws from the top of the layout, so the baseline height is taken off.
    const double left = where.x, top = where.y - info.baseline;
    fState.pen = BPoint(where.x + info.width, where.y);
    // Most texts (every cell of a list) lie wholly inside the view's clipping region: then the
    // region cannot change a pixel, and the text is drawn without it and without saving the
    // context, which also keeps cairo's font from being looked up again for each text.
    BRect ink(float(std::floor(left) + info.inkLeft), float(std::floor(top) + info.inkTop),
              float(std::ceil(left) + info.inkRight), float(std::ceil(top) + info.inkBottom));
    // The ink box is rounded outwards, so a doubtful case counts as not inside. One rectangle has
    // to hold all of it: text that spans two adjoining rectangles takes the clipped way, which
    // gives the same pixels.
    const std::vector<BRect>& clip = fState.clip.Rects();
    const bool inside = !fState.clipped ||
                        std::any_of(clip.begin(), clip.end(), [&](const BRect& r) { return r.Contains(ink); });
    // Lives until the method returns, so the clip still holds while the text is drawn and is
    // removed afterwards.
    std::optional<kit::PainterStateSaver> scope;
    if (!inside) {
        scope.emplace(cr);
        _ApplyClip(cr);
    }
    // Without the saver these settings stay in the context. That does no harm to later operations,
    // as each sets its own operator and source.
    _ApplyState(cr, fState.high);
    cairo_move_to(cr, left, top);
    pango_cairo_show_layout(cr, info.layout);
}

void BView::Invalidate(BRect rect)
{
    // A view hidden by itself or by an ancestor has nothing on screen to repaint; Show invalidates
    // its area when it returns.
    if (fWindow == nullptr || IsHidden())
        return;
    BRect r = ConvertToWindow(rect) & _VisibleWindowRect();
    if (r.IsValid())
        fWindow->_Invalidate(r);
}

void BView::Invalidate() { Invalidate(Bounds()); }

// Mouse.

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
    BPoint where(0, 0);
    uint32 b = 0;
    // Without a window, no buttons are reported and the position comes from the point (0, 0).
    // Either output pointer may be null.
    if (fWindow != nullptr)
        fWindow->_GetMouse(&where, &b, checkMessageQueue);
    if (location != nullptr)
        *location = ConvertFromWindow(where);
    if (buttons != nullptr)
        *buttons = b;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32)
{
    if (fWindow == nullptr)
        return B_ERROR;
    // Only B_POINTER_EVENTS has an effect here; for other bits the call still returns B_OK.
    if (mask & B_POINTER_EVENTS)
        fWindow->_SetTracking(this);
    return B_OK;
}

// Tooltips.

void BView::SetToolTip(const char* text) { fToolTip = text != nullptr ? text : ""; }

bool BView::GetToolTipAt(BPoint /*where*/, std::string* text)
{
    // An empty text stands for no tooltip, so SetToolTip with null or "" turns it off. The
    // position is ignored, as one text serves the whole view, and the output is left untouched
    // when the result is false.
    if (fToolTip.empty())
        return false;
    *text = fToolTip;
    return true;
}

void BView::HideToolTip()
{
    if (fWindow != nullptr)
        fWindow->_HideToolTip(this);
}
