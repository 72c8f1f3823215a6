// LinkView: one line of blue text that opens its address with the preferred
// application for "text/html" when clicked, as the About window's address does.
// An address that may not be a link (alerts::isLinkable: not http or https, longer
// than a browser takes, or with user information) is shown as plain black text,
// and a click on it opens nothing.
//
// A failed launch is told to the view's window, once per click: it is posted a
// kLinkLaunchFailed message (below) that the window shows where it shows its
// status; a window that does not look at it loses nothing. Standard error gets at
// most the roster's one short line.
#pragma once

#include <StringView.h>

#include <optional>
#include <string>

class BLooper;

// what of the message a window is posted when a link could not be opened. Fields:
//   "text"  B_STRING_TYPE  one line to show, "The link could not be opened: <start
//                          of the address>" (at most about a hundred bytes, its
//                          controls marked)
//   "url"   B_STRING_TYPE  the whole address
enum : uint32 { kLinkLaunchFailed = 'lnkF' };

// Opens url as a click on a link does: B_BAD_VALUE for an address that may not be a
// link (nothing is started); otherwise the roster's answer, and on a failure the
// kLinkLaunchFailed message posted to window (when there is one).
status_t OpenLink(const std::string& url, BLooper* window);
// Opens the registry look-up of a dotted quad (LookupTemplate, Settings.h) so; what to tell the
// user when the template is no web address, else nothing.
std::optional<std::string> OpenLookUp(const std::string& dotted, BLooper* window);

class LinkView : public BStringView {
public:
    LinkView(BRect frame, const char* name, const std::string& text, const std::string& url, uint32 resizingMode);
    void MouseDown(BPoint where) override;

    const std::string& Url() const { return fUrl; }
    // Whether the view is a link (its address may be opened).
    bool IsLink() const { return fLink; }

private:
    std::string fUrl;
    bool fLink;
};
