// XSelections: the desktop's clipboard (CLIPBOARD) and primary selection (PRIMARY) on X11, owned,
// served and read over a connection and a thread of our own, apart from SDL's.
//
// Texts of any size go both ways whole: a text larger than one request is handed out in pieces by
// X's incremental transfer (INCR), and one that another program hands out so is read piece by piece,
// as other X clients do. A transfer that stalls (the other program stops answering) fails with
// B_TIMED_OUT after a few seconds without progress; nothing older is pasted instead. Errors from the
// X server on this connection (a requestor window that went away) end only that transfer.
//
// SetText and GetText are safe from any thread; they wait for the selection thread.
#pragma once

#include <SupportDefs.h>

#include <memory>
#include <string>

namespace kit {

class XSelections {
public:
    enum Which { kClipboard = 0, kPrimary = 1 };

    // Opens the connection named by DISPLAY and starts the thread; null (and `error`) when it cannot.
    // Call on the application thread after SDL is up, so the X error handler chains with SDL's.
    static std::unique_ptr<XSelections> Open(std::string* error);
    ~XSelections();

    // Makes this program the owner of the selection with `text`. B_OK when the X server says so.
    status_t SetText(Which which, const std::string& text);
    // The selection's text from its owner (our own text when we own it; empty when nobody does).
    status_t GetText(Which which, std::string* text);

    struct Impl;

private:
    explicit XSelections(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> fImpl;
};

} // namespace kit
