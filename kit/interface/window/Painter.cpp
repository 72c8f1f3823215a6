#include "window/Painter.h"

#include <cairo.h>

#include <algorithm>

namespace kit {

BRect PixelRect(BRect r)
{
    return BRect(float(PixelEdge(r.left)), float(PixelEdge(r.top)), float(PixelEdge(r.right)),
                 float(PixelEdge(r.bottom)));
}

BRect LineBand(double x0, double y0, double x1, double y1, double pen)
{
    const double half = std::floor(pen / 2);
    const double l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
    if (y0 == y1)
        return BRect(float(l), float(t - half), float(r), float(t - half + pen - 1));
    return BRect(float(l - half), float(t), float(l - half + pen - 1), float(b));
}

void PixelRectPath(cairo_t* cr, BRect r)
{
    const double l = PixelEdge(r.left), t = PixelEdge(r.top), rr = PixelEdge(r.right), b = PixelEdge(r.bottom);
    if (rr < l || b < t)
        return;
    cairo_rectangle(cr, l, t, rr - l + 1, b - t + 1);
}

void ClipToPixels(cairo_t* cr, BRect r)
{
    cairo_new_path(cr);
    if (r.IsValid())
        PixelRectPath(cr, r);
    else
        cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
}

CairoContext::CairoContext(cairo_surface_t* target) : fContext(cairo_create(target)) {}

void CairoContext::Reset()
{
    if (fContext != nullptr)
        cairo_destroy(fContext);
    fContext = nullptr;
}

CairoContext& CairoContext::operator=(CairoContext&& other) noexcept
{
    if (this != &other) {
        Reset();
        fContext = other.fContext;
        other.fContext = nullptr;
    }
    return *this;
}

PainterStateSaver::PainterStateSaver(cairo_t* cr) : fContext(cr) { cairo_save(cr); }

PainterStateSaver::~PainterStateSaver() { cairo_restore(fContext); }

} // namespace kit
