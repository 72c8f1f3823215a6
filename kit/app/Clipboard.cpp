/*
 * Keeps the last text set under a mutex and passes it to a backend while one is attached.
 */
#include <Clipboard.h>

static BClipboard sClipboard("system");
BClipboard* be_clipboard = &sClipboard;

BClipboard::BClipboard(const char* name) : fName(name ? name : "") {}

void BClipboard::SetText(const std::string& text)
{
    std::lock_guard<std::mutex> l(fLock);
    fText = text;
    if (fBackend != nullptr)
        fBackend->SetText(text);
}

std::string BClipboard::Text() const
{
    std::lock_guard<std::mutex> l(fLock);
    // A backend that gives no text is not an error: the text last set here answers instead.
    if (fBackend != nullptr) {
        std::string text;
        if (fBackend->GetText(&text))
            return text;
    }
    return fText;
}

void BClipboard::_SetBackend(Backend* backend)
{
    std::lock_guard<std::mutex> l(fLock);
    fBackend = backend;
}
