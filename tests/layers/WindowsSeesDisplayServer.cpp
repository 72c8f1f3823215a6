// Compiled as a file of windows/: must fail, the display server is kit-internal.
#include "DisplayServer.h"
