// A window with a column list of many alert-like rows, for looking at the list
// and scrolling it by hand (under Xvfb too). Not a test and not a benchmark.
//
// Usage: columnlist_demo [rows]   (default 5000; BRISVANE_DISPLAY=headless works too)
#include <Application.h>
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The window owns the rows through fRows, while the list works with plain pointers to them, so the
// list has to be emptied before the rows are freed.
class DemoWindow : public BWindow {
public:
    DemoWindow(size_t count) : BWindow(BRect(40, 40, 826, 647), "Column list", B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE)
    {
        auto* background = new BView(Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
        background->SetViewColor(B_PANEL_GREY);
        AddChild(background);
        // Filled in by the ColumnListView constructor; this container, not the list, is what gets
        // added to the background below.
        CLVContainerView* container = nullptr;
        fList = new ColumnListView(BRect(10, 10, 760, 575), &container, nullptr, B_FOLLOW_ALL,
                                   B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true,
                                   true, true, B_FANCY_BORDER, be_plain_font);
        const char* labels[] = {"SID", "Description", "Type", "Source", "Port", "Destination", "Port", "Date/Time"};
        const float widths[] = {25, 150, 40, 90, 40, 90, 40, 120};
        for (int c = 0; c < 8; ++c)
            fList->AddColumn(new CLVColumn(labels[c], widths[c], CLV_SORT_KEYABLE | CLV_TELL_ITEMS_WIDTH, 20));
        fList->SetSortFunction(CLVEasyItem::CompareItems);
        const char* signatures[] = {"ICMP PING NMAP",
                                    "SCAN nmap XMAS",
                                    "WEB-IIS cmd.exe access",
                                    "ICMP Destination Unreachable Port Unreachable",
                                    "BAD-TRAFFIC tcp port 0 traffic",
                                    "SNMP request udp",
                                    "DNS zone transfer TCP",
                                    "WEB-MISC robots.txt access"};
        const char* types[] = {"TCP", "UDP", "ICMP"};
        // The fixed seed repeats the same random numbers on every start.
        std::mt19937 random(1);
        for (size_t i = 0; i < count; ++i) {
            auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
            // Falls by 7 seconds per row: with 5000 rows the first has 35000, shown as day 21,
            // 09:43:20, and the last has 7.
            const unsigned second = unsigned(count - i) * 7;
            char text[8][64];
            snprintf(text[0], 64, "%u", unsigned(random() % 2 + 1));
            snprintf(text[1], 64, "%s", signatures[random() % 8]);
            snprintf(text[2], 64, "%s", types[random() % 3]);
            snprintf(text[3], 64, "10.%u.%u.%u", unsigned(random() % 4), unsigned(random() % 256),
                     unsigned(random() % 256));
            snprintf(text[4], 64, "%u", unsigned(random() % 65536));
            snprintf(text[5], 64, "192.168.1.%u", unsigned(random() % 256));
            snprintf(text[6], 64, "%u", unsigned(random() % 1024));
            // The remainder of 20 keeps the day between 2 and 21 however many rows there are.
            snprintf(text[7], 64, "2026-12-%02u %02u:%02u:%02u", 21 - second / 86400 % 20, second / 3600 % 24,
                     second / 60 % 60, second % 60);
            for (int c = 0; c < 8; ++c)
                row->SetColumnContent(c, text[c]);
            // Moving the unique_ptr into fRows afterwards does not move the row itself, so the
            // pointer given to the list stays valid, also when the vector grows.
            fList->AddItem(row.get());
            fRows.push_back(std::move(row));
        }
        background->AddChild(container);
        fList->MakeFocus();
    }
    ~DemoWindow() override
    {
        // The rows are ours: the list lets go of them first.
        fList->MakeEmpty();
    }

private:
    ColumnListView* fList;
    // Destroyed after the destructor's body but before the BWindow base, which deletes the views.
    // Without the MakeEmpty call, the list would still hold pointers to freed rows at that point.
    std::vector<std::unique_ptr<CLVEasyItem>> fRows;
};

} // namespace

int main(int argc, char** argv)
{
    // Negative numbers are raised to 0 before the cast, which would otherwise make them huge. Text
    // that is not a number also gives 0, an empty list.
    const size_t count = argc > 1 ? size_t(std::max(0L, atol(argv[1]))) : 5000;
    // The application object has to exist before the first window is made.
    BApplication app("application/x-vnd.brisvane-columnlist-demo");
    (new DemoWindow(count))->Show();
    // Runs until the window is closed, as B_QUIT_ON_WINDOW_CLOSE then quits the application.
    app.Run();
    return 0;
}
