// Compiled as a file of windows/: must fail, pango is the interface kit's alone.
#include <pango/pango.h>
