// Command codes of the messages the kit itself sends.
#pragma once

#include <SupportDefs.h>

// Gives the kit's own messages the codes that travel in a message's what field. Each code is
// packed from four characters into one uint32 constant, so it can serve as a case label, as in
// BApplication::DispatchMessage. Dispatch tells messages apart by this number alone, so a new code
// must differ from all the others.
enum : uint32 {
    B_QUIT_REQUESTED = B_FOURCC('_', 'Q', 'R', 'Q'),
    B_READY_TO_RUN = B_FOURCC('_', 'R', 'T', 'R'),
    B_PULSE = B_FOURCC('_', 'P', 'U', 'L'),
    B_KEY_DOWN = B_FOURCC('_', 'K', 'Y', 'D'),
    B_KEY_UP = B_FOURCC('_', 'K', 'Y', 'U'),
    B_UNMAPPED_KEY_DOWN = B_FOURCC('_', 'U', 'K', 'D'),
    B_UNMAPPED_KEY_UP = B_FOURCC('_', 'U', 'K', 'U'),
    B_MODIFIERS_CHANGED = B_FOURCC('_', 'M', 'C', 'H'),
    B_MOUSE_DOWN = B_FOURCC('_', 'M', 'D', 'N'),
    B_MOUSE_UP = B_FOURCC('_', 'M', 'U', 'P'),
    B_MOUSE_MOVED = B_FOURCC('_', 'M', 'M', 'V'),
    B_MOUSE_WHEEL_CHANGED = B_FOURCC('_', 'M', 'W', 'C'),
    B_WINDOW_ACTIVATED = B_FOURCC('_', 'A', 'C', 'T'),
    B_WINDOW_MOVED = B_FOURCC('_', 'W', 'M', 'V'),
    B_WINDOW_RESIZED = B_FOURCC('_', 'W', 'R', 'S'),
    B_VIEW_MOVED = B_FOURCC('_', 'V', 'M', 'V'),
    B_VIEW_RESIZED = B_FOURCC('_', 'V', 'R', 'S'),
    // This code and the next differ just in the order of their last two letters, WMZ against WZM.
    B_MINIMIZE = B_FOURCC('_', 'W', 'M', 'Z'),
    B_ZOOM = B_FOURCC('_', 'W', 'Z', 'M'),
    B_SCREEN_CHANGED = B_FOURCC('_', 'S', 'C', 'H'),
    B_WORKSPACE_ACTIVATED = B_FOURCC('_', 'W', 'A', 'C'),
    B_WORKSPACES_CHANGED = B_FOURCC('_', 'W', 'C', 'G'),
    // From here to B_CONTROL_INVOKED the codes carry no leading underscore.
    B_CUT = B_FOURCC('C', 'C', 'U', 'T'),
    B_COPY = B_FOURCC('C', 'O', 'P', 'Y'),
    B_PASTE = B_FOURCC('P', 'S', 'T', 'E'),
    B_SELECT_ALL = B_FOURCC('S', 'A', 'L', 'L'),
    B_UNDO = B_FOURCC('U', 'N', 'D', 'O'),
    B_SIMPLE_DATA = B_FOURCC('D', 'A', 'T', 'A'),
    B_CONTROL_INVOKED = B_FOURCC('C', 'I', 'V', 'K'),
    B_ABOUT_REQUESTED = B_FOURCC('_', 'A', 'B', 'R'),
    // A file panel's answers: the name to save under, or that it was cancelled.
    B_SAVE_REQUESTED = B_FOURCC('_', 'S', 'V', 'R'),
    B_CANCEL = B_FOURCC('_', 'C', 'N', 'C'),
};
