#include "LinkView.h"

#include <Roster.h>

LinkView::LinkView(BRect frame, const char* name, const std::string& text, const std::string& url, uint32 resizingMode)
    : BStringView(frame, name, text.c_str(), resizingMode, B_WILL_DRAW), fUrl(url)
{
    SetHighColor(rgb_color{0, 0, 255, 0});
}

void LinkView::MouseDown(BPoint)
{
    // As in the About window: the roster's answer is not looked at.
    const char* argv[] = {fUrl.c_str()};
    be_roster->Launch("text/html", 1, argv, nullptr);
}
