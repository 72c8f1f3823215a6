#include "ShownText.h"

#include <gtest/gtest.h>

#include <string>

using alerts::shownLines;
using alerts::shownValue;

// Every control a value can hold shows as a visible mark, so that no value starts a line or
// reaches a terminal as a control; other text, invalid bytes included, stays as stored.
TEST(ShownText, MarksEveryControlOfAValue)
{
    struct Case {
        std::string stored;
        std::string shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\nb", "a\xE2\x90\x8A"
                 "b"}, // ␊
        {"a\r\nb", "a\xE2\x90\x8D\xE2\x90\x8A"
                   "b"},
        {"a\tb", "a\xE2\x90\x89"
                 "b"},                    // ␉
        {"\x1b[31m", "\xE2\x90\x9B[31m"}, // ␛
        {std::string("a\0b", 3), "a\xE2\x90\x80"
                                 "b"}, // ␀
        {"\x7f", "\xE2\x90\xA1"},      // ␡
        {"\x1f", "\xE2\x90\x9F"},
        {"a\xC2\x85"
         "b",
         "a<U+0085>b"}, // NEL, a C1 control
        {"\xC2\x9B"
         "31m",
         "<U+009B>31m"},          // CSI
        {"\xC2\xA0", "\xC2\xA0"}, // no-break space is no control
        {"a\xE2\x80\xA8"
         "b",
         "a<U+2028>b"},
        {"a\xE2\x80\xA9"
         "b",
         "a<U+2029>b"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xff\xC2", "\xff\xC2"}, // invalid bytes: drawn as U+FFFD by the kit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownValue(c.stored), c.shown) << testing::PrintToString(c.stored);
        EXPECT_EQ(shownValue(c.stored).find('\n'), std::string::npos);
    }
    // A text of lines keeps its own line ends and marks the rest.
    EXPECT_EQ(shownLines("GET /\r\nHost: x\n\x1b", 100), "GET /\xE2\x90\x8D\nHost: x\n\xE2\x90\x9B");
}

TEST(ShownText, ShowsABoundedPartOfALongValue)
{
    const std::string name(1 << 20, 'n');
    const std::string shown = shownValue(name);
    EXPECT_EQ(shown, std::string(alerts::kShownValueBytes, 'n') + " \xE2\x80\xA6 (" +
                         std::to_string(name.size() - alerts::kShownValueBytes) + " more bytes)");
    // Cut at a character's start, never inside one.
    const std::string accents = std::string(9, 'a') + "\xC3\xA9\xC3\xA9";
    EXPECT_EQ(shownValue(accents, 10), std::string(9, 'a') + " \xE2\x80\xA6 (4 more bytes)");
    EXPECT_EQ(shownValue(accents, 11), std::string(9, 'a') + "\xC3\xA9 \xE2\x80\xA6 (2 more bytes)");
    EXPECT_EQ(shownValue("short", 5), "short");

    EXPECT_EQ(shownLines("line 1\nline 2\n", 9), "line 1\nli\n\xE2\x80\xA6 5 more bytes are not shown.\n");
    EXPECT_EQ(shownLines("line 1\nline 2\n", 7), "line 1\n\xE2\x80\xA6 7 more bytes are not shown.\n");
}
