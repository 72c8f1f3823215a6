// BStatusBar: a progress bar with a line of text above it. The label and the
// text stand at the left, the trailing text and the trailing label at the
// right; the bar below is sunken and filled in the bar colour to the share
// CurrentValue / MaxValue (clamped to 0..1; a maximum of 0 or less draws an
// empty bar). All calls are made with the window locked, on any thread.
#pragma once

#include <View.h>

#include <string>

class BMessage;

// Commands the bar understands from other threads: B_UPDATE_STATUS_BAR takes
// "delta" (float) and optional "text" and "trailing_text"; B_RESET_STATUS_BAR
// optional "label" and "trailing_label".
enum : uint32 {
    B_UPDATE_STATUS_BAR = B_FOURCC('S', 'B', 'U', 'P'),
    B_RESET_STATUS_BAR = B_FOURCC('S', 'B', 'R', 'S'),
};

class BStatusBar : public BView {
public:
    BStatusBar(BRect frame, const char* name, const char* label = nullptr, const char* trailingLabel = nullptr);
    bool _TakesTabStop() const override { return false; }
    ~BStatusBar() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MessageReceived(BMessage* message) override;
    void GetPreferredSize(float* width, float* height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    virtual void SetBarColor(rgb_color color);
    virtual void SetBarHeight(float height);
    virtual void SetText(const char* text);
    virtual void SetTrailingText(const char* text);
    virtual void SetMaxValue(float max);
    // Adds delta to the value (clamped to 0..MaxValue); a null text or
    // trailing text keeps the current one.
    virtual void Update(float delta, const char* text = nullptr, const char* trailingText = nullptr);
    // Value 0, maximum 100, empty texts, and the given labels (null: none).
    virtual void Reset(const char* label = nullptr, const char* trailingLabel = nullptr);
    // Sets the value outright; null texts keep the current ones.
    virtual void SetTo(float value, const char* text = nullptr, const char* trailingText = nullptr);

    float CurrentValue() const { return fValue; }
    float MaxValue() const { return fMax; }
    rgb_color BarColor() const { return fBarColor; }
    float BarHeight() const { return fBarHeight; }
    const char* Text() const { return fText.c_str(); }
    const char* TrailingText() const { return fTrailingText.c_str(); }
    const char* Label() const { return fLabel.c_str(); }
    const char* TrailingLabel() const { return fTrailingLabel.c_str(); }

    // The bar's rectangle, frame included, in the view's coordinates.
    BRect BarFrame() const;
    // The width of the filled part inside the frame, in pixels.
    float FillWidth() const;

private:
    void _SetValue(float value);

    std::string fLabel;
    std::string fTrailingLabel;
    std::string fText;
    std::string fTrailingText;
    float fValue = 0;
    float fMax = 100;
    float fBarHeight = 16;
    rgb_color fBarColor = {50, 150, 255, 255};
};
