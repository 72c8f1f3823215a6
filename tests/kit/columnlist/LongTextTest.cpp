// A cell whose text is very long (a signature name of a megabyte) costs what can be seen: the list
// lays out and measures no more characters for it than the cell's width allows, whatever the text's
// length, and draws the same pixels as for a shorter text with the same start.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <Window.h>

#include "TextEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

struct Drawn {
    std::vector<rgb_color> pixels;
    uint64_t measured = 0;
};

// A list of ten rows whose first (truncating) cell holds name, drawn once; its pixels and the
// characters that drawing it measured.
Drawn DrawList(const std::string& name)
{
    auto* window = new BWindow(BRect(100, 100, 459, 339), "Long", B_TITLED_WINDOW, B_NOT_RESIZABLE);
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(BRect(10, 10, 309, 209), &container, nullptr, B_FOLLOW_NONE,
                                    B_WILL_DRAW | B_FRAME_EVENTS, B_SINGLE_SELECTION_LIST, false, false, false, false,
                                    B_FANCY_BORDER, be_plain_font);
    list->AddColumn(new CLVColumn("Description", 150, CLV_SORT_KEYABLE, 20));
    list->AddColumn(new CLVColumn("Type", 60, CLV_SORT_KEYABLE, 20));
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
    for (int i = 0; i < 10; ++i) {
        auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
        row->SetColumnContent(0, name.c_str(), true);
        row->SetColumnContent(1, "tcp");
        list->AddItem(row.get());
        rows.push_back(std::move(row));
    }
    window->AddChild(container);
    Drawn drawn;
    const uint64_t before = RunLocked(window, [] { return kit::text::MeasuredCharacters(); });
    window->Show();
    EXPECT_TRUE(WaitIdle(window));
    drawn.measured = RunLocked(window, [] { return kit::text::MeasuredCharacters(); }) - before;
    for (int y = 10; y < 220; ++y)
        for (int x = 10; x < 320; ++x)
            drawn.pixels.push_back(Pixel(window, x, y));
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
    return drawn;
}

bool Same(const std::vector<rgb_color>& a, const std::vector<rgb_color>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    return true;
}

} // namespace

TEST(LongText, AMegabyteNameInACellMeasuresWhatTheCellShows)
{
    TestApp app;
    const std::string start = "ET POLICY \xC3\xA9tonnant: a signature name that goes on and on ";
    std::string tenKb = start, oneMb = start;
    // Many-byte characters too, so that a cut could fall inside one.
    while (tenKb.size() < 10 * 1024)
        tenKb += "x\xE2\x82\xAC";
    while (oneMb.size() < 1024 * 1024)
        oneMb += "x\xE2\x82\xAC";
    Drawn shortText = DrawList(tenKb);
    Drawn longText = DrawList(oneMb);
    EXPECT_TRUE(Same(shortText.pixels, longText.pixels)) << "the same start draws the same cell";
    // The whole window (headers, the other column, ten cells) in a few thousand characters; the text
    // alone has over 500,000.
    EXPECT_LT(longText.measured, 20000u);
    EXPECT_LT(longText.measured, shortText.measured + 2000) << "no more than for a ten-kilobyte name";
}
