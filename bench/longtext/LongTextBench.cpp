// The alert list with very long signature names (200 KB and 1 MB, as the real schema's index
// accepts), against the same list with names of 60 bytes, measured in the same run: the time to
// the first frame of a window of 25 rows, and per wheel notch (three rows further, so that three
// new rows are drawn). Goal: a long name costs what a short one does (ratio <= 2). The same for a
// text view as the alert details window has one (fixed font, wrapping, read-only, in a scroll view):
// the time from setting a text of 40 lines, one of them the name, to the frame that shows it (goal:
// under 100 ms, as setting a text reads all of it once), and per wheel notch (goal: ratio <= 2).
//
// Usage: bench_longtext [--repeat R]
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <ScrollView.h>
#include <TextView.h>
#include <Window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

constexpr int kRows = 400;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Times {
    double firstFrame = 0;
    double notch = 0;
};

// Each row's name differs in its first characters, as real names do, so no cell shares a layout.
Times Measure(size_t nameBytes, int notches)
{
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
    for (int i = 0; i < kRows; ++i) {
        std::string name = "ET POLICY signature " + std::to_string(i) + " ";
        while (name.size() < nameBytes)
            name += "overlong signature name ";
        name.resize(nameBytes);
        auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
        row->SetColumnContent(0, std::to_string(i).c_str(), true);
        row->SetColumnContent(1, name.c_str(), true);
        row->SetColumnContent(2, "TCP", true);
        rows.push_back(std::move(row));
    }
    auto* window = new BWindow(BRect(50, 50, 629, 569), "long", B_TITLED_WINDOW, B_NOT_RESIZABLE);
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(BRect(0, 0, 559, 499), &container, nullptr, B_FOLLOW_NONE,
                                    B_WILL_DRAW | B_FRAME_EVENTS, B_SINGLE_SELECTION_LIST, true, true, true, true,
                                    B_FANCY_BORDER, be_plain_font);
    list->AddColumn(new CLVColumn("SID", 25, CLV_SORT_KEYABLE, 20));
    list->AddColumn(new CLVColumn("Description", 150, CLV_SORT_KEYABLE, 20));
    list->AddColumn(new CLVColumn("Type", 40, CLV_SORT_KEYABLE, 20));
    for (auto& row : rows)
        list->AddItem(row.get());
    window->AddChild(container);
    Times t;
    const double start = Now();
    window->Show();
    WaitIdle(window, 600000000);
    t.firstFrame = Now() - start;
    std::vector<double> each;
    for (int n = 0; n < notches; ++n) {
        const double before = Now();
        Wheel(window, BPoint(200, 200), 1);
        WaitIdle(window, 600000000);
        each.push_back(Now() - before);
    }
    t.notch = Median(each);
    window->PostMessage(B_QUIT_REQUESTED);
    WaitGone(window);
    return t;
}

// The details of an alert whose name is nameBytes long, set into a shown text view.
Times MeasureTextView(size_t nameBytes, int notches)
{
    std::string name = "ET POLICY signature ";
    while (name.size() < nameBytes)
        name += "overlong signature name ";
    name.resize(nameBytes);
    std::string text = "Signature  " + name + "\n";
    for (int i = 0; i < 40; ++i)
        text += "Line " + std::to_string(i) +
                "   0000  45 00 00 3c 1c 46 40 00  40 06 b1 e6 ac 10 00 0c  E..<.F@.@.......\n";
    auto* window = new BWindow(BRect(50, 50, 709, 569), "long", B_TITLED_WINDOW, B_NOT_RESIZABLE);
    BFont fixed(be_fixed_font);
    fixed.SetSize(12);
    const rgb_color black = {0, 0, 0, 255};
    auto* view = new BTextView(BRect(0, 0, 639, 299), "details", BRect(4, 4, 635, 295), &fixed, &black, B_FOLLOW_ALL,
                               B_WILL_DRAW | B_FRAME_EVENTS);
    view->MakeEditable(false);
    window->AddChild(new BScrollView("scroll", view, B_FOLLOW_ALL, 0, false, true));
    window->Show();
    WaitIdle(window, 600000000);
    Times t;
    const double start = Now();
    window->Lock();
    view->SetText(text.c_str());
    window->Unlock();
    WaitIdle(window, 600000000);
    t.firstFrame = Now() - start;
    std::vector<double> each;
    for (int n = 0; n < notches; ++n) {
        const double before = Now();
        Wheel(window, BPoint(200, 150), n < notches / 2 ? 1 : -1);
        WaitIdle(window, 600000000);
        each.push_back(Now() - before);
    }
    t.notch = Median(each);
    window->PostMessage(B_QUIT_REQUESTED);
    WaitGone(window);
    return t;
}

// Medians, in ms, of repeat runs of measure with names of bytes and of 60 bytes, taken in turn.
struct Compared {
    Times longName, shortName;
};
Compared Compare(Times (*measure)(size_t, int), size_t bytes, int repeat)
{
    std::vector<double> first, notch, firstBase, notchBase;
    for (int r = 0; r < repeat; ++r) {
        Times shortName = measure(60, 10);
        Times longName = measure(bytes, 10);
        firstBase.push_back(shortName.firstFrame);
        notchBase.push_back(shortName.notch);
        first.push_back(longName.firstFrame);
        notch.push_back(longName.notch);
    }
    return {{Median(first) * 1000, Median(notch) * 1000}, {Median(firstBase) * 1000, Median(notchBase) * 1000}};
}

} // namespace

int main(int argc, char** argv)
{
    int repeat = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, atoi(argv[i + 1]));
    TestApp app;
    printf("%-44s %12s %16s %7s %7s\n", "figure", "value", "baseline", "ratio", "goal");
    for (size_t bytes : {size_t(200 * 1024), size_t(1024 * 1024)}) {
        const char* size = bytes == 200 * 1024 ? "200 KB" : "1 MB";
        const Compared list = Compare(Measure, bytes, repeat);
        double f = list.longName.firstFrame, fb = list.shortName.firstFrame;
        double w = list.longName.notch, wb = list.shortName.notch;
        printf("first frame, %-6s names vs 60 B (ms)          %12.3f %16.3f %7.2f %7.2f  %s\n", size, f, fb, f / fb,
               2.0, f / fb <= 2.0 ? "met" : "NOT MET");
        printf("wheel notch, %-6s names vs 60 B (ms)          %12.3f %16.3f %7.2f %7.2f  %s\n", size, w, wb, w / wb,
               2.0, w / wb <= 2.0 ? "met" : "NOT MET");

        const Compared view = Compare(MeasureTextView, bytes, repeat);
        f = view.longName.firstFrame;
        fb = view.shortName.firstFrame;
        w = view.longName.notch;
        wb = view.shortName.notch;
        // Setting a text reads all of it once (split into lines, each character's width): the goal
        // is that it never holds the window (100 ms), not that a megabyte costs what 60 bytes do.
        printf("text view shown, %-6s name (ms; goal in ms)   %12.3f %16.3f %7.2f %7.0f  %s\n", size, f, fb, f / fb,
               100.0, f <= 100.0 ? "met" : "NOT MET");
        printf("text view notch, %-6s name vs 60 B (ms)       %12.3f %16.3f %7.2f %7.2f  %s\n", size, w, wb, w / wb,
               2.0, w / wb <= 2.0 ? "met" : "NOT MET");
    }
    return 0;
}
