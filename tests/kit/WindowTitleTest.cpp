// A window's title is shown text: the display gets it as labels draw it (the one UTF-8 rule), while
// Title answers what was set.
#include <HeadlessDisplay.h>

#include <Window.h>

#include <gtest/gtest.h>

#include <string>

using namespace kit::headless;

namespace {

struct TitleCase {
    const char* set;
    const char* shown;
};

const TitleCase kTitles[] = {
    {"Brisvane 0.05 - localhost", "Brisvane 0.05 - localhost"},
    {"Brisvane 0.05 - caf\xC3\xA9", "Brisvane 0.05 - caf\xC3\xA9"},
    // A stray byte and a lead byte cut short, as a Server text typed or pasted raw holds them.
    {"local\xFFhost\xC3", "local\xEF\xBF\xBDhost\xEF\xBF\xBD"},
    // An overlong form, a surrogate and a value past U+10FFFF: one mark per byte.
    {"a\xC0\xAF"
     "b",
     "a\xEF\xBF\xBD\xEF\xBF\xBD"
     "b"},
    {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    // A bidirectional control typed or pasted into Server shows as the mark the field shows, and
    // reorders nothing of the title.
    {"Brisvane 0.05 - \xE2\x80\xAEtsohlacol", "Brisvane 0.05 - <RLO>tsohlacol"},
    {"a\xE2\x80\x8F"
     "12 34\xD8\x9C\xE2\x81\xA7x\xE2\x81\xA9",
     "a<RLM>12 34<ALM><RLI>x<PDI>"},
    {"a\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\x8E\xE2\x81\xA6\xE2\x81\xA8",
     "a<LRE><RLE><PDF><LRO><LRM><LRI><FSI>"},
    // Controls show as marks too: no newline or escape reaches the window manager.
    {"host\nname\x1b[1m\x7f", "host\xE2\x90\x8Aname\xE2\x90\x9B[1m\xE2\x90\xA1"},
    {"a\xC2\x85"
     "b",
     "a<U+0085>b"},
};

} // namespace

TEST(WindowTitle, TheDisplayShowsTheSanitisedTitleAtCreationAndAfterSetTitle)
{
    TestApp app;
    for (const TitleCase& c : kTitles) {
        SCOPED_TRACE(c.set);
        auto* window = new BWindow(BRect(10, 10, 109, 109), c.set, B_TITLED_WINDOW, 0);
        window->Show();
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(FindWindow(c.shown), window);
        EXPECT_EQ(RunLocked(window, [&] { return std::string(window->Title()); }), c.set) << "the text as set";

        RunLocked(window, [&] { window->SetTitle("plain"); });
        ASSERT_TRUE(WaitIdle(window));
        ASSERT_EQ(FindWindow("plain"), window);
        RunLocked(window, [&] { window->SetTitle(c.set); });
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(FindWindow(c.shown), window);
        EXPECT_EQ(RunLocked(window, [&] { return std::string(window->Title()); }), c.set);
        RunLocked(window, [&] { window->Quit(); });
        ASSERT_TRUE(WaitGone(window));
    }
}
