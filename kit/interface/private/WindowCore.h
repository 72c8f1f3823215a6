// Kit-internal state of a window: its display link, its surface and the drawing in progress.
#pragma once

#include <Region.h>

#include "DisplayServer.h"
#include "LooperCore.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class BView;

namespace kit {

struct WindowCore {
    DisplayServer* display = nullptr;
    int32 displayId = 0;

    // The thread that may draw into the surface (the window's own, once it runs).
    std::atomic<std::thread::id> drawThread{};
    // The surface draws into pixels (rows packed). Frames are handed to the display by swapping
    // buffers; the one given back is out of date in stale, which is brought up to date from the
    // display's frame before drawing into it, leaving out what the next pass redraws anyway.
    cairo_surface_t* surface = nullptr;
    std::vector<uint32> pixels;
    BRect stale;
    int32 surfaceWidth = 0;
    int32 surfaceHeight = 0;
    cairo_t* cr = nullptr;          // the context of the pass or the direct drawing in progress
    BView* drawingView = nullptr;   // the view whose coordinates cr is set up for
    bool inPass = false;
    bool direct = false;            // cr was made for drawing outside a pass
    BRect presentRect;              // what changed in the surface this turn (window coordinates)
    BRect drawClip;                 // the pixels cr may change while a view draws (window coordinates)

    std::mutex dirtyLock;
    BRegion dirty;                  // window coordinates

    std::vector<std::shared_ptr<Signal>> idleWaiters;

    BPoint mouseWhere{-1, -1};      // window coordinates
    uint32 buttons = 0;
    BRect restoreFrame;             // the frame before Zoom()
    bool zoomed = false;
};

// Paints whole pixels of the surface with an opaque colour, within drawClip; r is in window
// coordinates on whole pixels. Filling rects is most of a frame's work besides text, and
// cairo's general path costs several times the writing itself.
void FillPixels(WindowCore* core, BRect r, rgb_color color);

} // namespace kit
