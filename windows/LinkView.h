// LinkView: one line of blue text that opens its address with the preferred
// application for "text/html" when clicked, as the About window's address does.
#pragma once

#include <StringView.h>

#include <string>

class LinkView : public BStringView {
public:
    LinkView(BRect frame, const char* name, const std::string& text, const std::string& url, uint32 resizingMode);
    void MouseDown(BPoint where) override;

    const std::string& Url() const { return fUrl; }

private:
    std::string fUrl;
};
