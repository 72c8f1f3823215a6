// Kit-internal state of a window: its display link, its surface and the drawing in progress.
#pragma once

#include <Region.h>

#include "DisplayServer.h"
#include "LooperCore.h"
#include "window/BackingStore.h"
#include "window/Painter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class BView;

namespace kit {

struct WindowCore {
    DisplayServer* display = nullptr;
    int32 displayId = 0;

    // The thread that may draw into the surface (the window's own, once it runs).
    std::atomic<std::thread::id> drawThread{};
    BackingStore store;
    CairoContext cr; // the context of the pass or the direct drawing in progress
    // The state saved for the view drawn directly (outside a pass); restored before the next view's.
    std::optional<PainterStateSaver> directState;
    BView* drawingView = nullptr; // the view whose coordinates cr is set up for
    bool inPass = false;
    bool direct = false; // cr was made for drawing outside a pass
    BRect presentRect;   // what changed in the surface this turn (window coordinates)
    BRect drawClip;      // the pixels cr may change while a view draws (window coordinates)

    // Ends drawing outside a pass: restores the view's state and drops the context.
    void EndDirect()
    {
        if (direct) {
            directState.reset();
            cr.Reset();
        }
        direct = false;
        drawingView = nullptr;
    }

    std::mutex dirtyLock;
    BRegion dirty; // window coordinates

    std::vector<std::shared_ptr<Signal>> idleWaiters;

    BPoint mouseWhere{-1, -1}; // window coordinates
    uint32 buttons = 0;
    BRect restoreFrame; // the frame before Zoom()
    bool zoomed = false;
};

// Paints whole pixels of the surface with an opaque colour, within drawClip; r is in window
// coordinates on whole pixels.
inline void FillPixels(WindowCore* core, BRect r, rgb_color color) { core->store.Fill(r, core->drawClip, color); }

} // namespace kit
