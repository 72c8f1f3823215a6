/*
 * Keeps each clipboard's text in memory and passes it to a backend when one is set. One mutex per
 * clipboard guards text, backend and last error, and stays held during backend calls, so a backend
 * must not call back into the same clipboard.
 */
#include <Clipboard.h>

#include <Errors.h>

static BClipboard sClipboard("system");
static BClipboard sPrimary("primary");
BClipboard* be_clipboard = &sClipboard;
BClipboard* be_primary_selection = &sPrimary;

BClipboard::BClipboard(const char* name) : fName(name ? name : "") {}

void BClipboard::SetText(const std::string& text)
{
    std::lock_guard<std::mutex> l(fLock);
    fText = text;
    fLastError = fBackend != nullptr ? fBackend->SetText(text) : B_OK;
}

std::string BClipboard::Text() const
{
    std::lock_guard<std::mutex> l(fLock);
    fLastError = B_OK;
    if (fBackend != nullptr) {
        std::string text;
        const status_t status = fBackend->GetText(&text);
        if (status == B_OK)
            return text;
        if (status != B_NAME_NOT_FOUND) {
            fLastError = status;
            return std::string();
        }
    }
    // Reached without a backend, or when the desktop has no text.
    return fText;
}

status_t BClipboard::LastError() const
{
    std::lock_guard<std::mutex> l(fLock);
    return fLastError;
}

void BClipboard::_SetBackend(Backend* backend)
{
    std::lock_guard<std::mutex> l(fLock);
    fBackend = backend;
}
