// Kit-internal painting helpers shared by the window and its views: the pixel rule, RAII for a
// cairo context and its saved states, clips and paths on whole pixels.
//
// The pixel rule: kit coordinates name pixels, and a coordinate is rounded to the pixel it falls in
// (PixelEdge). A rect covers its edge pixels, so a one-pixel line from x to x is the pixel column x,
// and cairo's path for it runs from x to x + 1.
//
// At a display scale above 1 the surface carries cairo's device scale, so a kit pixel is scale x
// scale device pixels and a one-pixel line is scale device pixels wide. At fractional scales the
// edges of pixel rects are rounded to the nearest device pixel (as the backing store's direct fills
// round them), so that lines and fills stay sharp and rects that touch still touch.
#pragma once

#include <Rect.h>

#include <cmath>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kit {

inline double PixelEdge(float v) { return std::floor(double(v) + 0.5); }

// r with each edge rounded to its pixel.
BRect PixelRect(BRect r);

// The pixels an axis-aligned line pen pixels wide covers from (x0, y0) to (x1, y1), whole-pixel
// coordinates: the pen is centred on the line, an even pen leaning up or left.
BRect LineBand(double x0, double y0, double x1, double y1, double pen);

// cairo_rectangle with its corners on whole device pixels (the same as cairo_rectangle at scale 1).
void DeviceRectangle(cairo_t* cr, double x, double y, double width, double height);

// Adds the path of r's pixels (rounded by the pixel rule) to cr; nothing when r is empty.
void PixelRectPath(cairo_t* cr, BRect r);

// Clips cr to r's pixels; an empty r clips everything away.
void ClipToPixels(cairo_t* cr, BRect r);

// Owns a cairo context: destroyed with this, or on Reset.
class CairoContext {
public:
    CairoContext() = default;
    explicit CairoContext(cairo_surface_t* target);
    ~CairoContext() { Reset(); }
    CairoContext(const CairoContext&) = delete;
    CairoContext& operator=(const CairoContext&) = delete;

    void Reset();
    cairo_t* Get() const { return fContext; }
    explicit operator bool() const { return fContext != nullptr; }
    CairoContext& operator=(CairoContext&& other) noexcept;

private:
    cairo_t* fContext = nullptr;
};

// Saves a context's state (clip, transformation, source, operator, line settings) and restores it
// when it goes out of scope. Guards nest; each restores exactly what it saved.
class PainterStateSaver {
public:
    explicit PainterStateSaver(cairo_t* cr);
    ~PainterStateSaver();
    PainterStateSaver(const PainterStateSaver&) = delete;
    PainterStateSaver& operator=(const PainterStateSaver&) = delete;

private:
    cairo_t* fContext;
};

} // namespace kit
