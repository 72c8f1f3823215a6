// Kit-internal: what the application looper needs of the layers above it. BApplication is the connection
// to the display server and quits the windows at the end of Run, but the app kit knows neither the display
// nor BWindow: the interface kit installs a factory for this link before main runs, and BApplication's
// constructor asks it for one. A program without the interface kit has no link, hence no display.
#pragma once

#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

class BLooper;
class BWindow;

namespace kit {

class DisplayServer;
struct LooperCore;

// A window of a snapshot with its looper core, taken together while the window was sure to be alive:
// the core outlives the window, so locking through it is safe even when the window has gone since.
struct WindowRef {
    BLooper* window;
    std::shared_ptr<LooperCore> core;
};

class DisplayLink {
public:
    virtual ~DisplayLink() = default;

    // The display server the link owns (deleted with the link).
    virtual DisplayServer* Display() const = 0;

    // Application thread.
    virtual void WaitForEvents(bigtime_t timeout) = 0; // returns early when woken
    virtual void DispatchEvents() = 0;
    // Any thread.
    virtual void Wake() = 0;
    // The icon of every window, 32-bit ARGB rows (false when the size is unusable).
    virtual bool SetIcon(int32 width, int32 height, const uint32* argb) = 0;

    // The windows that exist (created and not yet deleted), in creation order: a snapshot, so a window
    // may be gone by the time it is used (BLooper::Lock looks it up first).
    virtual std::vector<BWindow*> Windows() const = 0;
    virtual std::vector<WindowRef> WindowRefs() const = 0;
};

// Opens the display (null with *error set when it cannot be opened).
using DisplayLinkFactory = DisplayLink* (*)(std::string* error);
void SetDisplayLinkFactory(DisplayLinkFactory factory);
DisplayLinkFactory GetDisplayLinkFactory();

} // namespace kit
