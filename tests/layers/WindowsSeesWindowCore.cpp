// Compiled as a file of windows/: must fail, the window's internals are the interface kit's.
#include "WindowCore.h"
