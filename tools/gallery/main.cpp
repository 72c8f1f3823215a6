// kit-gallery: shows every control of the kit in one window.
#include "GalleryWindow.h"

#include <Application.h>

int main()
{
    BApplication app("application/x-vnd.brisvane-gallery");
    auto* window = new gallery::GalleryWindow();
    window->Show();
    app.Run();
    return 0;
}
