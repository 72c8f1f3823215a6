// Compiled as a file of the app kit: must fail, kit/app sees no SDL.
#include <SDL.h>
