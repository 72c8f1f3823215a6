// One UTF-8 rule: a label, a text view and the display's text input read the same bytes alike:
// the same characters, the same invalid bytes (each shown as U+FFFD), and the text ends at NUL.
#include <TextView.h>

#include "TextEngine.h"
#include "text/Utf8.h"
#include "textview/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kBad = "\xEF\xBF\xBD"; // U+FFFD

struct Case {
    const char* what;
    std::string bytes;
    std::string shown; // with U+FFFD for each invalid byte, up to the first NUL
    int chars;         // characters and invalid bytes before the first NUL
};

std::string Bad(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += kBad;
    return s;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"ASCII", "Abc", "Abc", 3},
        {"two, three and four bytes", "\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80", "\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80",
         3},
        {"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", 1},
        {"overlong slash (2 bytes)", "\xC0\xAF", Bad(2), 2},
        {"overlong (3 bytes)", "\xE0\x80\xAF", Bad(3), 3},
        {"overlong NUL", "a\xC0\x80z", "a" + Bad(2) + "z", 4},
        {"high surrogate", "\xED\xA0\x80", Bad(3), 3},
        {"low surrogate", "x\xED\xBF\xBF", "x" + Bad(3), 4},
        {"truncated in the middle",
         "\xE6\x9D"
         "x",
         Bad(2) + "x", 3},
        {"truncated at the end", "a\xF0\x9F\x98", "a" + Bad(3), 4},
        {"stray continuation",
         "\x80"
         "a\xBF",
         kBad + "a" + kBad, 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Bad(4), 4},
        {"lead byte past U+10FFFF", "\xF5\x80\x80\x80", Bad(4), 4},
        {"not a lead byte",
         "\xFF"
         "b",
         kBad + "b", 2},
        {"NUL ends the text", std::string("A\0B", 3), "A", 1},
        {"NUL first", std::string("\0\xC3\xA9", 3), "", 0},
    };
    return cases;
}

} // namespace

TEST(Utf8Rule, ALabelATextViewAndTextInputClassifyTheSameBytesAlike)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // A label: what DrawString shows and whether it can be drawn without a copy.
        const size_t length = kit::text::BoundedLength(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(kit::text::Sanitize(c.bytes.data(), c.bytes.size()), c.shown);
        EXPECT_EQ(kit::text::IsValidUtf8(c.bytes.data(), length), c.shown == c.bytes.substr(0, length));

        // A text view: the text it keeps, its characters and what it hands to pango.
        BTextView view(BRect(0, 0, 99, 19), "text", BRect(0, 0, 99, 19), B_FOLLOW_NONE, B_WILL_DRAW);
        view.SetText(c.bytes.data(), int32(c.bytes.size()));
        const std::string kept(view.Text(), size_t(view.TextLength()));
        EXPECT_EQ(kept, c.bytes.substr(0, length));
        textview::DisplayText drawn = textview::MakeDisplayText(kept, false);
        EXPECT_EQ(drawn.text, c.shown);
        EXPECT_EQ(drawn.CountChars(), c.chars);

        // Text input: the keys SDL's text event is split into (its text ends at NUL too).
        std::vector<std::string> keys = kit::utf8::SplitChars(c.bytes.c_str());
        EXPECT_EQ(int(keys.size()), c.chars);
        std::string typed;
        for (const std::string& key : keys)
            typed += kit::text::Sanitize(key.data(), key.size());
        EXPECT_EQ(typed, c.shown);
    }
}

TEST(Utf8Rule, CharacterStepsAndWordsKeepInvalidBytesApart)
{
    // "é", an invalid byte, "東", a space, "ab": steps forward and back land on the same starts.
    const std::string text = "\xC3\xA9\xFF\xE6\x9D\xB1 ab";
    const std::vector<size_t> starts = {0, 2, 3, 6, 7, 8, 9};
    size_t off = 0;
    for (size_t i = 1; i < starts.size(); i++) {
        off = kit::utf8::NextChar(text, off);
        EXPECT_EQ(off, starts[i]);
        EXPECT_EQ(kit::utf8::PrevChar(text, off), starts[i - 1]);
    }
    EXPECT_EQ(kit::utf8::NextChar(text, 9), text.size());
    EXPECT_EQ(kit::utf8::CharStartAtOrBefore(text, 4), 3u); // inside "東"
    size_t start, end;
    kit::utf8::WordAround(text, 0, &start, &end);
    EXPECT_EQ(start, 0u); // the invalid byte is no letter: the word is "é" alone
    EXPECT_EQ(end, 2u);
    kit::utf8::WordAround(text, 8, &start, &end);
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 9u);
    // Word motion (Ctrl-Left and Ctrl-Right) skips the gap, then the word.
    EXPECT_EQ(kit::utf8::WordStartBefore(text, text.size()), 7u);
    EXPECT_EQ(kit::utf8::WordStartBefore(text, 7), 3u); // the space, then "東"
    EXPECT_EQ(kit::utf8::WordStartBefore(text, 3), 0u); // the invalid byte, then "é"
    EXPECT_EQ(kit::utf8::WordEndAfter(text, 0), 2u);
    EXPECT_EQ(kit::utf8::WordEndAfter(text, 2), 6u);
    EXPECT_EQ(kit::utf8::WordEndAfter(text, 6), text.size());
}
