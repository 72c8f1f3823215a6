/*
 * Searches the embedded resource container for the large icon, turns its palette indices into ARGB
 * pixels and hands them to the application.
 */
#include "WindowIcon.h"

#include "EmbeddedResources.h"
#include "IconPalette.h"
#include "ResourceFormat.h"

#include <Application.h>

#include <vector>

bool SetWindowIconFromResources(BApplication& application)
{
    constexpr int32 kSide = 32;
    const std::span<const uint8_t> container = EmbeddedResources();
    std::vector<rsrc::Resource> resources;
    std::string error;
    if (!rsrc::ReadContainer(container.data(), container.size(), resources, error))
        return false;
    for (const rsrc::Resource& r : resources) {
        // One byte per pixel, so a 32x32 icon has exactly 1024 bytes; another size is passed over.
        if (r.type != rsrc::FourCC("ICON") || r.data.size() != size_t(kSide * kSide))
            continue;
        std::vector<uint32> argb(r.data.size());
        for (size_t i = 0; i < r.data.size(); ++i)
            argb[i] = rsrc::PaletteArgb(r.data[i]);
        // The first match decides: a refusal by the application is returned as false.
        return application.SetWindowIcon(kSide, kSide, argb.data()) == B_OK;
    }
    return false;
}
