// BWindow, painting: what is invalid, the backing store, the drawing pass over the views and the
// frame handed to the display.
#include <View.h>
#include <Window.h>

#include "WindowCore.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
// Dirty areas beyond this many rects are merged into their bounding rect.
constexpr int32 kMaxDirtyRects = 8;
} // namespace

void BWindow::_Invalidate(BRect r)
{
    kit::WindowCore* core = fWindowCore.get();
    r = r & Bounds();
    if (!r.IsValid())
        return;
    bool wake;
    {
        std::lock_guard<std::mutex> l(core->dirtyLock);
        core->dirty.Include(kit::PixelRect(r));
        if (core->dirty.CountRects() > kMaxDirtyRects)
            core->dirty.Set(core->dirty.Frame());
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
    if (fWindowCore->drawThread.load() != std::this_thread::get_id())
        return;
    _EndDirectDraw();
    _DrawPending();
    // Handed over at once: a caller that is about to block wants the frame seen meanwhile.
    _PresentFrame();
}

void BWindow::_EnsureSurface()
{
    kit::WindowCore* core = fWindowCore.get();
    int32 w = std::max(1, int32(std::floor(fFrame.Width() + 0.5f)) + 1);
    int32 h = std::max(1, int32(std::floor(fFrame.Height() + 0.5f)) + 1);
    const double scale = core->display != nullptr ? core->display->Scale() : 1;
    if (!core->store.Resize(w, h, scale))
        return;
    std::lock_guard<std::mutex> l(core->dirtyLock);
    core->dirty.Include(core->store.Bounds());
}

void BWindow::_BeginDirectDraw(BView* view)
{
    kit::WindowCore* core = fWindowCore.get();
    _EnsureSurface();
    if (!core->cr) {
        BRegion lost = core->store.RefreshStale(BRegion(), core->display, core->displayId);
        for (const BRect& r : lost.Rects())
            _Invalidate(r);
        core->cr = kit::CairoContext(core->store.Surface());
        core->direct = true;
    }
    // The previous view's state goes before this view's is set up.
    core->directState.reset();
    core->directState.emplace(core->cr.Get());
    BRect visible = view->_VisibleWindowRect() & Bounds();
    if (view->IsHidden())
        visible = BRect();
    core->drawClip = visible.IsValid() ? kit::PixelRect(visible) : BRect();
    kit::ClipToPixels(core->cr.Get(), visible);
    if (visible.IsValid())
        core->presentRect = core->presentRect | kit::PixelRect(visible);
    BPoint offset = view->_WindowOffset();
    cairo_translate(core->cr.Get(), offset.x, offset.y);
    core->drawingView = view;
}

void BWindow::_EndDirectDraw() { fWindowCore->EndDirect(); }

// The part of area (window coordinates) that view's shown children which erase their own
// frames leave open: what view must fill with its colour itself.
void BWindow::_Uncovered(BView* view, BRect area, BRegion* uncovered)
{
    uncovered->Set(kit::PixelRect(area));
    for (int32 i = 0; i < view->CountChildren() && !uncovered->IsEmpty(); i++) {
        BView* child = view->ChildAt(i);
        if (child->fShowLevel <= 0 && child->ViewColor() != B_TRANSPARENT_COLOR)
            uncovered->Exclude(kit::PixelRect(child->ConvertToWindow(child->Bounds())));
    }
}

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
    cairo_t* cr = core->cr.Get();
    bool willDraw = (view->Flags() & B_WILL_DRAW) != 0;
    bool erase = view->ViewColor() != B_TRANSPARENT_COLOR;
    // Clipped to area and translated to the view's coordinates, the view draws with hook.
    auto drawClipped = [&](void (BView::*hook)(BRect)) {
        kit::PainterStateSaver saved(cr);
        kit::ClipToPixels(cr, area);
        core->drawClip = kit::PixelRect(area);
        BPoint offset = view->_WindowOffset();
        cairo_translate(cr, offset.x, offset.y);
        core->drawingView = view;
        (view->*hook)(view->ConvertFromWindow(area));
        core->drawingView = nullptr;
    };
    if (erase) {
        // The background goes straight into the pixels; only what the children leave open.
        core->drawClip = kit::PixelRect(area);
        BRegion uncovered;
        _Uncovered(view, area, &uncovered);
        for (const BRect& r : uncovered.Rects())
            kit::FillPixels(core, r, view->ViewColor());
    }
    if (willDraw)
        drawClipped(&BView::Draw);
    for (int32 i = 0; i < view->CountChildren(); i++)
        _DrawView(view->ChildAt(i), dirty, visible);
    if (willDraw && (view->Flags() & B_DRAW_ON_CHILDREN) != 0)
        drawClipped(&BView::DrawAfterChildren);
}

void BWindow::_DrawPending()
{
    kit::WindowCore* core = fWindowCore.get();
    if (fUpdatesDisabled > 0)
        return;
    _EnsureSurface();
    BRegion dirty;
    {
        std::lock_guard<std::mutex> l(core->dirtyLock);
        dirty = core->dirty;
        core->dirty.MakeEmpty();
    }
    if (dirty.IsEmpty())
        return;
    BRegion lost = core->store.RefreshStale(dirty, core->display, core->displayId);
    for (const BRect& r : lost.Rects())
        dirty.Include(r);
    core->cr = kit::CairoContext(core->store.Surface());
    core->inPass = true;
    for (const BRect& r : dirty.Rects()) {
        // White where no view erases.
        core->drawClip = kit::PixelRect(r);
        BRegion uncovered;
        _Uncovered(fTopView, r, &uncovered);
        for (const BRect& white : uncovered.Rects())
            kit::FillPixels(core, white, B_WHITE_COLOR);
        {
            kit::PainterStateSaver saved(core->cr.Get());
            kit::ClipToPixels(core->cr.Get(), r);
            _DrawView(fTopView, r, Bounds());
        }
        core->presentRect = core->presentRect | r;
    }
    core->inPass = false;
    core->cr.Reset();
}

void BWindow::_PresentFrame()
{
    kit::WindowCore* core = fWindowCore.get();
    if (core->presentRect.IsValid() && core->store.Surface() != nullptr && core->display != nullptr) {
        core->store.Flush();
        if (core->display->PresentFrame(core->displayId, core->store.Pixels(), core->store.DeviceWidth(),
                                        core->store.DeviceHeight(), core->store.DeviceRect(core->presentRect))) {
            // The previous frame came back: it lacks what was just handed over.
            core->store.Swapped(core->presentRect);
        }
    }
    core->presentRect = BRect();
}
