// Compiled as a file of the app kit: must fail, kit/app knows nothing of windows.
#include <Window.h>
