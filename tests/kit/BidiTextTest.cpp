// Text from outside cannot show itself in another order than it is stored in: bidirectional controls
// are drawn as visible marks and reorder nothing, and every label or cell is a left-to-right paragraph
// of its own. Checked on the text engine's layouts (where each character lands) and on a label's pixels.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <StringView.h>
#include <TextView.h>
#include <Window.h>

#include "TextEngine.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// The left edge, in pixels, of the character at byte index in the text as laid out.
double XOf(const kit::text::LayoutInfo& info, int index)
{
    PangoRectangle pos;
    pango_layout_index_to_pos(info.layout, index, &pos);
    return double(std::min(pos.x, pos.x + pos.width)) / PANGO_SCALE;
}

struct BidiCase {
    const char* what;
    const char* open;  // the control before "gnp.exe"
    const char* close; // and after it
};

const BidiCase kControls[] = {
    {"RLO ... PDF", "\xE2\x80\xAE", "\xE2\x80\xAC"},
    {"RLE ... PDF", "\xE2\x80\xAB", "\xE2\x80\xAC"},
    {"LRO ... PDF", "\xE2\x80\xAD", "\xE2\x80\xAC"},
    {"LRE ... PDF", "\xE2\x80\xAA", "\xE2\x80\xAC"},
    {"RLI ... PDI", "\xE2\x81\xA7", "\xE2\x81\xA9"},
    {"LRI ... PDI", "\xE2\x81\xA6", "\xE2\x81\xA9"},
    {"FSI ... PDI", "\xE2\x81\xA8", "\xE2\x81\xA9"},
    {"RLM ... LRM", "\xE2\x80\x8F", "\xE2\x80\x8E"},
    {"unclosed RLO", "\xE2\x80\xAE", ""},
};

// Each column's ink (the darkness summed over rows [top, top + 25)), from the first to the last
// inked column of the window's first 400 columns.
std::vector<int> InkColumns(BWindow* window, int top)
{
    std::vector<int> columns;
    const rgb_color bg = Pixel(window, 399, top + 1);
    const int paper = bg.red + bg.green + bg.blue;
    for (int x = 0; x < 400; ++x) {
        int sum = 0;
        for (int y = top; y < top + 25; ++y) {
            rgb_color p = Pixel(window, x, y);
            sum += std::max(0, paper - (p.red + p.green + p.blue));
        }
        columns.push_back(sum);
    }
    auto first = std::find_if(columns.begin(), columns.end(), [](int v) { return v > 0; });
    auto last = std::find_if(columns.rbegin(), columns.rend(), [](int v) { return v > 0; }).base();
    return first < last ? std::vector<int>(first, last) : std::vector<int>();
}

// Whether the last columns of a and b (as many as word has, less two) are the same ink.
void ExpectSameWordAtTheEnd(const std::vector<int>& word, const std::vector<int>& a, const std::vector<int>& b)
{
    ASSERT_FALSE(word.empty());
    ASSERT_GT(a.size(), word.size() + 4) << "the mark is invisible";
    ASSERT_EQ(a.size(), b.size());
    const size_t n = word.size() - 2;
    int differ = 0;
    for (size_t i = 0; i < n; ++i)
        differ += std::abs(a[a.size() - 1 - i] - b[b.size() - 1 - i]) > 3 * 255;
    EXPECT_EQ(differ, 0) << "gnp.exe is not drawn as stored";
}

// Unicode's whole Bidi_Control set.
const struct {
    const char* name;
    const char* utf8;
} kEveryControl[] = {
    {"ALM", "\xD8\x9C"},     {"LRM", "\xE2\x80\x8E"}, {"RLM", "\xE2\x80\x8F"}, {"LRE", "\xE2\x80\xAA"},
    {"RLE", "\xE2\x80\xAB"}, {"PDF", "\xE2\x80\xAC"}, {"LRO", "\xE2\x80\xAD"}, {"RLO", "\xE2\x80\xAE"},
    {"LRI", "\xE2\x81\xA6"}, {"RLI", "\xE2\x81\xA7"}, {"FSI", "\xE2\x81\xA8"}, {"PDI", "\xE2\x81\xA9"},
};

// The ink of a label, a text view and a list cell that each show text, as InkColumns reads them.
struct ThreeViews {
    std::vector<int> label, textView, cell;
};

ThreeViews DrawInThreeViews(const std::string& text)
{
    auto* window = new BWindow(BRect(10, 10, 409, 209), "bidi", B_TITLED_WINDOW, 0);
    window->AddChild(new BStringView(BRect(0, 0, 399, 24), "label", text.c_str()));
    auto* view = new BTextView(BRect(0, 40, 399, 64), "view", BRect(2, 2, 397, 22), B_FOLLOW_NONE, B_WILL_DRAW);
    window->AddChild(view);
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(BRect(0, 80, 399, 189), &container, nullptr, B_FOLLOW_NONE, B_WILL_DRAW,
                                    B_SINGLE_SELECTION_LIST, false, false, false, false, B_NO_BORDER, be_plain_font);
    list->AddColumn(new CLVColumn("", 380, CLV_SORT_KEYABLE, 20));
    auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
    row->SetColumnContent(0, text.c_str(), true);
    list->AddItem(row.get());
    window->AddChild(container);
    RunLocked(window, [&] { view->SetText(text.c_str()); });
    window->Show();
    EXPECT_TRUE(WaitIdle(window));
    ThreeViews ink;
    ink.label = InkColumns(window, 0);
    ink.textView = InkColumns(window, 40);
    const int rowTop = RunLocked(window, [&] { return int(list->ConvertToWindow(list->ItemFrame(0)).top); });
    ink.cell = InkColumns(window, rowTop);
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
    return ink;
}

// Whether marked ends with the same ink as plain, over as many columns as word has less two: what
// follows the control is drawn as it is without it.
void ExpectSameEnd(const std::vector<int>& word, const std::vector<int>& marked, const std::vector<int>& plain)
{
    ASSERT_GT(word.size(), 4u);
    ASSERT_GE(plain.size(), word.size());
    ASSERT_GT(marked.size(), plain.size() + 4) << "the control is invisible";
    const size_t n = word.size() - 2;
    int differ = 0;
    for (size_t i = 0; i < n; ++i)
        differ += std::abs(marked[marked.size() - 1 - i] - plain[plain.size() - 1 - i]) > 3 * 255;
    EXPECT_EQ(differ, 0) << "the numbers after the control are not drawn as stored";
}

} // namespace

TEST(BidiText, TheClassificationNamesEveryBidirectionalControl)
{
    for (int32_t c : {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069})
        EXPECT_TRUE(kit::utf8::IsBidiControl(c)) << std::hex << c;
    for (int32_t c : {0x200D, 0x2010, 0x2029, 0x202F, 0x2065, 0x206A, 0x061B, 0x061D, int('a'), 0x05D0, -1})
        EXPECT_FALSE(kit::utf8::IsBidiControl(c)) << std::hex << c;
}

TEST(BidiText, ControlsAreVisibleAndTheTextKeepsItsStoredOrder)
{
    TestApp app;
    const BFont font(be_plain_font);
    kit::text::PangoGuard guard(kit::text::PangoLock());
    for (const BidiCase& c : kControls) {
        SCOPED_TRACE(c.what);
        const std::string open = c.open;
        const std::string text = open + "gnp.exe" + c.close + " RTL-override";
        const kit::text::LayoutInfo& info = kit::text::Layout(font, text);
        // Where the letters lie in the text as laid out (which may hold more than the stored text).
        const std::string laidOut = pango_layout_get_text(info.layout);
        const int g = int(laidOut.find("gnp")), e = g + 4; // "g" of gnp, "e" of exe
        ASSERT_GE(g, 0);
        EXPECT_LT(XOf(info, g), XOf(info, g + 1));
        EXPECT_LT(XOf(info, g), XOf(info, e)) << "gnp.exe is drawn as stored, not as exe.png";
        EXPECT_LT(XOf(info, e), XOf(info, int(laidOut.find("RTL")))) << "nothing after the value moved before it";
        // The control takes room of its own, as a control character's mark does.
        const float plain = kit::text::Layout(font, std::string("gnp.exe") + " RTL-override").width;
        EXPECT_GT(info.width, plain + 4) << "the control is invisible";
    }
    const float c0 = kit::text::Layout(font, std::string("a\x01"
                                                         "b"))
                         .width;
    EXPECT_GT(c0, kit::text::Layout(font, std::string("ab")).width + 4) << "a C0 control shows as a mark too";
}

TEST(BidiText, EveryTextIsALeftToRightParagraphOfItsOwn)
{
    TestApp app;
    const BFont font(be_plain_font);
    kit::text::PangoGuard guard(kit::text::PangoLock());
    // Hebrew first: pango would make it a right-to-left paragraph, and the "!" that ends it would be
    // drawn at its left end; in a left-to-right paragraph it stays at the right end, where it was typed.
    const std::string text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D!";
    const kit::text::LayoutInfo& info = kit::text::Layout(font, text);
    PangoLayoutLine* line = pango_layout_get_line_readonly(info.layout, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->resolved_dir, PANGO_DIRECTION_LTR);
    EXPECT_GT(XOf(info, int(text.find('!'))), XOf(info, 0));
    // The word itself still reads right to left: its first letter is its rightmost.
    EXPECT_GT(XOf(info, 0), XOf(info, 2));
}

// A label's pixels: "RLO gnp.exe PDF" draws the same word, column for column, as "LRO gnp.exe PDF"
// (whose override changes nothing), after a visible mark; reordered it would draw "exe.png".
TEST(BidiText, ALabelDrawsTheValueInItsStoredOrder)
{
    TestApp app;
    auto* window = new BWindow(BRect(10, 10, 409, 129), "bidi", B_TITLED_WINDOW, 0);
    auto* plain = new BStringView(BRect(0, 0, 399, 24), "plain", "gnp.exe");
    auto* ltr = new BStringView(BRect(0, 40, 399, 64), "ltr", "\xE2\x80\xADgnp.exe\xE2\x80\xAC");
    auto* rtl = new BStringView(BRect(0, 80, 399, 104), "rtl", "\xE2\x80\xAEgnp.exe\xE2\x80\xAC");
    window->AddChild(plain);
    window->AddChild(ltr);
    window->AddChild(rtl);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    ExpectSameWordAtTheEnd(InkColumns(window, 0), InkColumns(window, 40), InkColumns(window, 80));
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
}

// A text view (a text field, the status line) draws the value in its stored order too, after the
// marks, while its text and offsets stay those stored: the caret steps through "gnp.exe" left to right.
TEST(BidiText, ATextViewDrawsTheValueInItsStoredOrder)
{
    TestApp app;
    auto* window = new BWindow(BRect(10, 10, 409, 129), "bidi", B_TITLED_WINDOW, 0);
    std::vector<BTextView*> views;
    const char* texts[] = {"gnp.exe", "\xE2\x80\xADgnp.exe\xE2\x80\xAC", "\xE2\x80\xAEgnp.exe\xE2\x80\xAC"};
    for (int i = 0; i < 3; ++i) {
        views.push_back(new BTextView(BRect(0, 40 * i, 399, 40 * i + 24), "view", BRect(2, 2, 397, 22), B_FOLLOW_NONE,
                                      B_WILL_DRAW));
        window->AddChild(views.back());
    }
    RunLocked(window, [&] {
        for (int i = 0; i < 3; ++i)
            views[i]->SetText(texts[i]);
    });
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    ExpectSameWordAtTheEnd(InkColumns(window, 0), InkColumns(window, 40), InkColumns(window, 80));

    BTextView* rtl = views[2];
    EXPECT_EQ(RunLocked(window, [&] { return std::string(rtl->Text()); }), texts[2]);
    // The caret before each stored character of the word, and after the closing control.
    std::vector<float> x = RunLocked(window, [&] {
        std::vector<float> xs;
        for (int32 offset = 3; offset <= 3 + 7 + 3; ++offset)
            if (offset <= 10 || offset == 13)
                xs.push_back(rtl->PointAt(offset).x);
        return xs;
    });
    for (size_t i = 1; i < x.size(); ++i)
        EXPECT_GT(x[i], x[i - 1]) << "caret " << i;
    // A click lands on the character drawn there: half way into the "n" is offset 4 or 5.
    const int32 hit = RunLocked(window, [&] {
        const float mid = (rtl->PointAt(4).x + rtl->PointAt(5).x) / 2;
        return rtl->OffsetAt(BPoint(mid - 1, rtl->PointAt(4).y + 4));
    });
    EXPECT_EQ(hit, 4);
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
}

// "x", a control and "12 34 56": numbers after a strong right-to-left character (RLM, ALM) or inside
// a run that an embedding, override or isolate opens would be drawn "56 34 12". With every one of
// Unicode's bidirectional controls, a label, a text view and a list cell draw the numbers as they
// are stored, as without the control, after the control's visible mark.
TEST(BidiText, NoBidirectionalControlReordersALabelATextViewOrACell)
{
    TestApp app;
    const ThreeViews word = DrawInThreeViews("12 34 56");
    const ThreeViews plain = DrawInThreeViews("x12 34 56");
    for (const auto& control : kEveryControl) {
        SCOPED_TRACE(control.name);
        const ThreeViews marked = DrawInThreeViews(std::string("x") + control.utf8 + "12 34 56");
        {
            SCOPED_TRACE("label");
            ExpectSameEnd(word.label, marked.label, plain.label);
        }
        {
            SCOPED_TRACE("text view");
            ExpectSameEnd(word.textView, marked.textView, plain.textView);
        }
        {
            SCOPED_TRACE("cell");
            ExpectSameEnd(word.cell, marked.cell, plain.cell);
        }
    }
}

// The same on the layouts: where each character lands, for each control, in a label's layout and in
// a text view's caret positions (which follow the stored text's offsets one to one).
TEST(BidiText, EveryBidirectionalControlLeavesTheStoredOrder)
{
    TestApp app;
    auto* window = new BWindow(BRect(10, 10, 409, 69), "bidi", B_TITLED_WINDOW, 0);
    auto* view = new BTextView(BRect(0, 0, 399, 24), "view", BRect(2, 2, 397, 22), B_FOLLOW_NONE, B_WILL_DRAW);
    window->AddChild(view);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    const BFont font(be_plain_font);
    // After a paragraph separator inside the line too (it ends every run and isolate before it).
    for (const char* before : {"", "a\r", "a\xC2\x85", "a\xE2\x80\xA9", "a\x1e", "a\n"}) {
        for (const auto& control : kEveryControl) {
            SCOPED_TRACE(std::string(control.name) + " after " + testing::PrintToString(std::string(before)));
            const std::string text = std::string(before) + "x" + control.utf8 + "12 34 56";
            {
                kit::text::PangoGuard guard(kit::text::PangoLock());
                const kit::text::LayoutInfo& info = kit::text::Layout(font, text);
                const std::string laidOut = pango_layout_get_text(info.layout);
                const int x = int(laidOut.find('x')), one = int(laidOut.find('1')), three = int(laidOut.find('3')),
                          five = int(laidOut.find('5'));
                EXPECT_LT(XOf(info, x), XOf(info, one));
                EXPECT_LT(XOf(info, one), XOf(info, three));
                EXPECT_LT(XOf(info, three), XOf(info, five));
                EXPECT_GT(info.width, kit::text::Layout(font, std::string(before) + "x12 34 56").width + 4)
                    << "invisible";
            }
            if (std::string(before).find('\n') != std::string::npos)
                continue;                              // a text view's own line break
            const size_t at = std::strlen(before) + 1; // the control's offset
            const std::vector<float> carets = RunLocked(window, [&] {
                view->SetText(text.c_str());
                std::vector<float> xs;
                for (int32 offset = int32(at) - 1; offset <= int32(text.size()); ++offset)
                    if (offset <= int32(at) || offset >= int32(at + std::strlen(control.utf8)))
                        xs.push_back(view->PointAt(offset).x);
                return xs;
            });
            for (size_t i = 1; i < carets.size(); ++i)
                EXPECT_GT(carets[i], carets[i - 1]) << "caret " << i;
        }
    }
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
}

// A label or a cell shows every control as a mark, a tab too; a text view splits its lines at a
// newline alone: a carriage return or a paragraph or line separator stays a mark inside its line.
TEST(BidiText, ControlsInALabelAreMarksAndATextViewBreaksOnlyAtNewlines)
{
    TestApp app;
    const BFont font(be_plain_font);
    {
        kit::text::PangoGuard guard(kit::text::PangoLock());
        const float ab = kit::text::Layout(font, std::string("ab")).width;
        for (const char* c : {"\t", "\n", "\r", "\x1b", "\x7f", "\xC2\x85", "\xC2\x9B", "\x0b", "\x0c"}) {
            const kit::text::LayoutInfo& info = kit::text::Layout(font, std::string("a") + c + "b");
            EXPECT_GT(info.width, ab + 4) << testing::PrintToString(std::string(c));
            EXPECT_EQ(pango_layout_get_line_count(info.layout), 1);
        }
        // A tab is drawn: the label has ink where a blank would leave paper.
        const kit::text::LayoutInfo& tab = kit::text::Layout(font, std::string("\t"));
        EXPECT_GT(tab.inkRight - tab.inkLeft, 2) << "the tab leaves no mark";
    }
    auto* window = new BWindow(BRect(10, 10, 409, 209), "lines", B_TITLED_WINDOW, 0);
    auto* view = new BTextView(BRect(0, 0, 399, 199), "view", BRect(2, 2, 397, 197), B_FOLLOW_NONE, B_WILL_DRAW);
    window->AddChild(view);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    for (const char* c : {"\r", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xC2\x85", "\x0b", "\x0c"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(c)));
        const std::string text = std::string("Class harmless") + c + "Priority 9";
        const auto [first, last] = RunLocked(window, [&] {
            view->SetText(text.c_str());
            return std::make_pair(view->PointAt(0), view->PointAt(int32(text.size())));
        });
        EXPECT_EQ(first.y, last.y) << "the control started a line";
        EXPECT_GT(last.x, first.x);
    }
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
}
