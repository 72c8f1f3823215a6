// BStringView: one line of static text in the view's font and high colour,
// aligned left, centred or right, and centred vertically in the frame.
#pragma once

#include <InterfaceDefs.h>
#include <View.h>

#include <string>

class BStringView : public BView {
public:
    BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                uint32 flags = B_WILL_DRAW);
    bool _TakesTabStop() const override { return false; }
    ~BStringView() override;

    void Draw(BRect updateRect) override;
    // A text wider than the view (cut at its edge) is its own tooltip, unless one is set.
    bool GetToolTipAt(BPoint where, std::string* text) override;
    void GetPreferredSize(float* width, float* height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlign; }

private:
    std::string fText;
    alignment fAlign = B_ALIGN_LEFT;
};
