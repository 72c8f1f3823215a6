// Compiled as a file of the interface kit: must fail, only the SDL server sees SDL.
#include <SDL.h>
