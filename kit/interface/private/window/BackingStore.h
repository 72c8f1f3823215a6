// Kit-internal: the pixels a window draws into, and the cairo surface over them.
//
// Sizes and rects are in window coordinates, the kit's units, except where device pixels are named:
// at a scale above 1 each unit takes scale x scale device pixels, and cairo draws at that resolution
// through the surface's device scale. Rows are packed (stride = device width). Frames are handed to the display by swapping the pixel buffer
// with the display's (PresentFrame); the buffer that comes back is out of date in Stale(), which is
// brought up to date from the display's frame before it is drawn into again, leaving out what the
// next pass redraws anyway. Used in the window's thread only.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>
#include <Region.h>

#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class DisplayServer;

class BackingStore {
public:
    BackingStore() = default;
    ~BackingStore() { _DestroySurface(); }
    BackingStore(const BackingStore&) = delete;
    BackingStore& operator=(const BackingStore&) = delete;

    // Makes the store width x height units at scale (cleared) unless it is that already; true when
    // it was made anew, and so holds nothing yet.
    bool Resize(int32 width, int32 height, double scale = 1);
    void Release(); // drops the surface and the pixels

    cairo_surface_t* Surface() const { return fSurface; }
    std::vector<uint32>* Pixels() { return &fPixels; }
    double Scale() const { return fScale; }
    int32 DeviceWidth() const { return fDeviceWidth; }
    int32 DeviceHeight() const { return fDeviceHeight; }
    BRect Bounds() const { return BRect(0, 0, float(fWidth - 1), float(fHeight - 1)); }
    // The device pixels of r (on whole units): its edges are rounded at the scale the same way
    // everywhere, so that rects that touch still touch and never overlap.
    BRect DeviceRect(BRect r) const;

    // Paints whole pixels of r & clip (both on whole units) with an opaque colour, writing the pixels
    // directly: filling rects is most of a frame's work besides text, and cairo's general path costs
    // several times the writing itself.
    void Fill(BRect r, BRect clip, rgb_color color);

    // Before and after handing the pixels to someone else than cairo.
    void Flush();
    void MarkDirty();

    // The pixels were swapped with the display's previous frame, which lacks presented: the
    // surface is made over the new buffer and presented becomes stale.
    void Swapped(BRect presented);

    // Brings the stale part up to date from the display's frame, except what redrawn covers.
    // Returns what could not be: it must be drawn again.
    BRegion RefreshStale(const BRegion& redrawn, DisplayServer* display, int32 displayId);

private:
    void _MakeSurface();
    void _DestroySurface();

    cairo_surface_t* fSurface = nullptr;
    std::vector<uint32> fPixels;
    BRect fStale; // device pixels
    int32 fWidth = 0;
    int32 fHeight = 0;
    double fScale = 1;
    int32 fDeviceWidth = 0;
    int32 fDeviceHeight = 0;
};

} // namespace kit
