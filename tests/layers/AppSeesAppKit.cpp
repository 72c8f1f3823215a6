// Compiled as a file of the app kit: must compile (the check above fails for the right reason).
#include <Looper.h>
#include <Message.h>
#include <Rect.h>
