#pragma once
// Closing a window as a window manager's close button does, for the tests that need it.
#include <string>

namespace e2e {

// Sends WM_DELETE_WINDOW to the X window with this id on the display; false when it cannot.
bool CloseWindow(const std::string& display, const std::string& id);

} // namespace e2e
