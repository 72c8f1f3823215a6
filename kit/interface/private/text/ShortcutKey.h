// Kit-internal: the one rule that matches a shortcut to a key, for the window's shortcuts and the
// menu bar's items. A shortcut is a key with B_COMMAND_KEY; letters match in either case, and of the
// other modifiers only Shift and Option tell shortcuts apart.
#pragma once

#include <InterfaceDefs.h>

#include <utility>

namespace kit {

constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_OPTION_KEY;

// The key as shortcuts are kept: ASCII letters in lower case.
constexpr uint32 ShortcutKey(uint32 key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

// What tells a shortcut apart: its key and its Shift and Option modifiers.
constexpr std::pair<uint32, uint32> ShortcutId(uint32 key, uint32 modifiers)
{
    return {ShortcutKey(key), modifiers & kShortcutModifiers};
}

} // namespace kit
