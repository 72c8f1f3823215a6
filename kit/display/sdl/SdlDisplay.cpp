#include "DisplayServer.h"

namespace kit {
DisplayServer* CreateSdlServer(std::string* error)
{
    *error = "the SDL display is not available";
    return nullptr;
}
} // namespace kit
