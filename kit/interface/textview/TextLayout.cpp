/*
 * Turns text into placed paragraphs and answers where offsets and points lie in them. Update
 * splits the text, builds the changed paragraphs and then gives each its start offset and y, by
 * which the later lookups search. The position queries and Draw work in two ways: a short
 * paragraph asks its PangoLayout, a long one its advance table. Callers' offsets count bytes of
 * the whole text and pass through the paragraph's display maps on the way to pango and back. A
 * setter that changes something drops the paragraphs, so Update must follow before the queries
 * describe the text again.
 */
#include "textview/TextLayout.h"

#include "TextEngine.h"
#include "window/Painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace textview {

namespace {

// Used for wrapped paragraphs only; _AlignOffset places the others. Both treat an alignment other
// than right or centre as left, and must go on agreeing.
PangoAlignment ToPango(alignment align)
{
    switch (align) {
    case B_ALIGN_RIGHT: return PANGO_ALIGN_RIGHT;
    case B_ALIGN_CENTER: return PANGO_ALIGN_CENTER;
    default: return PANGO_ALIGN_LEFT;
    }
}

// Pango counts in 1/PANGO_SCALE of a unit, with PANGO_SCALE 1024, so 1536 becomes 1.5.
float FromPango(int units) { return float(units) / PANGO_SCALE; }

} // namespace

// The context has to exist before SetFont, which asks it for the font's metrics.
TextLayout::TextLayout()
{
    _CreateContext();
    SetFont(fFont);
}

void TextLayout::_CreateContext()
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    fContext = pango_font_map_create_context(kit::text::FontMap());
    pango_context_set_base_dir(fContext, PANGO_DIRECTION_LTR);
    // The same rendering as the kit's own strings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(fContext, options);
    cairo_font_options_destroy(options);
}

TextLayout::~TextLayout()
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    _ReleaseAll();
    if (fFontDescription)
        pango_font_description_free(fFontDescription);
    g_object_unref(fContext);
}

void TextLayout::SetFont(const BFont& font)
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    fFont = font;
    if (fFontDescription)
        pango_font_description_free(fFontDescription);
    fFontDescription = pango_font_description_from_string(font.PangoDescription().c_str());
    PangoFontMetrics* metrics = pango_context_get_metrics(fContext, fFontDescription, nullptr);
    fAscent = std::ceil(FromPango(pango_font_metrics_get_ascent(metrics)));
    fLineHeight = fAscent + std::ceil(FromPango(pango_font_metrics_get_descent(metrics)));
    pango_font_metrics_unref(metrics);
    // Both width caches hold measurements in the old font. SetHidden need not clear them, because
    // they are keyed by the drawn bytes and a bullet has an entry of its own.
    fCharWidths.clear();
    fAsciiWidths.fill(-1);
    _ReleaseAll();
}

// After a change the layout is empty: Height gives one line and OffsetAt gives 0 until Update is
// called. That Update finds no old paragraphs to reuse and builds them all.
void TextLayout::SetWidth(float width, bool wrap)
{
    if (width == fWidth && wrap == fWrap)
        return;
    fWidth = width;
    fWrap = wrap;
    _ReleaseAll();
}

void TextLayout::SetAlignment(alignment align)
{
    if (align == fAlign)
        return;
    fAlign = align;
    _ReleaseAll();
}

void TextLayout::SetHidden(bool hidden)
{
    if (hidden == fHidden)
        return;
    fHidden = hidden;
    _ReleaseAll();
}

// Clearing the pointer makes a second release harmless, but it also makes IsLong true, so a
// released paragraph must not be queried.
void TextLayout::_Release(Paragraph& p) const
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    if (p.layout)
        g_object_unref(p.layout);
    p.layout = nullptr;
}

void TextLayout::_ReleaseAll()
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    for (Paragraph& p : fParagraphs)
        _Release(p);
    fParagraphs.clear();
}

// Measures one drawn character in a scratch layout and remembers the result. The argument is the
// whole drawn form of a stored character, which can be several code points, such as a mark inside
// its isolate; the map's key is therefore a string.
float TextLayout::_CharWidth(std::string_view character) const
{
    const bool ascii = character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80;
    // The ASCII test comes first because it also keeps the index inside the table's 128 entries.
    if (ascii && fAsciiWidths[size_t(character[0])] >= 0)
        return fAsciiWidths[size_t(character[0])];
    std::string key(character);
    auto it = fCharWidths.find(key);
    if (it != fCharWidths.end())
        return it->second;
    kit::text::PangoGuard guard(kit::text::PangoLock());
    PangoLayout* scratch = pango_layout_new(fContext);
    pango_layout_set_single_paragraph_mode(scratch, TRUE);
    pango_layout_set_font_description(scratch, fFontDescription);
    kit::text::SetShownText(scratch, key.data(), key.size(), kit::text::Terminators::Present);
    PangoRectangle logical;
    pango_layout_get_extents(scratch, nullptr, &logical);
    g_object_unref(scratch);
    float width = FromPango(logical.width);
    if (ascii)
        fAsciiWidths[size_t(character[0])] = width;
    fCharWidths.emplace(std::move(key), width);
    return width;
}

// Fills in everything about a paragraph except start and y, which depend on its neighbours and are
// set by Update. Expects p.source to be set and p.layout to be null, since an earlier layout would
// be overwritten without being released.
void TextLayout::_Build(Paragraph& p) const
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    p.display = MakeDisplayText(p.source, fHidden);
    p.advance.clear();
    int32_t chars = p.display.CountChars();
    // 2000 characters still go to pango; 2001 take the table. The layout stays null on this path,
    // and that is what IsLong tests.
    if (chars > kLongParagraph) {
        // One entry more than there are characters, so that advance[i + 1] exists for the last one
        // and the end has an x too. Widths 7, 3, 7 give 0, 7, 10, 17.
        p.advance.resize(size_t(chars) + 1);
        float x = 0;
        for (int32_t i = 0; i < chars; i++) {
            p.advance[i] = x;
            x += _CharWidth(std::string_view(p.display.text)
                                .substr(p.display.drawn[i], p.display.drawn[i + 1] - p.display.drawn[i]));
        }
        p.advance[chars] = x;
        p.width = x;
        p.height = fLineHeight;
        return;
    }
    p.layout = pango_layout_new(fContext);
    // The view splits its text into paragraphs at '\n' alone: a carriage return or a paragraph
    // separator inside one is drawn as a mark in its line, never as a line of its own.
    pango_layout_set_single_paragraph_mode(p.layout, TRUE);
    pango_layout_set_font_description(p.layout, fFontDescription);
    // Without wrapping pango gets no width and so has nothing to align within; _AlignOffset then
    // shifts the paragraph instead.
    if (fWrap && fWidth > 0) {
        pango_layout_set_width(p.layout, int(fWidth * PANGO_SCALE));
        pango_layout_set_wrap(p.layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(p.layout, ToPango(fAlign));
    }
    kit::text::SetShownText(p.layout, p.display.text.data(), p.display.text.size(), kit::text::Terminators::Present);
    PangoRectangle logical;
    pango_layout_get_extents(p.layout, nullptr, &logical);
    p.width = FromPango(logical.width);
    // Rounded up, so that heights, and the y positions summed from them, stay on whole units. The
    // minimum gives an empty paragraph a full line.
    p.height = std::max(fLineHeight, std::ceil(FromPango(logical.height)));
}

// Splitting always yields at least one piece: empty text is one empty paragraph, and "a\n" is "a"
// followed by an empty one, where the caret can stand after the newline.
void TextLayout::Update(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t from = 0;
    while (true) {
        size_t nl = text.find('\n', from);
        if (nl == std::string_view::npos) {
            pieces.push_back(text.substr(from));
            break;
        }
        pieces.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }

    // Keep the unchanged paragraphs at both ends; an edit touches the middle.
    std::vector<Paragraph> old = std::move(fParagraphs);
    fParagraphs.clear();
    fParagraphs.resize(pieces.size());
    size_t head = 0;
    // Paragraphs are compared by their bytes alone, which is enough because a change of font,
    // width, alignment or hiding has already emptied the old list.
    while (head < old.size() && head < pieces.size() && old[head].source == pieces[head]) {
        fParagraphs[head] = std::move(old[head]);
        head++;
    }
    size_t tail = 0;
    // Counting head in the bounds keeps a paragraph from being taken twice. With old a, a and new
    // a, a, a the head takes both old ones, the tail none, and only the third is built.
    while (tail + head < old.size() && tail + head < pieces.size() &&
           old[old.size() - 1 - tail].source == pieces[pieces.size() - 1 - tail]) {
        fParagraphs[pieces.size() - 1 - tail] = std::move(old[old.size() - 1 - tail]);
        tail++;
    }
    // Only the middle is released. Moving a Paragraph copies its raw layout pointer, so the moved
    // entries of old still name layouts that now belong to fParagraphs, and releasing them would
    // drop those layouts while in use.
    for (size_t i = head; i < old.size() - tail; i++)
        _Release(old[i]);
    for (size_t i = head; i < pieces.size() - tail; i++) {
        fParagraphs[i].source.assign(pieces[i]);
        _Build(fParagraphs[i]);
    }

    // Reused paragraphs are placed again as well, since an edit above them shifts both values. The
    // 1 added stands for the newline: "ab\ncd" has starts 0 and 3.
    int32_t start = 0;
    float y = 0;
    for (Paragraph& p : fParagraphs) {
        p.start = start;
        p.y = y;
        start += int32_t(p.source.size()) + 1;
        y += p.height;
    }
}

float TextLayout::Height() const
{
    if (fParagraphs.empty())
        return fLineHeight;
    return fParagraphs.back().y + fParagraphs.back().height;
}

float TextLayout::Width() const
{
    float w = 0;
    for (const Paragraph& p : fParagraphs)
        w = std::max(w, p.width);
    return w;
}

// Finds the last paragraph starting at or before offset. The offset of a newline belongs to the
// paragraph it ends: with starts 0 and 3, offset 2 gives the first and 3 the second. An offset
// past the end gives the last paragraph. The list must not be empty, which callers check first.
const TextLayout::Paragraph& TextLayout::_ParagraphAtOffset(int32_t offset) const
{
    auto it = std::upper_bound(fParagraphs.begin(), fParagraphs.end(), offset,
                               [](int32_t o, const Paragraph& p) { return o < p.start; });
    return it == fParagraphs.begin() ? fParagraphs.front() : *(it - 1);
}

// The same search by y: a point above the text gives the first paragraph, one below it the last.
// The list must not be empty here either.
const TextLayout::Paragraph& TextLayout::_ParagraphAtY(float y) const
{
    auto it = std::upper_bound(fParagraphs.begin(), fParagraphs.end(), y,
                               [](float v, const Paragraph& p) { return v < p.y; });
    return it == fParagraphs.begin() ? fParagraphs.front() : *(it - 1);
}

float TextLayout::_AlignOffset(const Paragraph& p) const
{
    // Wrapped short paragraphs are aligned by pango within the set width.
    if (!p.IsLong() && fWrap && fWidth > 0)
        return 0;
    // A paragraph wider than the rectangle starts at its left edge whatever the alignment. With
    // width 100 and a paragraph 41 wide, room is 59 and centring gives 29, floored to a whole
    // unit.
    float room = fWidth - p.width;
    if (room <= 0)
        return 0;
    if (fAlign == B_ALIGN_RIGHT)
        return room;
    if (fAlign == B_ALIGN_CENTER)
        return std::floor(room / 2);
    return 0;
}

// The index of the character holding a byte offset: with starts 0, 1, 3, offset 2 lies inside
// character 1. The end or anything past it gives CountChars, which is still a valid index into
// source, drawn and advance.
int32_t TextLayout::_CharIndex(const Paragraph& p, int32_t localOffset) const
{
    const std::vector<int32_t>& s = p.display.source;
    auto it = std::upper_bound(s.begin(), s.end(), localOffset);
    return it == s.begin() ? 0 : int32_t(it - s.begin()) - 1;
}

int32_t TextLayout::OffsetAt(float x, float y) const
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    if (fParagraphs.empty())
        return 0;
    if (y < 0)
        y = 0;
    const Paragraph& p = _ParagraphAtY(y);
    float lx = x - _AlignOffset(p);
    int32_t chars = p.display.CountChars();
    int32_t index;
    if (p.IsLong()) {
        // Finds the character under the point, then goes to the nearer of its edges. With advances
        // 0, 10, 20, x 16 falls in character 1 and, being past its middle at 15, gives index 2.
        // Left of the text gives 0, right of it the end.
        auto it = std::upper_bound(p.advance.begin(), p.advance.end(), lx);
        index = it == p.advance.begin() ? 0 : int32_t(it - p.advance.begin()) - 1;
        if (index < chars && lx - p.advance[index] > (p.advance[index + 1] - p.advance[index]) / 2)
            index++;
    } else {
        int drawnIndex = 0;
        int trailing = 0;
        pango_layout_xy_to_index(p.layout, int(lx * PANGO_SCALE), int((y - p.y) * PANGO_SCALE), &drawnIndex, &trailing);
        const std::vector<int32_t>& d = p.display.drawn;
        auto it = std::upper_bound(d.begin(), d.end(), drawnIndex);
        // Pango answers with a byte index into the drawn text, which is turned into a character
        // index; trailing is above 0 when the point is in the later half, and moves the result
        // past it.
        index = (it == d.begin() ? 0 : int32_t(it - d.begin()) - 1) + trailing;
    }
    // Keeps the index within source, whose last entry, at chars, is the paragraph's end.
    index = std::clamp(index, 0, chars);
    return p.start + p.display.source[index];
}

void TextLayout::PointAt(int32_t offset, float* x, float* top, float* height) const
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    if (fParagraphs.empty()) {
        *x = 0;
        *top = 0;
        *height = fLineHeight;
        return;
    }
    const Paragraph& p = _ParagraphAtOffset(offset);
    int32_t index = _CharIndex(p, offset - p.start);
    float align = _AlignOffset(p);
    if (p.IsLong()) {
        *x = align + p.advance[index];
        *top = p.y;
        *height = fLineHeight;
        return;
    }
    PangoRectangle strong;
    // The strong position is where text of the layout's base direction would be inserted; it is
    // the one used where directions meet and there are two.
    pango_layout_get_cursor_pos(p.layout, p.display.drawn[index], &strong, nullptr);
    *x = align + FromPango(strong.x);
    *top = p.y + FromPango(strong.y);
    *height = std::max(1.0f, FromPango(strong.height));
}

// A long paragraph, or one without a pango line for the offset, keeps its whole range; otherwise
// the range narrows to the wrapped line.
void TextLayout::LineRange(int32_t offset, int32_t* start, int32_t* end) const
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    if (fParagraphs.empty()) {
        *start = *end = 0;
        return;
    }
    const Paragraph& p = _ParagraphAtOffset(offset);
    *start = p.start;
    *end = p.start + int32_t(p.source.size());
    if (p.IsLong())
        return;
    int32_t index = _CharIndex(p, offset - p.start);
    int line = 0;
    int xPos = 0;
    pango_layout_index_to_line_x(p.layout, p.display.drawn[index], FALSE, &line, &xPos);
    PangoLayoutLine* l = pango_layout_get_line_readonly(p.layout, line);
    if (!l)
        return;
    *start = p.start + p.display.ToSource(l->start_index);
    bool last = line == pango_layout_get_line_count(p.layout) - 1;
    if (!last) {
        // A wrapped line ends before the character that starts the next one.
        int32_t next = p.display.ToSource(l->start_index + l->length);
        // For "hello world" wrapped after the space, the next line starts at 6 and this one ends
        // at 5, because a caret at 6 is shown on the next line.
        const std::string_view s(p.source);
        *end = p.start + int32_t(PrevChar(s, size_t(next)));
    }
}

void TextLayout::SelectionRects(int32_t from, int32_t to, std::vector<BRect>* rects) const
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    rects->clear();
    if (from >= to)
        return;
    for (const Paragraph& p : fParagraphs) {
        int32_t pEnd = p.start + int32_t(p.source.size());
        // A paragraph ending exactly at from is kept, because its newline can still be selected.
        if (pEnd < from || p.start >= to)
            continue;
        if (p.start > to)
            break;
        int32_t a = std::max(from, p.start) - p.start;
        int32_t b = std::min(to, pEnd) - p.start;
        // A selected newline is shown as 4 extra units, so that an empty paragraph inside a
        // selection is visible.
        bool newline = to > pEnd; // the selection runs on past the end of the paragraph
        float align = _AlignOffset(p);
        if (p.IsLong()) {
            float x1 = align + p.advance[_CharIndex(p, a)];
            float x2 = align + p.advance[_CharIndex(p, b)] + (newline ? 4 : 0);
            // A BRect covers its edge pixels, hence the 1 taken off: from 0 to 4 is the rect 0 to
            // 3.
            rects->push_back(BRect(x1, p.y, x2 - 1, p.y + p.height - 1));
            continue;
        }
        int da = p.display.ToDrawn(a);
        int db = p.display.ToDrawn(b);
        PangoLayoutIter* iter = pango_layout_get_iter(p.layout);
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            int ls = line->start_index;
            int le = line->start_index + line->length;
            int s = std::max(da, ls);
            int e = std::min(db, le);
            bool lastLine = pango_layout_iter_at_last_line(iter);
            // Skips lines outside the selection and empty overlaps, except on the last line when
            // the newline is selected. In a do-while, continue goes to the condition, so the
            // iterator still advances.
            if (s > e || (s == e && !(newline && lastLine)))
                continue;
            int xs = 0;
            int xe = 0;
            pango_layout_line_index_to_x(line, s, FALSE, &xs);
            pango_layout_line_index_to_x(line, e, FALSE, &xe);
            // In right-to-left text the later index can have the smaller x, so the two are
            // ordered. Both are relative to the line, whose own place is logical.x.
            float x1 = align + FromPango(logical.x + std::min(xs, xe));
            float x2 = align + FromPango(logical.x + std::max(xs, xe)) + (newline && lastLine ? 4 : 0);
            float top = p.y + FromPango(logical.y);
            float bottom = top + std::max(fLineHeight, FromPango(logical.height));
            if (x2 > x1)
                rects->push_back(BRect(std::floor(x1), top, std::ceil(x2) - 1, bottom - 1));
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
}

// visible is in the layout's coordinates; the origin is added only when moving the cairo point.
// The colour's alpha is not used.
void TextLayout::Draw(cairo_t* cr, float originX, float originY, BRect visible, rgb_color color) const
{
    kit::text::PangoGuard guard(kit::text::PangoLock());
    if (fParagraphs.empty())
        return;
    kit::PainterStateSaver saved(cr);
    cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
    const Paragraph* first = &_ParagraphAtY(visible.top);
    for (const Paragraph* p = first; p != fParagraphs.data() + fParagraphs.size(); p++) {
        // Paragraphs are ordered by y, so all that follow lie below the visible part too.
        if (p->y > visible.bottom)
            break;
        float align = _AlignOffset(*p);
        if (!p->IsLong()) {
            cairo_move_to(cr, originX + align, originY + p->y);
            pango_cairo_show_layout(cr, p->layout);
            continue;
        }
        // Lay out only the characters that meet the visible columns.
        auto lo = std::upper_bound(p->advance.begin(), p->advance.end(), visible.left - align);
        auto hi = std::upper_bound(p->advance.begin(), p->advance.end(), visible.right - align);
        // One character more than needed is taken on each side, where there is one. With
        // characters 10 wide and 25 to 44 visible, lo is 3 and hi is 5, so a is 1 and b is 6:
        // characters 1 to 5 are drawn, though 2 to 4 would cover it.
        int32_t a = std::max<int32_t>(0, int32_t(lo - p->advance.begin()) - 2);
        int32_t b = std::min<int32_t>(p->display.CountChars(), int32_t(hi - p->advance.begin()) + 1);
        if (a >= b)
            continue;
        int32_t da = p->display.drawn[a];
        int32_t db = p->display.drawn[b];
        PangoLayout* piece = pango_layout_new(fContext);
        pango_layout_set_single_paragraph_mode(piece, TRUE);
        pango_layout_set_font_description(piece, fFontDescription);
        kit::text::SetShownText(piece, p->display.text.data() + da, size_t(db - da), kit::text::Terminators::Present);
        // The piece starts at its first character's cached x, so whatever pango spaces differently
        // inside it does not add up along the paragraph.
        cairo_move_to(cr, originX + align + p->advance[a], originY + p->y);
        pango_cairo_show_layout(cr, piece);
        g_object_unref(piece);
    }
}

} // namespace textview
