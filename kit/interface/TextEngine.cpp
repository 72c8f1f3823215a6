#include "TextEngine.h"
#include "text/Utf8.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>

namespace kit::text {

namespace {

// Fontconfig picks the first installed family of the list.
std::string FamilyList(const std::string& family)
{
    if (family.empty() || family == "Liberation Sans" || family == "Swis721 BT" || family == "Helvetica" ||
        family == "Sans" || family == "sans-serif")
        return "Liberation Sans,DejaVu Sans,sans-serif";
    if (family == "Liberation Mono" || family == "Courier10 BT" || family == "Monospace" || family == "monospace")
        return "Liberation Mono,DejaVu Sans Mono,monospace";
    return family + ",Liberation Sans,DejaVu Sans,sans-serif";
}

std::string MakeFontKey(const BFont& font)
{
    char size[32];
    std::snprintf(size, sizeof size, "|%.3f", font.Size());
    return font.Family() + "|" + font.Style() + size;
}

struct ThreadCache {
    PangoContext* context = nullptr;
    std::unordered_map<std::string, PangoFontDescription*> descriptions;
    std::unordered_map<std::string, font_height> heights;
    struct Entry {
        LayoutInfo info;
        std::list<std::string>::iterator age;
    };
    std::unordered_map<std::string, Entry> layouts;
    std::list<std::string> ages; // most recently used first
    static constexpr size_t kMaxLayouts = 4096;

    ThreadCache()
    {
        PangoGuard guard(PangoLock());
        context = pango_font_map_create_context(FontMap());
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
    }
    ~ThreadCache()
    {
        PangoGuard guard(PangoLock());
        for (auto& [key, entry] : layouts)
            g_object_unref(entry.info.layout);
        for (auto& [key, desc] : descriptions)
            pango_font_description_free(desc);
        g_object_unref(context);
    }

    PangoFontDescription* Description(const BFont& font, const std::string& key)
    {
        auto it = descriptions.find(key);
        if (it != descriptions.end())
            return it->second;
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, FamilyList(font.Family()).c_str());
        const std::string& style = font.Style();
        bool bold = style.find("Bold") != std::string::npos || style.find("bold") != std::string::npos;
        bool italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
        pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(desc, double(font.Size()) * PANGO_SCALE);
        descriptions.emplace(key, desc);
        return desc;
    }
};

ThreadCache& Cache()
{
    thread_local ThreadCache cache;
    return cache;
}

// The key of the font used last in this thread is kept: views draw many strings in one font.
const std::string& FontKey(const BFont& font)
{
    struct Last {
        std::string family, style, key;
        float size = -1;
    };
    thread_local Last last;
    if (font.Size() != last.size || font.Family() != last.family || font.Style() != last.style) {
        last.family = font.Family();
        last.style = font.Style();
        last.size = font.Size();
        last.key = MakeFontKey(font);
    }
    return last.key;
}

constexpr size_t kMeasureChunk = 4000; // characters per piece when measuring long text

thread_local uint64_t tMeasured = 0;

} // namespace

// Sets a layout's text as the kit shows it. Every layout is a paragraph of its own, left to right
// whatever its first letter (no text reorders another, and none flips its own alignment). A
// bidirectional control is shown as pango's mark for it (its abbreviation in a box, as other
// control characters show their code), and kept from reordering anything: one that opens an
// embedding, override or isolate is closed at once by an invisible terminator put after it, and a
// mark (ALM, LRM, RLM), which opens nothing but has a direction of its own, is put inside an
// invisible isolate, so that the text around it sees a neutral character. The text is drawn in the
// order it is stored in. A text view's drawn text carries those terminators and isolates already.
// In a label (one line of text from anywhere) a tab is shown as a mark too, as every other control,
// and a paragraph separator as its picture (SeparatorPicture).
const char* BidiTerminator(int32_t c) { return c >= 0x2066 ? "\xE2\x81\xA9" : "\xE2\x80\xAC"; }

const char* SeparatorPicture(int32_t c)
{
    switch (c) {
    case '\n': return "\xE2\x90\x8A"; // ␊
    case '\r': return "\xE2\x90\x8D"; // ␍
    case 0x1C: return "\xE2\x90\x9C"; // ␜
    case 0x1D: return "\xE2\x90\x9D"; // ␝
    case 0x1E: return "\xE2\x90\x9E"; // ␞
    case 0x85: return "\xE2\x90\xA4"; // ␤
    case 0x2029: return "\xC2\xB6";   // ¶
    }
    return nullptr;
}

namespace {

constexpr std::string_view kIsolate = "\xE2\x81\xA6";    // LRI
constexpr std::string_view kIsolateEnd = "\xE2\x81\xA9"; // PDI

// Whether the text holds anything SetShownText shows apart: a bidirectional control (all of them
// start with 0xE2, ALM with 0xD8) or, in a label, a tab.
bool NeedsShowing(std::string_view all, Terminators terminators)
{
    for (size_t at = 0; at < all.size(); ++at) {
        const char b = all[at];
        if ((b == '\t' || b == '\n' || b == '\r' || (b >= 0x1C && b <= 0x1E)) && terminators == Terminators::Add)
            return true;
        if (b == '\xE2' || b == '\xD8' || b == '\xC2') {
            int n;
            const int32_t c = utf8::DecodeAt(all, at, &n);
            if (utf8::IsBidiControl(c) || (terminators == Terminators::Add && SeparatorPicture(c) != nullptr))
                return true;
        }
    }
    return false;
}

void ShowRange(PangoAttrList* attrs, size_t from, size_t to, PangoShowFlags flags)
{
    PangoAttribute* show = pango_attr_show_new(flags);
    show->start_index = guint(from);
    show->end_index = guint(to);
    pango_attr_list_insert(attrs, show);
}

// Hides [from, to): pango applies the show setting per run of one font, so a font size of its own
// (a small one: what is hidden has no glyph) gives it a run of its own.
void HideRange(PangoAttrList* attrs, size_t from, size_t to)
{
    ShowRange(attrs, from, to, PANGO_SHOW_NONE);
    PangoAttribute* run = pango_attr_size_new_absolute(PANGO_SCALE);
    run->start_index = guint(from);
    run->end_index = guint(to);
    pango_attr_list_insert(attrs, run);
}

// Appends a bidirectional mark inside a hidden isolate, the mark itself shown.
void AppendIsolatedMark(std::string& shown, PangoAttrList* attrs, std::string_view mark)
{
    size_t at = shown.size();
    shown.append(kIsolate);
    HideRange(attrs, at, shown.size());
    at = shown.size();
    shown.append(mark);
    ShowRange(attrs, at, shown.size(), PANGO_SHOW_IGNORABLES);
    at = shown.size();
    shown.append(kIsolateEnd);
    HideRange(attrs, at, shown.size());
}

} // namespace

void SetShownText(PangoLayout* layout, const char* text, size_t length, Terminators terminators)
{
    pango_layout_set_auto_dir(layout, FALSE);
    const std::string_view all(text, length);
    if (!NeedsShowing(all, terminators)) {
        pango_layout_set_text(layout, text, int(length));
        pango_layout_set_attributes(layout, nullptr);
        return;
    }
    std::string shown;
    shown.reserve(length + 16);
    PangoAttrList* attrs = pango_attr_list_new();
    for (size_t off = 0; off < length;) {
        int n;
        int32_t c = utf8::DecodeAt(all, off, &n);
        const size_t start = shown.size();
        if (c == '\t' && terminators == Terminators::Add) {
            shown.push_back('\t');
            ShowRange(attrs, start, shown.size(), PANGO_SHOW_SPACES);
            off += 1;
            continue;
        }
        if (terminators == Terminators::Add && SeparatorPicture(c) != nullptr) {
            shown.append(SeparatorPicture(c));
            off += size_t(n);
            continue;
        }
        if (utf8::IsBidiMark(c) && terminators == Terminators::Add) {
            AppendIsolatedMark(shown, attrs, all.substr(off, size_t(n)));
            off += size_t(n);
            continue;
        }
        if (c == 0x2066 && terminators == Terminators::Present) {
            // A text view's mark in its isolate: LRI, the mark, PDI.
            int m;
            const int32_t mark = utf8::DecodeAt(all, off + size_t(n), &m);
            if (utf8::IsBidiMark(mark) && all.substr(off + size_t(n + m), kIsolateEnd.size()) == kIsolateEnd) {
                AppendIsolatedMark(shown, attrs, all.substr(off + size_t(n), size_t(m)));
                off += size_t(n + m) + kIsolateEnd.size();
                continue;
            }
        }
        shown.append(text + off, size_t(n));
        if (utf8::IsBidiControl(c)) {
            ShowRange(attrs, start, shown.size(), PANGO_SHOW_IGNORABLES);
            if (utf8::OpensBidiRun(c)) {
                const size_t end = shown.size();
                if (terminators == Terminators::Present) {
                    // The text's own terminator follows the control: shown as it stands, hidden below.
                    const std::string_view terminator = BidiTerminator(c);
                    if (all.substr(off + size_t(n), terminator.size()) == terminator) {
                        shown.append(terminator);
                        off += terminator.size();
                    }
                } else {
                    shown.append(BidiTerminator(c));
                }
                HideRange(attrs, end, shown.size());
            }
        }
        off += size_t(n);
    }
    pango_layout_set_text(layout, shown.data(), int(shown.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

namespace {

void CountMeasured(const char* text, size_t length) { tMeasured += uint64_t(g_utf8_strlen(text, gssize(length))); }

} // namespace

uint64_t MeasuredCharacters() { return tMeasured; }

size_t BoundedLength(const char* text, size_t length) { return utf8::TextLength(text, length); }

bool IsValidUtf8(const char* text, size_t length) { return utf8::IsValid(std::string_view(text, length)); }

std::string Sanitize(const char* text, size_t length)
{
    if (text == nullptr)
        return std::string();
    return utf8::Sanitize(std::string_view(text, length));
}

std::string ShownTitle(const char* text, size_t length)
{
    static const char* const kNames[] = {"LRE", "RLE", "PDF", "LRO", "RLO"};
    static const char* const kIsolates[] = {"LRI", "RLI", "FSI", "PDI"};
    const std::string valid = Sanitize(text, length);
    std::string shown;
    shown.reserve(valid.size());
    for (size_t off = 0; off < valid.size();) {
        int n;
        const int32_t c = utf8::DecodeAt(valid, off, &n);
        if ((c >= 0 && c < 0x20) || c == 0x7F) {
            // The control picture U+2400 + c (U+2421 for DEL).
            shown += "\xE2\x90";
            shown.push_back(char(c == 0x7F ? 0xA1 : 0x80 + c));
        } else if (c >= 0x80 && c <= 0x9F) {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", unsigned(c));
            shown += code;
        } else if (utf8::IsBidiControl(c)) {
            // The abbreviation a label's mark shows.
            shown += '<';
            shown += c == 0x061C   ? "ALM"
                     : c == 0x200E ? "LRM"
                     : c == 0x200F ? "RLM"
                     : c >= 0x2066 ? kIsolates[c - 0x2066]
                                   : kNames[c - 0x202A];
            shown += '>';
        } else {
            shown.append(valid, off, size_t(n));
        }
        off += size_t(n);
    }
    return shown;
}

std::string Clip(const std::string& validText, size_t maxChars)
{
    return std::string(utf8::ClipChars(validText, maxChars));
}

std::recursive_mutex& PangoLock()
{
    static auto* lock = new std::recursive_mutex; // never destroyed: threads may end after main
    return *lock;
}

PangoFontMap* FontMap()
{
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

const LayoutInfo& Layout(const BFont& font, const char* validText, size_t length)
{
    ThreadCache& cache = Cache();
    PangoGuard guard(PangoLock());
    const std::string& fontKey = FontKey(font);
    thread_local std::string key;
    key.assign(fontKey);
    key.push_back('\0');
    key.append(validText, length);
    auto it = cache.layouts.find(key);
    if (it != cache.layouts.end()) {
        cache.ages.splice(cache.ages.begin(), cache.ages, it->second.age);
        return it->second.info;
    }
    if (cache.layouts.size() >= ThreadCache::kMaxLayouts) {
        const std::string& oldest = cache.ages.back();
        auto old = cache.layouts.find(oldest);
        g_object_unref(old->second.info.layout);
        cache.layouts.erase(old);
        cache.ages.pop_back();
    }
    PangoLayout* layout = pango_layout_new(cache.context);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, cache.Description(font, fontKey));
    SetShownText(layout, validText, length, Terminators::Add);
    CountMeasured(validText, length);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    LayoutInfo info;
    info.layout = layout;
    info.width = float(logical.width) / PANGO_SCALE;
    info.baseline = float(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    // Antialiasing may touch the pixel beyond the ink box on each side.
    info.inkLeft = PANGO_PIXELS_FLOOR(ink.x) - 1;
    info.inkTop = PANGO_PIXELS_FLOOR(ink.y) - 1;
    info.inkRight = PANGO_PIXELS_CEIL(ink.x + ink.width) + 1;
    info.inkBottom = PANGO_PIXELS_CEIL(ink.y + ink.height) + 1;
    cache.ages.push_front(key);
    auto inserted = cache.layouts.emplace(key, ThreadCache::Entry{info, cache.ages.begin()});
    return inserted.first->second.info;
}

float Width(const BFont& font, const char* text, size_t length)
{
    std::string valid = Sanitize(text, length);
    if (valid.empty())
        return 0;
    if (g_utf8_strlen(valid.c_str(), gssize(valid.size())) <= glong(kMeasureChunk))
        return Layout(font, valid).width;
    // Pango's widths overflow on very long lines: measure in pieces (without caching them).
    ThreadCache& cache = Cache();
    PangoGuard guard(PangoLock());
    const std::string& fontKey = FontKey(font);
    PangoLayout* layout = pango_layout_new(cache.context);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, cache.Description(font, fontKey));
    double total = 0;
    const char* p = valid.c_str();
    const char* end = p + valid.size();
    while (p < end) {
        const char* q = p;
        for (size_t n = 0; n < kMeasureChunk && q < end; n++)
            q = g_utf8_next_char(q);
        SetShownText(layout, p, size_t(q - p), Terminators::Add);
        CountMeasured(p, size_t(q - p));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        total += double(logical.width) / PANGO_SCALE;
        p = q;
    }
    g_object_unref(layout);
    return float(total);
}

void Height(const BFont& font, font_height* height)
{
    ThreadCache& cache = Cache();
    PangoGuard guard(PangoLock());
    const std::string& key = FontKey(font);
    auto it = cache.heights.find(key);
    if (it == cache.heights.end()) {
        PangoFontMetrics* metrics = pango_context_get_metrics(cache.context, cache.Description(font, key), nullptr);
        font_height h;
        h.ascent = float(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        h.descent = float(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        float lineHeight = float(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
        h.leading = std::max(0.0f, lineHeight - h.ascent - h.descent);
        pango_font_metrics_unref(metrics);
        it = cache.heights.emplace(key, h).first;
    }
    *height = it->second;
}

} // namespace kit::text
