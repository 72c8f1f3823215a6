// The tooltip a window shows over its views: a small box with a text, wrapped to a few hundred pixels
// and to a bounded number of lines, placed near the pointer and kept inside the window. The window owns
// it as its topmost view; it takes no input (hit-testing passes through it) and no focus.
#pragma once

#include <View.h>

#include <string>
#include <vector>

namespace kit {

class ToolTipView : public BView {
public:
    ToolTipView();
    ~ToolTipView() override;

    // Lays the text out and places the box below and to the right of `pointer` (window coordinates), or
    // above it when there is no room below, inside `windowBounds`.
    void SetTip(const std::string& text, const BFont* font, BPoint pointer, BRect windowBounds);
    const std::string& Text() const { return fText; }
    const std::vector<std::string>& Lines() const { return fLines; }

    void Draw(BRect updateRect) override;

    static constexpr float kMaxWidth = 360;
    static constexpr int32 kMaxLines = 12;

private:
    std::string fText;
    std::vector<std::string> fLines;
};

} // namespace kit
