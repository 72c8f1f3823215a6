#include "HeadlessServer.h"

#include "DisplayScale.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

// The headless display has no desktop: only BRISVANE_SCALE sets its scale, so that tests draw the
// same whatever the machine's desktop settings.
DisplayServer* CreateHeadlessServer(std::string*)
{
    auto* server = new HeadlessServer;
    ScaleSources sources;
    sources.brisvane = std::getenv("BRISVANE_SCALE");
    std::string warning;
    server->SetScale(ChooseScale(sources, &warning));
    if (!warning.empty())
        std::fprintf(stderr, "brisvane: %s\n", warning.c_str());
    return server;
}

} // namespace kit
