/*
 * Connects to the display as a separate client and asks one window to close, through the message
 * its own program handles, then disconnects.
 */
#include "WindowClose.h"

#include <X11/Xlib.h>

namespace e2e {

bool CloseWindow(const std::string& display, const std::string& id)
{
    ::Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(std::stoul(id));
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window, whatever that
    // client has selected. A nonzero result means sent, not obeyed.
    Status ok = XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return ok != 0;
}

} // namespace e2e
