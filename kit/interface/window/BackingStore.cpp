/*
 * Holds a window's pixels in a 32-bit buffer, with a cairo surface laid over it, and keeps the
 * buffer usable across swaps. Resize allocates it in device pixels and Fill writes to it directly.
 * Swapped notes the presented area as stale; RefreshStale then takes what was not redrawn from the
 * display's frame, or returns the area the caller has to draw again.
 */
#include "window/BackingStore.h"

#include "DisplayScale.h"
#include "DisplayServer.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>

namespace kit {

bool BackingStore::Resize(int32 width, int32 height, double scale)
{
    // False means the old pixels are still there; true means they were zeroed. After Release there
    // is no surface, so even the same size is built anew.
    if (fSurface != nullptr && fWidth == width && fHeight == height && fScale == scale)
        return false;
    fWidth = width;
    fHeight = height;
    fScale = scale;
    fDeviceWidth = int32(DeviceEdge(width, scale));
    fDeviceHeight = int32(DeviceEdge(height, scale));
    fPixels.assign(size_t(fDeviceWidth) * size_t(fDeviceHeight), 0);
    fStale = BRect();
    _MakeSurface();
    return true;
}

void BackingStore::Release()
{
    _DestroySurface();
    fPixels.clear();
    fStale = BRect();
}

void BackingStore::_MakeSurface()
{
    _DestroySurface();
    // The surface only borrows the memory of fPixels, so it must be made again whenever that
    // storage may have changed. The last argument is the row length in bytes, four per pixel.
    fSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(fPixels.data()),
                                                   CAIRO_FORMAT_ARGB32, fDeviceWidth, fDeviceHeight, fDeviceWidth * 4);
    if (fScale != 1)
        cairo_surface_set_device_scale(fSurface, fScale, fScale);
}

BRect BackingStore::DeviceRect(BRect r) const
{
    if (fScale == 1 || !r.IsValid())
        return r;
    // The far edge is the start of the next unit less one, so rects that adjoin in window units
    // also adjoin in device pixels, without gap or overlap.
    return BRect(float(DeviceEdge(r.left, fScale)), float(DeviceEdge(r.top, fScale)),
                 float(DeviceEdge(double(r.right) + 1, fScale) - 1),
                 float(DeviceEdge(double(r.bottom) + 1, fScale) - 1));
}

void BackingStore::_DestroySurface()
{
    if (fSurface != nullptr)
        cairo_surface_destroy(fSurface);
    fSurface = nullptr;
}

void BackingStore::Fill(BRect r, BRect clip, rgb_color color)
{
    // Cutting to Bounds() keeps the raw writes below inside the buffer.
    BRect c = r & clip & Bounds();
    if (!c.IsValid() || fSurface == nullptr)
        return;
    c = DeviceRect(c);
    if (!c.IsValid())
        return; // less than a device pixel at a fractional scale
    const int x0 = int(c.left), y0 = int(c.top), w = int(c.right) - x0 + 1, h = int(c.bottom) - y0 + 1;
    // The alpha byte is forced to opaque, so color.alpha has no effect.
    const uint32_t pixel = 0xff000000u | (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) |
                           uint32_t(color.blue);
    // Cairo needs a flush before its pixels are touched directly and a dirty mark afterwards.
    cairo_surface_flush(fSurface);
    uint32_t* bits = fPixels.data();
    const int stride = fDeviceWidth;
    // Narrow fills (lines, bevels, frame edges: most of the calls) are cheaper written out here
    // than set up for pixman, which pays off on wide ones.
    if (w < 16 || !pixman_fill(bits, stride, 32, x0, y0, w, h, pixel)) {
        // Also the fallback when pixman_fill returns false.
        for (int y = y0; y < y0 + h; y++)
            std::fill_n(bits + ptrdiff_t(y) * stride + x0, w, pixel);
    }
    cairo_surface_mark_dirty_rectangle(fSurface, x0, y0, w, h);
}

void BackingStore::Flush()
{
    if (fSurface != nullptr)
        cairo_surface_flush(fSurface);
}

void BackingStore::MarkDirty()
{
    if (fSurface != nullptr)
        cairo_surface_mark_dirty(fSurface);
}

void BackingStore::Swapped(BRect presented)
{
    _MakeSurface();
    fStale = DeviceRect(presented & Bounds());
}

BRegion BackingStore::RefreshStale(const BRegion& redrawn, DisplayServer* display, int32 displayId)
{
    BRegion need;
    if (!fStale.IsValid())
        return need;
    need.Set(fStale);
    // Cleared at once, so each swap is repaired by one call; a second call returns an empty
    // region.
    fStale = BRect();
    // Newly drawn pixels must be left out, or the copy would put the old frame over them.
    for (const BRect& r : redrawn.Rects())
        need.Exclude(DeviceRect(r));
    if (need.IsEmpty())
        return need;
    Flush();
    bool copied = display != nullptr &&
                  display->CopyFromFrame(displayId, &fPixels, fDeviceWidth, fDeviceHeight, need.Rects());
    MarkDirty();
    if (copied)
        need.MakeEmpty();
    else if (fScale != 1) {
        // What must be drawn again, in window coordinates: the units the device pixels lie in.
        BRegion units;
        // At scale 1.5 device pixels 3..4 lie in unit 2. Include merges units that several rects
        // touch.
        for (const BRect& r : need.Rects())
            units.Include(BRect(std::floor(float(r.left / fScale)), std::floor(float(r.top / fScale)),
                                std::floor(float(r.right / fScale)), std::floor(float(r.bottom / fScale))));
        return units;
    }
    return need;
}

} // namespace kit
