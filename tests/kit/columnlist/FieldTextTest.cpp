// Cell texts as a copy or a saved file writes them: controls made visible,
// fields quoted where tab-separated text or CSV needs it, and nothing else
// changed.
#include <FieldText.h>

#include <gtest/gtest.h>

#include <string>

using kit::FieldFormat;
using kit::FieldText;

namespace {

// Each row of the table is run through FieldText twice, once per format, and compared byte for
// byte. The two expected columns differ just where a comma alone forces quotes in CSV. Controls
// are replaced rather than quoted, so a carriage return gives a sign and no quotes, while a tab or
// newline stays as it is inside quotes.
TEST(FieldText, ControlsAreSignsAndFieldsAreQuotedWhereNeeded)
{
    struct Case {
        const char* name;
        // A std::string with an explicit length lets the NUL case carry its zero byte; a plain C
        // string would end at "a".
        std::string field;
        const char* tab; // tab-separated
        const char* csv;
    };
    // A C0 control n becomes the bytes E2 90 (80 + n), so ESC, 0x1B, turns into E2 90 9B; DEL has
    // its own sign, E2 90 A1. Bytes that are not valid UTF-8 each become one EF BF BD, so the
    // cut-off pair E2 82 gives two. Literals are split before "b" because a hex escape would take
    // that letter as another digit.
    const Case cases[] = {
        {"plain", "ET SCAN nmap", "ET SCAN nmap", "ET SCAN nmap"},
        {"empty", "", "", ""},
        {"comma only matters to CSV", "a,b", "a,b", "\"a,b\""},
        {"tab", "a\tb", "\"a\tb\"", "\"a\tb\""},
        {"newline", "line 1\nline 2", "\"line 1\nline 2\"", "\"line 1\nline 2\""},
        {"inner quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"a lone quote", "\"", "\"\"\"\"", "\"\"\"\""},
        {"escape sequence", "\x1b[31mred", "\xE2\x90\x9B[31mred", "\xE2\x90\x9B[31mred"},
        {"carriage return", "a\rb",
         "a\xE2\x90\x8D"
         "b",
         "a\xE2\x90\x8D"
         "b"},
        {"NUL", std::string("a\0b", 3),
         "a\xE2\x90\x80"
         "b",
         "a\xE2\x90\x80"
         "b"},
        {"unit separator", "a\x1f", "a\xE2\x90\x9F", "a\xE2\x90\x9F"},
        {"DEL", "a\x7f", "a\xE2\x90\xA1", "a\xE2\x90\xA1"},
        {"C1 control (CSI)",
         "a\xC2\x9B"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"C1 next to text", "\xC2\x85\xC2\xA0", "\xEF\xBF\xBD\xC2\xA0", "\xEF\xBF\xBD\xC2\xA0"},
        {"raw 8-bit byte",
         "a\x9b"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated character", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8 stays", "Zürich \xE2\x82\xAC \xF0\x9F\x94\x92", "Zürich \xE2\x82\xAC \xF0\x9F\x94\x92",
         "Zürich \xE2\x82\xAC \xF0\x9F\x94\x92"},
        {"bidirectional mark stays (drawn as a mark)",
         "x\xE2\x80\x8F"
         "1",
         "x\xE2\x80\x8F"
         "1",
         "x\xE2\x80\x8F"
         "1"},
        {"control and quote together", "\"\x07\"\n", "\"\"\"\xE2\x90\x87\"\"\n\"", "\"\"\"\xE2\x90\x87\"\"\n\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldText(c.field, FieldFormat::kTabSeparated), c.tab) << c.name;
        EXPECT_EQ(FieldText(c.field, FieldFormat::kCsv), c.csv) << c.name;
    }
}

TEST(FieldText, NoRawControlLeavesWhateverTheBytes)
{
    // Every byte value, alone and after a lead byte: what comes out holds no
    // C0 control but tab and newline, no DEL and no C1 control.
    for (int lead : {-1, 0xC2, 0xE2, 0xF0}) {
        for (int b = 0; b < 256; ++b) {
            std::string field;
            // A lead of -1 stands for the byte on its own.
            if (lead >= 0)
                field.push_back(char(lead));
            field.push_back(char(b));
            for (FieldFormat format : {FieldFormat::kTabSeparated, FieldFormat::kCsv}) {
                const std::string out = FieldText(field, format);
                for (size_t i = 0; i < out.size(); ++i) {
                    // Where char is signed, bytes from 0x80 up would be negative and wrongly count
                    // as below 0x20.
                    const unsigned char c = static_cast<unsigned char>(out[i]);
                    EXPECT_FALSE(c < 0x20 && c != '\t' && c != '\n') << lead << " " << b;
                    EXPECT_NE(c, 0x7F) << lead << " " << b;
                    // In UTF-8 a C1 control is C2 followed by 80 to 9F. Those bytes after another
                    // lead are ordinary continuation bytes, so just this pair is checked.
                    if (c == 0xC2 && i + 1 < out.size()) {
                        const unsigned char next = static_cast<unsigned char>(out[i + 1]);
                        EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << lead << " " << b;
                    }
                }
            }
        }
    }
}

} // namespace
