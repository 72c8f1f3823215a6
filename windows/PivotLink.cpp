#include "PivotLink.h"

#include "PivotRow.h"
#include "RowMenu.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <cmath>

namespace {

constexpr float kHeight = 14;
constexpr float kGap = 16;

} // namespace

PivotLink::PivotLink(BRect frame, const alerts::Pivot& pivot, const BMessenger& mainWindow, uint32 resizingMode)
    : BStringView(frame, "pivot", alerts::pivotTitle(pivot).c_str(), resizingMode, B_WILL_DRAW | B_NAVIGABLE),
      fPivot(pivot),
      fMain(mainWindow)
{
    SetHighColor(rgb_color{0, 0, 255, 0});
}

void PivotLink::Draw(BRect updateRect)
{
    BStringView::Draw(updateRect);
    if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
        const rgb_color high = HighColor();
        const BRect b = Bounds();
        SetHighColor(B_FOCUS_BLUE);
        StrokeLine(BPoint(b.left, b.bottom), BPoint(std::min(b.right, b.left + StringWidth(Text())), b.bottom));
        SetHighColor(high);
    }
}

namespace {

void AskMenu(PivotLink* link, BPoint where, bool keyboard)
{
    BMessage asked(RowMenu::kLinkAsked);
    asked.AddPointer("source", link);
    asked.AddPoint("where", where);
    asked.AddBool("keyboard", keyboard);
    link->Window()->PostMessage(&asked);
}

} // namespace

void PivotLink::MouseDown(BPoint where)
{
    int32 buttons = B_PRIMARY_MOUSE_BUTTON;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("buttons", &buttons);
    if ((uint32(buttons) & B_SECONDARY_MOUSE_BUTTON) != 0) {
        AskMenu(this, where, false);
        return;
    }
    Open();
}

void PivotLink::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)) {
        Open();
        return;
    }
    const BMessage* key = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    if (is_context_menu_key(bytes, key != nullptr ? key->GetInt32("key", 0) : 0,
                            key != nullptr ? uint32(key->GetInt32("modifiers", 0)) : 0)) {
        AskMenu(this, BPoint(Bounds().left + 4, Bounds().bottom), true);
        return;
    }
    BStringView::KeyDown(bytes, numBytes);
}

void PivotLink::MakeFocus(bool focus)
{
    BStringView::MakeFocus(focus);
    Invalidate();
}

void PivotLink::Open() const { OpenPivot(fMain, fPivot); }

std::vector<PivotLink*> AddPivotLinks(BView* parent, BPoint leftTop, const std::vector<alerts::Pivot>& pivots,
                                      const BMessenger& mainWindow, uint32 resizingMode)
{
    std::vector<PivotLink*> links;
    float left = leftTop.x;
    for (const alerts::Pivot& pivot : pivots) {
        const float width = std::ceil(parent->StringWidth(alerts::pivotTitle(pivot).c_str())) + 4;
        auto* link = new PivotLink(BRect(left, leftTop.y, left + width, leftTop.y + kHeight), pivot, mainWindow,
                                   resizingMode);
        parent->AddChild(link);
        links.push_back(link);
        left += width + kGap;
    }
    return links;
}
