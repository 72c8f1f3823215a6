#include "HeadlessServer.h"

namespace kit {

DisplayServer* CreateHeadlessServer(std::string*) { return new HeadlessServer; }

} // namespace kit
