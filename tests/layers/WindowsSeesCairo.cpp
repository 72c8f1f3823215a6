// Compiled as a file of windows/: must fail, cairo is the interface kit's alone.
#include <cairo.h>
