// The text view's layout: the text split into paragraphs at newlines, each
// laid out by pango on its own. Paragraphs longer than kLongParagraph
// characters are not handed to pango whole (pango grows slow and its
// coordinates overflow on very long lines): their character positions come
// from cached advance widths (no kerning across characters), and only the
// visible part is laid out when drawn. FIXME: such paragraphs do not wrap. All coordinates are in the layout's own space, whose
// origin is the left-top of the text rectangle. Any thread may use a layout (one at a time): its pango
// calls are made under the kit's pango lock.
#pragma once

#include "textview/Utf8.h"

#include <Font.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace textview {

class TextLayout {
public:
    static constexpr int32_t kLongParagraph = 2000;

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    void SetFont(const BFont& font);
    // width is the text rectangle's width; lines wrap at it when wrap is set.
    void SetWidth(float width, bool wrap);
    void SetAlignment(alignment align);
    void SetHidden(bool hidden);
    // Lays the text out again, reusing paragraphs whose bytes did not change.
    void Update(std::string_view text);

    float Height() const;
    float Width() const; // the widest paragraph
    float LineHeight() const { return fLineHeight; }
    float Ascent() const { return fAscent; }

    // The text offset nearest to a point.
    int32_t OffsetAt(float x, float y) const;
    // The caret position for an offset: x, the line's top and its height.
    void PointAt(int32_t offset, float* x, float* top, float* height) const;
    // The visual line holding offset, as [start, end) without the newline.
    void LineRange(int32_t offset, int32_t* start, int32_t* end) const;
    // Rectangles covering [from, to).
    void SelectionRects(int32_t from, int32_t to, std::vector<BRect>* rects) const;
    // Draws the paragraphs meeting the visible rectangle, with the layout
    // origin at (originX, originY) in the context's coordinates.
    void Draw(cairo_t* cr, float originX, float originY, BRect visible, rgb_color color) const;

private:
    struct Paragraph {
        std::string source; // the paragraph's bytes, without the newline
        int32_t start = 0;  // offset in the whole text
        float y = 0;
        float height = 0;
        float width = 0;
        DisplayText display;
        PangoLayout* layout = nullptr; // short paragraphs only
        std::vector<float> advance;    // long paragraphs: x of each character start
        bool IsLong() const { return layout == nullptr; }
    };

    void _Build(Paragraph& p) const;
    void _Release(Paragraph& p) const;
    void _ReleaseAll();
    const Paragraph& _ParagraphAtOffset(int32_t offset) const;
    const Paragraph& _ParagraphAtY(float y) const;
    float _AlignOffset(const Paragraph& p) const;
    float _CharWidth(std::string_view character) const;
    int32_t _CharIndex(const Paragraph& p, int32_t localOffset) const;

    void _CreateContext();

    PangoContext* fContext = nullptr;
    PangoFontDescription* fFontDescription = nullptr;
    BFont fFont;
    float fWidth = 0;
    bool fWrap = false;
    alignment fAlign = B_ALIGN_LEFT;
    bool fHidden = false;
    float fLineHeight = 12;
    float fAscent = 10;
    std::vector<Paragraph> fParagraphs;
    // Widths of single characters for long paragraphs: ASCII in a table (most of any long text), the
    // rest by their bytes; a negative width is not measured yet.
    mutable std::array<float, 128> fAsciiWidths;
    mutable std::unordered_map<std::string, float> fCharWidths;
};

} // namespace textview
