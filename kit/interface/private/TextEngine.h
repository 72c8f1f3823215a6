// Kit-internal text engine: UTF-8 sanitising and cached pango layouts and metrics. The caches belong to
// the calling thread; the font map under them is shared (see PangoLock), so all of this is thread-safe.
#pragma once

#include <Font.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontMap PangoFontMap;

namespace kit::text {

// Pango's font maps are not thread-safe, and one per thread (pango's default) makes every window
// find, load and measure its fonts again on its first frame. The kit keeps one font map for the
// process instead, and makes every pango call on its contexts, layouts and fonts holding this lock.
// The lock is innermost: nothing is called under it that could take another lock of the kit.
std::recursive_mutex& PangoLock();
using PangoGuard = std::lock_guard<std::recursive_mutex>;
PangoFontMap* FontMap();

// Whether the bytes are valid UTF-8 without NUL.
bool IsValidUtf8(const char* text, size_t length);
// The text with every invalid byte sequence replaced by U+FFFD; stops at a NUL byte.
std::string Sanitize(const char* text, size_t length);
// The length up to the first NUL within length.
size_t BoundedLength(const char* text, size_t length);

struct LayoutInfo {
    PangoLayout* layout = nullptr; // single line, owned by the cache
    float width = 0;               // logical width in pixels
    float baseline = 0;            // distance from the top of the layout to the baseline
    // Where the glyphs leave ink, in whole pixels from the layout's top-left corner.
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

// A laid-out single line of text (already valid UTF-8, at most a few thousand characters), cached.
const LayoutInfo& Layout(const BFont& font, const char* validText, size_t length);
inline const LayoutInfo& Layout(const BFont& font, const std::string& validText)
{
    return Layout(font, validText.data(), validText.size());
}
// Width of any text (sanitised, measured in pieces when very long).
float Width(const BFont& font, const char* text, size_t length);
void Height(const BFont& font, font_height* height);
// Sets a layout's text as the kit shows text: a left-to-right paragraph of its own, bidirectional
// controls shown as marks and kept from reordering anything by a hidden terminator after each one
// that opens a run and a hidden isolate around each mark (ALM, LRM, RLM). The terminators and
// isolates are put in (Add: a label, whose tabs are shown as marks too), unless the text already
// carries them (Present: a text view's drawn text, which keeps them inside the control's character
// so that offsets map to its text).
enum class Terminators { Add, Present };
void SetShownText(PangoLayout* layout, const char* text, size_t length, Terminators terminators);
// The visible picture drawn for a character that bidirectional text takes as a paragraph separator
// (newline, carriage return, U+001C to U+001E, U+0085, U+2029: "␊", "␍", ..., "¶"), or null. Drawn
// as itself such a character would end every embedding and isolate before it and let the marks
// after it reorder again; as a picture it is a neutral character of its line.
const char* SeparatorPicture(int32_t c);
// The terminator that closes a run opened by the control c at once (PDF or PDI, three bytes).
const char* BidiTerminator(int32_t c);
// Characters this thread has handed to pango to lay out or measure so far (layouts found in the cache
// do not count): what drawing a text costs, for tests that check it follows what is seen.
uint64_t MeasuredCharacters();
// A window's title as the display shows it, where the kit cannot draw marks: sanitised, each C0
// control and DEL as its control picture (U+2400 to U+241F, U+2421), each C1 control as "<U+0085>"
// and each bidirectional control as the abbreviation its mark in a label shows ("<RLO>"), so that
// the title shows what a field holding the text shows and nothing in it reorders the title.
std::string ShownTitle(const char* text, size_t length);
// Cuts valid UTF-8 text to at most maxChars characters.
std::string Clip(const std::string& validText, size_t maxChars);

} // namespace kit::text
