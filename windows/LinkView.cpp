/*
 * Starts the preferred "text/html" application on an address, for a clicked view or a registry
 * look-up. MouseDown and OpenLookUp both go through OpenLink, which checks the address itself, so
 * the rule on what may be opened holds for either caller.
 */
#include "LinkView.h"

#include "References.h"
#include "Settings.h"
#include "ShownText.h"

#include <AddressLookup.h>
#include <Looper.h>
#include <Message.h>
#include <Roster.h>
#include <Window.h>

namespace {

// The start of an address for a status line.
constexpr std::size_t kShownAddressBytes = 60;

} // namespace

status_t OpenLink(const std::string& url, BLooper* window)
{
    if (!alerts::isLinkable(url))
        return B_BAD_VALUE;
    const char* argv[] = {url.c_str()};
    const status_t status = be_roster->Launch("text/html", 1, argv, nullptr);
    if (status != B_OK && window != nullptr) {
        BMessage failed(kLinkLaunchFailed);
        failed.AddString("text",
                         ("The link could not be opened: " + alerts::shownValue(url, kShownAddressBytes)).c_str());
        failed.AddString("url", url.c_str());
        // PostMessage sends a copy, so the message can live on the stack.
        window->PostMessage(&failed);
    }
    return status;
}

LinkView::LinkView(BRect frame, const char* name, const std::string& text, const std::string& url, uint32 resizingMode)
    : BStringView(frame, name, text.c_str(), resizingMode, B_WILL_DRAW), fUrl(url), fLink(alerts::isLinkable(url))
{
    SetHighColor(fLink ? rgb_color{0, 0, 255, 0} : rgb_color{0, 0, 0, 0});
}

void LinkView::MouseDown(BPoint)
{
    if (fLink)
        OpenLink(fUrl, Window());
}

std::optional<std::string> OpenLookUp(const std::string& dotted, BLooper* window)
{
    // Only a refused address is answered with text; a failed launch has already been posted to the
    // window by OpenLink.
    if (OpenLink(alerts::lookupAddress(LookupTemplate(), dotted), window) == B_BAD_VALUE)
        return "The look-up address is not a web address: see BRISVANE_LOOKUP or the settings' lookup.";
    return std::nullopt;
}
