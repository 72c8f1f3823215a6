// BClipboard: the system clipboard for text. be_clipboard exists for the life of the process.
// On the real display it is the desktop clipboard (set and read through the application thread, so other
// programs see it and it sees theirs); on the headless display, or before an application exists, it is
// kept in memory. SetText and Text are safe from any thread.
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

    // Kit-internal: the display's hooks; without them the text stays in memory.
    struct Backend {
        virtual ~Backend() = default;
        virtual void SetText(const std::string& text) = 0;
        virtual bool GetText(std::string* text) = 0;
    };
    void _SetBackend(Backend* backend);

private:
    std::string fName;
    mutable std::mutex fLock;
    std::string fText;
    Backend* fBackend = nullptr;
};

extern BClipboard* be_clipboard;
