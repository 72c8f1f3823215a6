// What the SDL server needs of Xlib itself: the X resources of the desktop, which SDL does not read
// (Xft.dpi is where X desktops keep their scale), the descriptor of SDL's X connection, where
// X's keyboard focus is and when a button was pressed. Apart from the SDL server so that Xlib's
// macros stay out of it.
#include "DisplayScale.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace kit {

std::string ReadXftDpi()
{
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr)
        return std::string();
    std::string dpi = XftDpiOf(XResourceManagerString(x));
    XCloseDisplay(x);
    return dpi;
}

int XConnectionFd(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

// 1 when X's input focus is on the window, 0 when it is elsewhere, -1 when the window is not an X
// window. On SDL's event thread, the one that uses SDL's connection.
int XHasInputFocus(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(info.info.x11.display, &focus, &revert);
    return focus == info.info.x11.window ? 1 : 0;
}

bool XButtonPressTime(const SDL_SysWMmsg* message, uint32_t* time)
{
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != ButtonPress)
        return false;
    *time = uint32_t(message->msg.x11.event.xbutton.time);
    return true;
}

} // namespace kit
