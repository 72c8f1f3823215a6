// Constants of the interface kit: resizing modes, view flags, window types, looks, feels and flags,
// alignment, borders, key codes and modifier bits, and the kit's look colours.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

// Resizing modes: each edge of a view follows an edge (or the centre) of its parent.
// Codes: top 1, left 2, bottom 3, right 4, centre 5, packed as (top, left, bottom, right) nibbles.
enum { _VIEW_TOP_ = 1, _VIEW_LEFT_ = 2, _VIEW_BOTTOM_ = 3, _VIEW_RIGHT_ = 4, _VIEW_CENTER_ = 5 };
constexpr uint32 _rule_(uint32 l, uint32 t, uint32 r, uint32 b) { return (t << 12) | (l << 8) | (b << 4) | r; }

enum : uint32 {
    B_FOLLOW_NONE = 0, // same as B_FOLLOW_LEFT | B_FOLLOW_TOP
    B_FOLLOW_ALL_SIDES = _rule_(_VIEW_LEFT_, _VIEW_TOP_, _VIEW_RIGHT_, _VIEW_BOTTOM_),
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
    B_FOLLOW_LEFT = _rule_(_VIEW_LEFT_, 0, _VIEW_LEFT_, 0),
    B_FOLLOW_RIGHT = _rule_(_VIEW_RIGHT_, 0, _VIEW_RIGHT_, 0),
    B_FOLLOW_LEFT_RIGHT = _rule_(_VIEW_LEFT_, 0, _VIEW_RIGHT_, 0),
    B_FOLLOW_H_CENTER = _rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0),
    B_FOLLOW_TOP = _rule_(0, _VIEW_TOP_, 0, _VIEW_TOP_),
    B_FOLLOW_BOTTOM = _rule_(0, _VIEW_BOTTOM_, 0, _VIEW_BOTTOM_),
    B_FOLLOW_TOP_BOTTOM = _rule_(0, _VIEW_TOP_, 0, _VIEW_BOTTOM_),
    B_FOLLOW_V_CENTER = _rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_),
};

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000u, // redraw all of the view when it is resized
    B_WILL_DRAW = 0x20000000u,             // the view draws; without it Draw is never called
    B_PULSE_NEEDED = 0x10000000u,          // Pulse is called at the window's pulse rate
    B_NAVIGABLE_JUMP = 0x08000000u,
    B_FRAME_EVENTS = 0x04000000u, // FrameMoved and FrameResized are called
    B_NAVIGABLE = 0x02000000u,    // Tab and Shift-Tab stop at the view
    B_SUBPIXEL_PRECISE = 0x01000000u,
    B_DRAW_ON_CHILDREN = 0x00800000u,
    B_INPUT_METHOD_AWARE = 0x00400000u,
};

// Mouse transit codes (MouseMoved).
enum : uint32 { B_ENTERED_VIEW = 0, B_INSIDE_VIEW, B_EXITED_VIEW, B_OUTSIDE_VIEW };

// Mouse buttons.
enum : uint32 { B_PRIMARY_MOUSE_BUTTON = 0x01, B_SECONDARY_MOUSE_BUTTON = 0x02, B_TERTIARY_MOUSE_BUTTON = 0x04 };

// SetMouseEventMask.
enum : uint32 { B_POINTER_EVENTS = 0x00000001, B_KEYBOARD_EVENTS = 0x00000002 };
enum : uint32 {
    B_LOCK_WINDOW_FOCUS = 0x00000001,
    B_SUSPEND_VIEW_FOCUS = 0x00000002,
    B_NO_POINTER_HISTORY = 0x00000004,
    B_FULL_POINTER_HISTORY = 0x00000008
};

enum window_type {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21
};

enum window_look {
    B_BORDERED_WINDOW_LOOK = 20,
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,
    B_DOCUMENT_WINDOW_LOOK = 11,
    B_MODAL_WINDOW_LOOK = 3,
    B_FLOATING_WINDOW_LOOK = 7
};

enum window_feel {
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_SUBSET_WINDOW_FEEL = 2,
    B_MODAL_APP_WINDOW_FEEL = 1,
    B_MODAL_ALL_WINDOW_FEEL = 3,
    B_FLOATING_SUBSET_WINDOW_FEEL = 4,
    B_FLOATING_APP_WINDOW_FEEL = 5,
    B_FLOATING_ALL_WINDOW_FEEL = 6
};

// Window flags.
enum : uint32 {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_AVOID_FRONT = 0x00000080,
    B_NO_WORKSPACE_ACTIVATION = 0x00000100,
    B_OUTLINE_RESIZE = 0x00001000,
    B_AVOID_FOCUS = 0x00002000,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

enum : uint32 { B_CURRENT_WORKSPACE = 0, B_ALL_WORKSPACES = 0xffffffffu };

enum alignment { B_ALIGN_LEFT, B_ALIGN_RIGHT, B_ALIGN_CENTER };
enum vertical_alignment { B_ALIGN_TOP = 0x10, B_ALIGN_MIDDLE = 0x20, B_ALIGN_BOTTOM = 0x30 };

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };

enum orientation { B_HORIZONTAL, B_VERTICAL };

enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FIXED, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

// Key codes: the first byte of "bytes" in B_KEY_DOWN for the special keys.
enum : uint8 {
    B_BACKSPACE = 0x08,
    B_RETURN = 0x0a,
    B_ENTER = 0x0a,
    B_SPACE = 0x20,
    B_TAB = 0x09,
    B_ESCAPE = 0x1b,
    B_SUBSTITUTE = 0x1a,
    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,
    B_INSERT = 0x05,
    B_DELETE = 0x7f,
    B_HOME = 0x01,
    B_END = 0x04,
    B_PAGE_UP = 0x0b,
    B_PAGE_DOWN = 0x0c,
    B_FUNCTION_KEY = 0x10,
};

// Values of the "key" field for B_FUNCTION_KEY.
enum : int32 {
    B_F1_KEY = 0x02,
    B_F2_KEY,
    B_F3_KEY,
    B_F4_KEY,
    B_F5_KEY,
    B_F6_KEY,
    B_F7_KEY,
    B_F8_KEY,
    B_F9_KEY,
    B_F10_KEY,
    B_F11_KEY,
    B_F12_KEY,
    // The Menu key (beside the right Ctrl key): it opens the context menu of what has the focus, as
    // Shift+F10 does.
    B_CONTEXT_MENU_KEY = 0x68,
};

// Modifier bits ("modifiers" field). On this desktop the Ctrl key gives B_COMMAND_KEY and B_CONTROL_KEY
// together (Ctrl-C copies, Ctrl-Q quits), Alt gives B_OPTION_KEY.
enum : uint32 {
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_CAPS_LOCK = 0x00000008,
    B_SCROLL_LOCK = 0x00000010,
    B_NUM_LOCK = 0x00000020,
    B_OPTION_KEY = 0x00000040,
    B_MENU_KEY = 0x00000080,
    B_LEFT_SHIFT_KEY = 0x00000100,
    B_RIGHT_SHIFT_KEY = 0x00000200,
    B_LEFT_COMMAND_KEY = 0x00000400,
    B_RIGHT_COMMAND_KEY = 0x00000800,
    B_LEFT_CONTROL_KEY = 0x00001000,
    B_RIGHT_CONTROL_KEY = 0x00002000,
    B_LEFT_OPTION_KEY = 0x00004000,
    B_RIGHT_OPTION_KEY = 0x00008000,
};

// Whether a key opens a context menu: the Menu key, or Shift+F10 (bytes, the "key" field and the
// modifiers of a B_KEY_DOWN).
inline bool is_context_menu_key(const char* bytes, int32 key, uint32 modifiers)
{
    if (bytes == nullptr || bytes[0] != B_FUNCTION_KEY)
        return false;
    if (key == B_CONTEXT_MENU_KEY)
        return true;
    return key == B_F10_KEY &&
           (modifiers & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == B_SHIFT_KEY;
}

// The kit's look.
inline constexpr rgb_color B_PANEL_GREY = {216, 216, 216, 255};
inline constexpr rgb_color B_FOCUS_BLUE = {0, 0, 229, 255};
inline constexpr rgb_color B_WHITE_COLOR = {255, 255, 255, 255};
inline constexpr rgb_color B_BLACK_COLOR = {0, 0, 0, 255};

enum color_which {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_MENU_BACKGROUND_COLOR = 2,
    B_WINDOW_TAB_COLOR = 3,
    B_KEYBOARD_NAVIGATION_COLOR = 4,
    B_DESKTOP_COLOR = 5,
    B_MENU_SELECTION_BACKGROUND_COLOR = 6,
    B_MENU_ITEM_TEXT_COLOR = 7,
    B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
    B_PANEL_TEXT_COLOR = 10,
    B_DOCUMENT_BACKGROUND_COLOR = 11,
    B_DOCUMENT_TEXT_COLOR = 12,
    B_CONTROL_BACKGROUND_COLOR = 13,
    B_CONTROL_TEXT_COLOR = 14,
    B_CONTROL_BORDER_COLOR = 15,
    B_CONTROL_HIGHLIGHT_COLOR = 16,
    B_NAVIGATION_BASE_COLOR = 17,
    B_SHINE_COLOR = 100,
    B_SHADOW_COLOR = 101,
};

// The kit's colour for each role (panel grey, focus blue, white documents, black text, ...).
rgb_color ui_color(color_which which);
// Lighter (factor < 1) or darker (factor > 1) shade, as tint_color on the original platform.
rgb_color tint_color(rgb_color color, float tint);

inline constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
inline constexpr float B_LIGHTEN_2_TINT = 0.385f;
inline constexpr float B_LIGHTEN_1_TINT = 0.590f;
inline constexpr float B_NO_TINT = 1.0f;
inline constexpr float B_DARKEN_1_TINT = 1.147f;
inline constexpr float B_DARKEN_2_TINT = 1.295f;
inline constexpr float B_DARKEN_3_TINT = 1.407f;
inline constexpr float B_DARKEN_4_TINT = 1.555f;
inline constexpr float B_DARKEN_MAX_TINT = 2.0f;
inline constexpr float B_HIGHLIGHT_BACKGROUND_TINT = B_DARKEN_2_TINT;

// The state of the keyboard modifiers as last seen by the display server.
uint32 modifiers();
