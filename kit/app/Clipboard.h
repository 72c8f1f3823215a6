// BClipboard: the system clipboard for text. be_clipboard exists for the life of the process.
// On the real display it is the desktop clipboard (set and read through the application thread, so other
// programs see it and it sees theirs); on the headless display, or before an application exists, it is
// kept in memory. SetText and Text are safe from any thread.
//
// be_primary_selection is the desktop's other clipboard, X's primary selection: what was last selected
// (text in a text view, copied rows), pasted by a middle click. It behaves as be_clipboard does.
//
// Texts of any size go both ways whole; when the desktop cannot take or give one, LastError says so
// (B_OK after a transfer that worked) and Text answers empty rather than an older text.
//
//   be_clipboard->SetText("copied");
//   std::string text = be_clipboard->Text();
#pragma once

#include <SupportDefs.h>

#include <mutex>
#include <string>

class BClipboard {
public:
    explicit BClipboard(const char* name = "system");

    void SetText(const std::string& text);
    std::string Text() const;
    bool HasText() const { return !Text().empty(); }
    void Clear() { SetText(std::string()); }

    const char* Name() const { return fName.c_str(); }
    // What the last SetText or Text met: B_OK, or why the desktop did not take or give the text.
    status_t LastError() const;

    // Kit-internal: the display's hooks; without them the text stays in memory.
    struct Backend {
        virtual ~Backend() = default;
        // B_OK when the desktop holds the text.
        virtual status_t SetText(const std::string& text) = 0;
        // B_OK with the desktop's text; B_NAME_NOT_FOUND when the desktop has none (the text kept
        // in memory stands); any other code when the transfer failed (nothing is pasted).
        virtual status_t GetText(std::string* text) = 0;
    };
    void _SetBackend(Backend* backend);

private:
    std::string fName;
    mutable std::mutex fLock;
    std::string fText;
    Backend* fBackend = nullptr;
    mutable status_t fLastError = B_OK;
};

extern BClipboard* be_clipboard;
extern BClipboard* be_primary_selection;
