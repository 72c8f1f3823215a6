// The X resources of the desktop, which SDL does not read: Xft.dpi is where X desktops keep their
// scale. Apart from the SDL server so that Xlib's macros stay out of it.
#include "DisplayScale.h"

#include <X11/Xlib.h>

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

} // namespace kit
