// The interface kit's side of the application's display link: it picks the display server named by
// BRISVANE_DISPLAY, and gives the application the windows, which the app kit cannot see.
#include <Looper.h>
#include <Window.h>

#include "DisplayLink.h"
#include "DisplayServer.h"
#include "TextEngine.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kit {

DisplayServer* CreateHeadlessServer(std::string* error); // display/headless
DisplayServer* CreateSdlServer(std::string* error);      // display/sdl
std::vector<BWindow*> AllWindows();                      // window/Window.cpp
std::vector<WindowRef> AllWindowRefs();                  // window/Window.cpp

namespace {

class InterfaceDisplayLink : public DisplayLink {
public:
    explicit InterfaceDisplayLink(DisplayServer* display) : fDisplay(display) {}

    DisplayServer* Display() const override { return fDisplay.get(); }
    void WaitForEvents(bigtime_t timeout) override { fDisplay->WaitForEvents(timeout); }
    void DispatchEvents() override { fDisplay->DispatchEvents(); }
    void Wake() override { fDisplay->Wake(); }
    bool SetIcon(int32 width, int32 height, const uint32* argb) override
    {
        return fDisplay->SetIcon(width, height, argb);
    }
    std::vector<BWindow*> Windows() const override { return AllWindows(); }
    std::vector<WindowRef> WindowRefs() const override { return AllWindowRefs(); }

private:
    std::unique_ptr<DisplayServer> fDisplay;
};

DisplayLink* Open(std::string* error)
{
    // The first text of a process waits for fontconfig to read its configuration, the longest part
    // of starting. Making the font map starts that reading in a thread of pango's own, while the
    // display is opened and the first window built.
    text::FontMap();
    const char* which = std::getenv("BRISVANE_DISPLAY");
    DisplayServer* display = nullptr;
    if (which == nullptr || *which == '\0' || std::strcmp(which, "sdl") == 0)
        display = CreateSdlServer(error);
    else if (std::strcmp(which, "headless") == 0)
        display = CreateHeadlessServer(error);
    else
        *error = std::string("unknown BRISVANE_DISPLAY \"") + which + "\" (use sdl or headless)";
    return display != nullptr ? new InterfaceDisplayLink(display) : nullptr;
}

// Installed before main; kit_interface's link options keep this file in every program that links it.
const bool gInstalled = (SetDisplayLinkFactory(&Open), true);

} // namespace
} // namespace kit

// Referenced by the linker option "-u kit_interface_display_link" (kit/CMakeLists.txt).
extern "C" const bool* kit_interface_display_link() { return &kit::gInstalled; }
