// The icon of Brisvane's windows on the desktop, from the executable's own resources.
#pragma once

class BApplication;

// Gives the large icon ('ICON' "BEOS:L:STD_ICON") of the embedded resources to the application's
// display, for every window. False when the resources carry no readable icon.
bool SetWindowIconFromResources(BApplication& application);
