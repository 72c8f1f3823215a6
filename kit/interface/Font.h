// BFont: a family, a style and a size in pixels, backed by pango and fontconfig. be_plain_font and
// be_bold_font are Liberation Sans (falling back to DejaVu Sans) regular and bold at 12 pixels; be_fixed_font
// is a monospaced face (Liberation Mono, then DejaVu Sans Mono). Metrics and widths are cached; every
// method is safe from any thread.
#pragma once

#include <SupportDefs.h>

#include <string>

typedef char font_family[64];
typedef char font_style[64];

struct font_height {
    float ascent;
    float descent;
    float leading;
};

// SetFont masks.
enum : uint32 {
    B_FONT_FAMILY_AND_STYLE = 0x00000001,
    B_FONT_SIZE = 0x00000002,
    B_FONT_SHEAR = 0x00000004,
    B_FONT_ROTATION = 0x00000008,
    B_FONT_SPACING = 0x00000010,
    B_FONT_ENCODING = 0x00000020,
    B_FONT_FACE = 0x00000040,
    B_FONT_FLAGS = 0x00000080,
    B_FONT_ALL = 0x000000FF,
};

// Faces.
enum : uint16 {
    B_ITALIC_FACE = 0x0001,
    B_UNDERSCORE_FACE = 0x0002,
    B_NEGATIVE_FACE = 0x0004,
    B_OUTLINED_FACE = 0x0008,
    B_STRIKEOUT_FACE = 0x0010,
    B_BOLD_FACE = 0x0020,
    B_REGULAR_FACE = 0x0040,
};

// Truncation modes.
enum : uint32 {
    B_TRUNCATE_END = 0,
    B_TRUNCATE_BEGINNING = 1,
    B_TRUNCATE_MIDDLE = 2,
    B_TRUNCATE_SMART = 3,
};

enum : uint8 { B_CHAR_SPACING = 0, B_STRING_SPACING = 1, B_BITMAP_SPACING = 2, B_FIXED_SPACING = 3 };

class BFont {
public:
    BFont(); // a copy of be_plain_font
    BFont(const BFont& font) = default;
    BFont(const BFont* font); // a copy of *font, or be_plain_font when null
    BFont& operator=(const BFont& font) = default;
    bool operator==(const BFont& font) const;
    bool operator!=(const BFont& font) const { return !(*this == font); }

    // Unknown families are kept as given; fontconfig picks the closest face when drawing.
    status_t SetFamilyAndStyle(const char* family, const char* style);
    void GetFamilyAndStyle(font_family* family, font_style* style) const;
    const std::string& Family() const { return fFamily; }
    const std::string& Style() const { return fStyle; }

    void SetSize(float size); // pixels; clamped to 1..10000
    float Size() const { return fSize; }
    void SetShear(float shear) { fShear = shear; }
    float Shear() const { return fShear; }
    void SetRotation(float rotation) { fRotation = rotation; }
    float Rotation() const { return fRotation; }
    void SetSpacing(uint8 spacing) { fSpacing = spacing; }
    uint8 Spacing() const { return fSpacing; }
    // B_BOLD_FACE and B_ITALIC_FACE change the style drawn; the others are kept but not drawn.
    void SetFace(uint16 face);
    uint16 Face() const;
    void SetFlags(uint32 flags) { fFlags = flags; }
    uint32 Flags() const { return fFlags; }

    // Width in pixels of the text (UTF-8; invalid bytes count as replacement characters).
    float StringWidth(const char* text) const;
    float StringWidth(const char* text, int32 length) const;
    float StringWidth(const std::string& text) const { return StringWidth(text.data(), int32(text.size())); }
    void GetStringWidths(const char* const strings[], const int32 lengths[], int32 count, float widths[]) const;
    void GetHeight(font_height* height) const;

    // Cuts text so that it fits into width pixels, putting an ellipsis ("…") where text was removed:
    // B_TRUNCATE_END keeps the start, B_TRUNCATE_BEGINNING the end, B_TRUNCATE_MIDDLE (and SMART) both.
    // Cuts only between whole UTF-8 characters.
    void TruncateString(std::string* inOut, uint32 mode, float width) const;
    std::string TruncatedString(const std::string& text, uint32 mode, float width) const;

    void PrintToStream() const;

    // The pango description text ("Liberation Sans,DejaVu Sans Bold 12px") for the kit's drawing code.
    std::string PangoDescription() const;

private:
    std::string fFamily;
    std::string fStyle;
    float fSize = 12;
    float fShear = 90;
    float fRotation = 0;
    uint8 fSpacing = B_BITMAP_SPACING;
    uint32 fFlags = 0;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
