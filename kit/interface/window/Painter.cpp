/*
 * Turns rects and lines into pixel-aligned shapes for cairo and manages the lifetime of contexts
 * and saved states. ClipToPixels builds its path with PixelRectPath, which turns inclusive edges
 * into a size and lets DeviceRectangle round the corners on scaled surfaces.
 */
#include "window/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace kit {

BRect PixelRect(BRect r)
{
    return BRect(float(PixelEdge(r.left)), float(PixelEdge(r.top)), float(PixelEdge(r.right)),
                 float(PixelEdge(r.bottom)));
}

BRect LineBand(double x0, double y0, double x1, double y1, double pen)
{
    // A pen of 3 at y 10 covers rows 9 to 11; a pen of 2 covers 9 and 10, the extra row going
    // before the line. Unequal y values are taken as a vertical line.
    const double half = std::floor(pen / 2);
    const double l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
    if (y0 == y1)
        return BRect(float(l), float(t - half), float(r), float(t - half + pen - 1));
    return BRect(float(l - half), float(t), float(l - half + pen - 1), float(b));
}

void DeviceRectangle(cairo_t* cr, double x, double y, double width, double height)
{
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &sx, &sy);
    if (sx == 1 && sy == 1) {
        cairo_rectangle(cr, x, y, width, height);
        return;
    }
    double x0 = x, y0 = y, x1 = x + width, y1 = y + height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // Corners are rounded rather than the size, so two rects with a common edge still share it.
    x0 = std::floor(x0 + 0.5);
    y0 = std::floor(y0 + 0.5);
    x1 = std::floor(x1 + 0.5);
    y1 = std::floor(y1 + 0.5);
    cairo_device_to_user(cr, &x0, &y0);
    cairo_device_to_user(cr, &x1, &y1);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
}

void PixelRectPath(cairo_t* cr, BRect r)
{
    const double l = PixelEdge(r.left), t = PixelEdge(r.top), rr = PixelEdge(r.right), b = PixelEdge(r.bottom);
    if (rr < l || b < t)
        return;
    DeviceRectangle(cr, l, t, rr - l + 1, b - t + 1);
}

void ClipToPixels(cairo_t* cr, BRect r)
{
    // A path left from earlier drawing would otherwise become part of the clip.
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
        // The old context is destroyed before the new one is taken, and the source is emptied, so
        // one object owns each context.
        Reset();
        fContext = other.fContext;
        other.fContext = nullptr;
    }
    return *this;
}

// Clips can only shrink, so the restore at the end of the scope is what widens them again. The
// context must outlive this object.
PainterStateSaver::PainterStateSaver(cairo_t* cr) : fContext(cr) { cairo_save(cr); }

PainterStateSaver::~PainterStateSaver() { cairo_restore(fContext); }

} // namespace kit
