/*
 * Holds the state of a menu entry, paints it and sends its message. An item is not a view, so it
 * measures, draws and invalidates through fMenu, which is null while no menu holds it. Changes to
 * the label or shortcut go to _ItemsChanged, while enabling and marking only ask for a redraw.
 * Draw paints the highlight and calls DrawContent; Invoke sends a stamped copy of the message.
 */
#include "MenuItem.h"

#include "controls/Look.h"

#include <Menu.h>
#include <MenuBar.h>
#include <Message.h>
#include <Window.h>

#include <cctype>
#include <cmath>

namespace {

// For 's' with B_SHIFT_KEY this gives "Shift+Ctrl+S". Ctrl needs no test, since B_COMMAND_KEY is
// added to every stored shortcut.
std::string ShortcutText(char shortcut, uint32 modifiers)
{
    std::string text;
    if (modifiers & B_SHIFT_KEY)
        text += "Shift+";
    if (modifiers & B_OPTION_KEY)
        text += "Alt+";
    text += "Ctrl+";
    text += char(std::toupper(uint8(shortcut)));
    return text;
}

} // namespace

// Without a shortcut character the modifiers are dropped, so Shortcut reports 0 for both.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr),
      fLabel(label ? label : ""),
      fShortcut(shortcut),
      fModifiers(shortcut ? (modifiers | B_COMMAND_KEY) : 0)
{}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message) : BInvoker(message, nullptr), fSubmenu(submenu)
{
    if (submenu)
        submenu->fSuperitem = this;
}

BMenuItem::~BMenuItem() { delete fSubmenu; }

void BMenuItem::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    if (fMenu)
        fMenu->_ItemsChanged();
}

const char* BMenuItem::Label() const
{
    // An empty label on a submenu item falls back to the menu's name, which is how items built
    // from a BMenu get their title. The returned pointer is borrowed and may not outlast a change
    // of that text.
    if (fLabel.empty() && fSubmenu)
        return fSubmenu->Name();
    return fLabel.c_str();
}

void BMenuItem::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    // The submenu follows, so the items inside it also report themselves disabled through
    // IsEnabled.
    if (fSubmenu)
        fSubmenu->SetEnabled(enabled);
    if (fMenu)
        fMenu->Invalidate();
}

bool BMenuItem::IsEnabled() const
{
    if (!fEnabled)
        return false;
    return fMenu ? fMenu->IsEnabled() : true;
}

void BMenuItem::SetMarked(bool marked)
{
    if (marked == fMarked)
        return;
    // The old mark is cleared before this one is set, so FindMarked cannot return this item. The
    // nested call passes false and therefore skips this branch.
    if (marked && fMenu && fMenu->IsRadioMode()) {
        if (BMenuItem* other = fMenu->FindMarked())
            other->SetMarked(false);
    }
    fMarked = marked;
    if (fMenu)
        fMenu->Invalidate();
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
    fShortcut = shortcut;
    fModifiers = shortcut ? (modifiers | B_COMMAND_KEY) : 0;
    if (fMenu)
        fMenu->_ItemsChanged();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers)
        *modifiers = fModifiers;
    return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    if (!message)
        message = Message();
    if (!message)
        return B_BAD_VALUE;
    // Working on a copy keeps the item's own message from collecting another set of these fields
    // with each invocation.
    BMessage copy(*message);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("index", fMenu ? fMenu->IndexOf(this) : -1);
    if (Target())
        return BInvoker::Invoke(&copy);
    // Without a target of its own the item speaks to the window of its menu bar.
    BMenu* root = fMenu;
    // Climbs from the menu holding the item to the outermost one; from a submenu of a bar's menu
    // that takes two steps.
    while (root && root->Supermenu())
        root = root->Supermenu();
    BWindow* window = root ? root->Window() : nullptr;
    if (!window)
        return B_BAD_HANDLER;
    return window->PostMessage(&copy);
}

void BMenuItem::GetContentSize(float* width, float* height)
{
    BView* view = fMenu;
    // These values stand when the item has no menu: the height is then 10 + 3 = 13 and the width
    // 0.
    font_height fh{10, 3, 0};
    if (view)
        view->GetFontHeight(&fh);
    if (width)
        *width = view ? std::ceil(view->StringWidth(Label())) : 0;
    if (height)
        *height = std::ceil(fh.ascent) + std::ceil(fh.descent);
}

// Only records the state and repaints the item's frame; Draw decides whether it shows, and leaves
// disabled items without a highlight.
void BMenuItem::Highlight(bool on)
{
    fSelected = on;
    if (fMenu)
        fMenu->Invalidate(fFrame);
}

// Needs a menu, which Draw checks first. It leaves the high colour changed for Draw to restore.
void BMenuItem::DrawContent()
{
    BMenu* menu = fMenu;
    font_height fh;
    menu->GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent) + std::ceil(fh.descent);
    // Height() is bottom minus top, hence the + 1 for a pixel count. With top 0, bottom 18, ascent
    // 10 and descent 3, the text starts at (19 - 13) / 2 = 3 and the baseline is 13.
    float baseline = std::floor(fFrame.top + (fFrame.Height() + 1 - textHeight) / 2) + std::ceil(fh.ascent);
    bool row = menu->Layout() == B_ITEMS_IN_ROW;
    // In a column the 20 pixels leave room for the check mark, which spans 6 to 15 pixels from the
    // left edge.
    float x = fFrame.left + (row ? 8 : 20);
    menu->SetHighColor(IsEnabled() ? look::kText : look::kDisabledText);
    menu->DrawString(Label(), BPoint(x, baseline));
    if (row)
        return;
    if (fShortcut) {
        std::string text = ShortcutText(fShortcut, fModifiers);
        menu->DrawString(text.c_str(), BPoint(fFrame.right - 10 - menu->StringWidth(text.c_str()), baseline));
    }
    if (fSubmenu) {
        float cy = std::floor((fFrame.top + fFrame.bottom) / 2);
        menu->FillTriangle(BPoint(fFrame.right - 10, cy - 4), BPoint(fFrame.right - 10, cy + 4),
                           BPoint(fFrame.right - 6, cy));
    }
    if (fMarked) {
        // A check mark two pixels thick left of the label.
        float cy = std::floor((fFrame.top + fFrame.bottom) / 2);
        float left = fFrame.left + 6;
        // With the frame's left at 0 and cy at 10, the first pass runs (6,9) to (9,12) to (15,6);
        // the second repeats it one pixel lower.
        for (int i = 0; i < 2; i++) {
            menu->StrokeLine(BPoint(left, cy + i - 1), BPoint(left + 3, cy + 2 + i));
            menu->StrokeLine(BPoint(left + 3, cy + 2 + i), BPoint(left + 9, cy - 4 + i));
        }
    }
}

void BMenuItem::Draw()
{
    BMenu* menu = fMenu;
    if (!menu)
        return;
    rgb_color high = menu->HighColor();
    if (fSelected && IsEnabled()) {
        menu->SetHighColor(look::kMenuHighlight);
        menu->FillRect(fFrame);
    }
    DrawContent();
    menu->SetHighColor(high);
}
