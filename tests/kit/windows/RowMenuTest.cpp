// The rows' context menus on the headless display: a row of each kind lists what it can open and
// nothing else, by a click of the secondary button (which selects the row) or by Shift+F10 and the
// Menu key on the focused row; and each item does what it says: opens the alert's details, the
// address's or the signature's window (an alert row's signature found from the alert on the main
// window's connection), a Find window filled with the row but not searched, a look-up, the names,
// or copies the row or the cell.
#include "RowMenu.h"
#include "DemoItem.h"
#include "Form1.h"
#include "MainItems.h"
#include "NameResolver.h"
#include "OpenerLog.h"
#include "PivotLink.h"
#include "TTextControl.h"
#include "wAddress.h"
#include "wAlertDetails.h"
#include "wFind.h"
#include "wSignature.h"

#include <AlertDetails.h>
#include <Clipboard.h>
#include <ColumnListView.h>
#include <FindQuery.h>
#include <HeadlessDisplay.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace kit::headless;

namespace {

// Plays the main window: answers what an alert leads to (kAlertPivotsSql: signature 1002, rule
// 1:1002, 10.0.0.1 to 10.0.0.2) and counts every other request, which it leaves unanswered.
class PivotMain : public BLooper {
public:
    PivotMain() : BLooper("pivot main window") {}
    // Runs on this looper's own thread. A message that is not an analyst request goes to BLooper,
    // the alert's pivots get an answer at once, and any other request only raises the count, so a
    // window that sent one stays waiting.
    void MessageReceived(BMessage* message) override
    {
        std::shared_ptr<AnalystRequest> request = AnalystRequest::Of(message);
        if (message->what != kAnalystRequest || request == nullptr)
            return BLooper::MessageReceived(message);
        // The emptiness test comes first because front() on an empty vector is undefined. A
        // request without statements therefore counts among the others.
        if (request->Statements().empty() || request->Statements().front().sql != alerts::kAlertPivotsSql) {
            others++;
            return;
        }
        AnalystAnswer answer;
        answer.rows.push_back(alerts::Rows::fromTexts(5, {{"1002", "1", "1002", "167772161", "167772162"}}));
        request->SetAnswer(std::move(answer));
        request->Reply(request);
    }
    // Atomic because the looper's thread raises it while the test's thread reads it.
    std::atomic<int> others{0};
};

// A separator becomes "-", so that an expected list also fixes where the menu's groups begin and
// end.
std::vector<std::string> Labels(const std::vector<RowChoice>& choices)
{
    std::vector<std::string> labels;
    for (const RowChoice& c : choices)
        labels.push_back(c.action == RowChoice::Action::Separator ? "-" : c.label);
    return labels;
}

// A Find window's result row as the search answers it (ten columns).
std::vector<std::optional<std::string>> FoundRow(int cid)
{
    return {"3",
            std::to_string(cid),
            "WEB-IIS cmd.exe access",
            "TCP",
            "167772161",
            "1024",
            "3232235777",
            "80",
            "2026-03-01 10:50:00",
            "dmz-1"};
}

class RowMenus : public ::testing::Test {
protected:
    // An ASSERT that fails here ends the set-up and skips the test's body, but TearDown still
    // runs. That is why the pointers begin as null and TearDown goes through the open windows
    // instead of these members.
    void SetUp() override
    {
        // Made and running before the windows, since each of them is built with a messenger to it.
        main = new PivotMain;
        main->Run();
        find = new TwFind(BMessenger(main));
        find->Show();
        ASSERT_TRUE(WaitIdle(find));
        RunLockedVoid(find, [&] {
            AnalystAnswer answer;
            answer.rows.push_back(alerts::Rows::fromTexts(alerts::kFindResultColumns, {FoundRow(42), FoundRow(43)}));
            find->Answered(answer);
        });
        source = new TwAddress(BMessenger(main), alerts::Role::Source, "8.8.8.8");
        source->Show();
        ASSERT_TRUE(WaitIdle(source));
        RunLockedVoid(source, [&] {
            AnalystAnswer latest;
            latest.rows.push_back(alerts::Rows::fromTexts(int(alerts::kAlertRowFields),
                                                          {{"3", "7", "unknown signature 17", "UDP", "134744072", "53",
                                                            "134743044", "53", "2026-03-01 10:00:00"}}));
            source->Answered(latest);
            // One statement's rows: the part (0 the totals, then each tally), count, first, last, address,
            // port, protocol, signature, gid, sid, name, sensor, host, interface.
            auto part = [](std::vector<std::pair<size_t, const char*>> set) {
                // The fourteen fields start without a value and only the listed ones are filled,
                // as a row with NULLs would come from the database.
                std::vector<std::optional<std::string>> row(14);
                for (const auto& [field, text] : set)
                    row[field] = text;
                return row;
            };
            AnalystAnswer counts;
            // Field 0 decides which list a row lands in: 1 the destinations, 2 the signatures, 3
            // the destination ports, 4 the sensors. Each list gets exactly one row, so the tests
            // can use row 0 of any of them.
            counts.rows.push_back(alerts::Rows::fromTexts(
                14, {part({{0, "0"}, {1, "1"}, {2, "2026-03-01 10:00"}, {3, "2026-03-01 10:00"}}),
                     part({{0, "1"}, {1, "1"}, {4, "134743044"}}),
                     part({{0, "2"}, {1, "1"}, {7, "1002"}, {8, "1"}, {9, "1002"}, {10, "WEB-IIS cmd.exe access"}}),
                     part({{0, "3"}, {1, "1"}, {5, "80"}, {6, "TCP"}}),
                     part({{0, "4"}, {1, "1"}, {11, "3"}, {12, "dmz-1"}, {13, "eth0"}})}));
            source->Answered(counts);
        });
    }
    void TearDown() override
    {
        // A test's look-up may hold references to that test's local variables, which are gone by
        // now, so it is dropped before anything else happens.
        SetNameLookup({});
        // Takes in the windows a test opened itself, such as the main form, as well as the
        // fixture's two.
        for (BWindow* w : Windows())
            if (IsAlive(w))
                w->PostMessage(B_QUIT_REQUESTED);
        // Quit() needs the looper locked and deletes it, so there is no unlock and no delete
        // afterwards.
        if (main->Lock())
            main->Quit();
    }

    // A cell's middle in window coordinates.
    static BPoint Cell(BWindow* window, ColumnListView* list, int32 row, int32 column)
    {
        // The point is 6 pixels in from the column's left edge and halfway down the row: a row
        // from 20 to 40 gives a y of 30. The list is read under the window's lock because the
        // window's thread may be changing it.
        return RunLocked(window, [&] {
            const BRect r = list->ItemFrame(row);
            return list->ConvertToWindow(BPoint(list->ColumnLeft(column) + 6, (r.top + r.bottom) / 2));
        });
    }
    // The main form keeps its menu in a field, the other windows answer it through TAnalystWindow.
    // The static_cast does not check, so a window passed here must be one or the other. Callers
    // hold the window's lock.
    static RowMenu& MenuOf(BWindow* window)
    {
        if (auto* form = dynamic_cast<TForm1*>(window))
            return *form->fRowMenu;
        return static_cast<TAnalystWindow*>(window)->ContextMenu();
    }
    static bool MenuOpen(BWindow* window)
    {
        // A menu object may be absent or present but closed; both count as not open. The pointer
        // is tested and used under one lock, so it cannot change in between.
        return RunLocked(window,
                         [&] { return MenuOf(window).OpenMenu() != nullptr && MenuOf(window).OpenMenu()->IsOpen(); });
    }
    // Opens a row's menu with the secondary button on its cell and answers its labels.
    static std::vector<std::string> RightClick(BWindow* window, ColumnListView* list, int32 row, int32 column)
    {
        Click(window, Cell(window, list, row, column), B_SECONDARY_MOUSE_BUTTON);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void. The menu is still open on return, and the caller must choose an item or
        // press Escape before opening another.
        EXPECT_TRUE(WaitIdle(window));
        EXPECT_TRUE(MenuOpen(window));
        return RunLocked(window, [&] { return Labels(MenuOf(window).Choices()); });
    }
    // Chooses an item of the open menu by a click on it.
    static void Choose(BWindow* window, const std::string& label)
    {
        // With no menu open or no item of that label the answer is a default BRect, which is not
        // valid, so the assertion below fails with the label instead of clicking somewhere
        // arbitrary.
        const BRect frame = RunLocked(window, [&] {
            BPopUpMenu* menu = MenuOf(window).OpenMenu();
            BMenuItem* item = menu != nullptr ? menu->FindItem(label.c_str()) : nullptr;
            return item != nullptr ? menu->ConvertToWindow(item->Frame()) : BRect();
        });
        ASSERT_TRUE(frame.IsValid()) << label;
        Click(window, BPoint(frame.left + 20, (frame.top + frame.bottom) / 2));
        ASSERT_TRUE(WaitIdle(window));
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_FALSE(MenuOpen(window));
    }
    // Waits for a window of that title other than those given.
    static BWindow* Opened(const char* title, std::vector<BWindow*> besides = {})
    {
        // Looks up to 1000 times with 5 ms between, so about five seconds, as a window may appear
        // some time after the click. A null answer means none came, and callers must test for it.
        for (int i = 0; i < 1000; ++i) {
            for (BWindow* w : Windows())
                if (IsAlive(w) && std::find(besides.begin(), besides.end(), w) == besides.end() &&
                    RunLocked(w, [&] { return std::string(w->Title()); }) == title)
                    return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }

    // Declared first, so it is built before any window, as the kit requires, and destroyed last.
    // The pointers below own nothing: loopers and windows delete themselves when they quit.
    TestApp app;
    PivotMain* main = nullptr;
    TwFind* find = nullptr;
    TwAddress* source = nullptr;
};

// Goes through one row of each kind. A row with addresses has a look-up group between two
// separators; a signature, port or sensor has none, and so a single separator. "Resolve Names" is
// expected only in the address window's rows.
TEST_F(RowMenus, EachKindOfRowListsWhatItCanOpen)
{
    auto* form = new TForm1;
    form->Show();
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] {
        auto* row = new MainItems(0, false, false, "3", "WEB-IIS cmd.exe access", "TCP", "10.0.0.1", "1024", "10.0.0.2",
                                  "80", "2026-01-01 12:00:00+00");
        // The alert's number 42 is in none of the row's texts, so the key has to be given beside
        // them.
        row->key = {3, 42};
        form->clvAlerts->AddItem(row);
        form->clvTop->AddItem(new DemoItem(0, false, false, "10.0.0.1", "2"));
    });
    using L = std::vector<std::string>;
    struct Case {
        const char* row;
        BWindow* window;
        ColumnListView* list;
        L labels;
    };
    const Case cases[] = {
        {"the main window's alert", form, form->clvAlerts,
         L{"Alert Details", "Source 10.0.0.1", "Destination 10.0.0.2", "Signature WEB-IIS cmd.exe access",
           "Find Alerts Like This", "-", "Look Up 10.0.0.1", "Look Up 10.0.0.2", "-", "Copy Row", "Copy"}},
        {"Top Detections' source", form, form->clvTop,
         L{"Source 10.0.0.1", "Find Alerts Like This", "-", "Look Up 10.0.0.1", "-", "Copy Row", "Copy"}},
        {"Find's alert", find, find->clvFind,
         L{"Alert Details", "Source 10.0.0.1", "Destination 192.168.1.1", "Signature WEB-IIS cmd.exe access",
           "Find Alerts Like This", "-", "Look Up 10.0.0.1", "Look Up 192.168.1.1", "-", "Copy Row", "Copy"}},
        {"an address window's alert, its signature unknown", source, source->clvAlerts,
         L{"Alert Details", "Source 8.8.8.8", "Destination 8.8.4.4", "Signature 17", "Find Alerts Like This", "-",
           "Look Up 8.8.8.8", "Look Up 8.8.4.4", "Resolve Names", "-", "Copy Row", "Copy"}},
        {"a destination", source, source->TallyList(alerts::Tally::Destinations),
         L{"Destination 8.8.4.4", "Find Alerts Like This", "-", "Look Up 8.8.4.4", "Resolve Names", "-", "Copy Row",
           "Copy"}},
        {"a signature", source, source->TallyList(alerts::Tally::Signatures),
         L{"Signature 1:1002", "Find Alerts Like This", "-", "Copy Row", "Copy"}},
        {"a port", source, source->TallyList(alerts::Tally::DestinationPorts),
         L{"Find port 80/TCP", "Find Alerts Like This", "-", "Copy Row", "Copy"}},
        {"a sensor", source, source->TallyList(alerts::Tally::Sensors),
         L{"Find sensor 3", "Find Alerts Like This", "-", "Copy Row", "Copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_NE(c.list, nullptr);
        // Column 1 is clicked so that a cell lies under the pointer; without one the menu would
        // not end in "Copy".
        EXPECT_EQ(RightClick(c.window, c.list, 0, 1), c.labels);
        EXPECT_TRUE(RunLocked(c.window, [&] { return c.list->IsItemSelected(0); })) << "the row is selected";
        // Escape closes the menu without choosing, so that the next case starts with none open.
        Key(c.window, B_ESCAPE);
        ASSERT_TRUE(WaitIdle(c.window));
        ASSERT_TRUE(WaitIdle(c.window));
        EXPECT_FALSE(MenuOpen(c.window));
    }
}

TEST_F(RowMenus, TheKeysOpenItForTheFocusedRowAndASecondaryClickKeepsTheSelection)
{
    ColumnListView* list = find->clvFind;
    // Both rows selected, the second focused: the secondary button on the first keeps them both.
    Click(find, Cell(find, list, 0, 1));
    // The modifiers stay set until changed, so they are cleared right after the click that extends
    // the selection from the first row to the second; otherwise the later clicks would be Shift
    // clicks too.
    SetModifiers(B_SHIFT_KEY);
    Click(find, Cell(find, list, 1, 1));
    SetModifiers(0);
    ASSERT_TRUE(WaitIdle(find));
    RightClick(find, list, 0, 1);
    EXPECT_EQ(RunLocked(find, [&] { return list->CountSelected(); }), 2) << "a selected row stays in the selection";
    Key(find, B_ESCAPE);
    ASSERT_TRUE(WaitIdle(find));

    struct Case {
        const char* key;
        uint32 modifiers;
        int32 code;
    };
    for (const Case& c : {Case{"Shift+F10", B_SHIFT_KEY, B_F10_KEY}, Case{"the Menu key", 0, B_CONTEXT_MENU_KEY}}) {
        SCOPED_TRACE(c.key);
        // A plain click reduces the selection left by the previous step to the second row and
        // focuses it, which is the row the key must act on.
        Click(find, Cell(find, list, 1, 1));
        ASSERT_TRUE(WaitIdle(find));
        // Function keys all send the same byte, B_FUNCTION_KEY; the key code passed along tells
        // F10 from the others. The zero ends the string.
        const char bytes[] = {char(B_FUNCTION_KEY), 0};
        Key(find, bytes, c.modifiers, c.code);
        ASSERT_TRUE(WaitIdle(find));
        ASSERT_TRUE(MenuOpen(find));
        RunLockedVoid(find, [&] {
            RowMenu& menu = find->ContextMenu();
            EXPECT_EQ(Labels(menu.Choices()).back(), "Copy Row") << "no cell is under a key: no Copy";
            EXPECT_STREQ(menu.OpenMenu()->SelectedItem()->Label(), "Alert Details") << "its first item highlighted";
            // At the focused row.
            const BRect row = list->ConvertToWindow(list->ItemFrame(1));
            const BRect frame = menu.OpenMenu()->ConvertToWindow(menu.OpenMenu()->Bounds());
            // The menu's top must meet the bottom of row 1, not of row 0, give or take a pixel.
            EXPECT_NEAR(frame.top, row.bottom, 1);
        });
        // Down and Enter: the second item, the alert's source.
        Key(find, B_DOWN_ARROW);
        Key(find, B_ENTER);
        BWindow* opened = Opened("Source 10.0.0.1");
        ASSERT_NE(opened, nullptr);
        opened->PostMessage(B_QUIT_REQUESTED);
        // The window must be gone before the second key's turn, because Opened() goes by title and
        // would take the old window for a new one.
        ASSERT_TRUE(WaitGone(opened));
    }
}

TEST_F(RowMenus, EachItemDoesWhatItSays)
{
    ColumnListView* list = find->clvFind;
    // Both are emptied so that the copy checks cannot pass on text left from before.
    be_clipboard->Clear();
    be_primary_selection->Clear();
    int asked = 0; // the main window's requests before the item was chosen
    struct Case {
        const char* label;
        std::function<void()> check;
    };
    // The checks capture by reference, so the one that reads the request count sees the value the
    // loop stores just before its item is chosen.
    const Case cases[] = {
        {"Alert Details",
         [&] {
             // The cast gives null both when no window came and when the window is of another
             // type, so one assertion covers the two.
             auto* details = dynamic_cast<TwAlertDetails*>(Opened("Alert 3:42"));
             ASSERT_NE(details, nullptr);
             EXPECT_EQ(details->Key(), (alerts::AlertKey{3, 42}));
         }},
        {"Source 10.0.0.1", [&] { EXPECT_NE(dynamic_cast<TwAddress*>(Opened("Source 10.0.0.1")), nullptr); }},
        {"Destination 192.168.1.1",
         [&] { EXPECT_NE(dynamic_cast<TwAddress*>(Opened("Destination 192.168.1.1")), nullptr); }},
        {"Signature WEB-IIS cmd.exe access",
         [&] {
             // Found from the alert: the rule's window, as the details window's link opens it.
             auto* signature = dynamic_cast<TwSignature*>(Opened("Signature 1:1002"));
             ASSERT_NE(signature, nullptr);
             // The Find row carries only the signature's name. The numbers come from PivotMain's
             // answer, so this also shows that the request went out and its reply came back.
             EXPECT_EQ(signature->Key(), (alerts::SignatureKey{1, 1002, 1002}));
         }},
        {"Find Alerts Like This",
         [&] {
             // The fixture's own Find window has the same title and is therefore left out of the
             // search.
             auto* like = dynamic_cast<TwFind*>(Opened("Find Alerts", {find}));
             ASSERT_NE(like, nullptr);
             ASSERT_TRUE(WaitIdle(like));
             RunLockedVoid(like, [&] {
                 EXPECT_STREQ(like->tcFindSignature->Text(), "WEB-IIS cmd.exe access");
                 EXPECT_STREQ(like->tcFindSource->Text(), "10.0.0.1");
                 EXPECT_STREQ(like->tcFindDestination->Text(), "192.168.1.1");
                 // Stays empty although the row has the ports 1024 and 80.
                 EXPECT_STREQ(like->tcFindPort->Text(), "");
                 EXPECT_FALSE(like->Waiting()) << "filled, not searched";
             });
             // Both queues are emptied before the count is read: first the window that could send
             // a request, then the looper that would count it. Read earlier, the count could miss
             // a request still on its way.
             EXPECT_TRUE(WaitIdle(find));
             EXPECT_TRUE(WaitLooperIdle(main));
             EXPECT_EQ(main->others.load(), asked) << "nothing was asked of the main window";
         }},
        {"Copy Row",
         [&] {
             // Nine of the row's ten fields, parted by tabs: the cid 42 is not shown and so not
             // copied, and the addresses are in dotted form, not as the numbers the search
             // returned.
             const std::string row =
                 "3\tWEB-IIS cmd.exe access\tTCP\t10.0.0.1\t1024\t192.168.1.1\t80\t2026-03-01 10:50:00\tdmz-1";
             EXPECT_EQ(be_clipboard->Text(), row);
             EXPECT_EQ(be_primary_selection->Text(), row) << "the X primary selection as well, as Ctrl+C does";
         }},
        {"Copy", [&] { EXPECT_EQ(be_clipboard->Text(), "WEB-IIS cmd.exe access") << "the cell under the pointer"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Requests from the previous case are counted before the number is taken, so they are not
        // charged to this one.
        WaitLooperIdle(main);
        asked = main->others.load();
        RightClick(find, list, 0, 1);
        Choose(find, c.label);
        c.check();
        // Closes what the case opened and waits for it, so a later search by title cannot find it.
        // The fixture's two windows stay for the cases that follow.
        for (BWindow* w : Windows())
            if (IsAlive(w) && w != find && w != source) {
                w->PostMessage(B_QUIT_REQUESTED);
                WaitGone(w);
            }
    }
}

TEST_F(RowMenus, LookUpAndResolveNamesInTheAddressWindow)
{
    // Made before any look-up, because it sets the variable that names the program to run.
    OpenerLog log;
    ASSERT_TRUE(log.Ok());
    auto opened = [&](size_t lines) { return log.Opened(lines); };
    // Guards the list of addresses, as the look-up need not run on the test's thread.
    std::mutex lock;
    std::vector<uint32_t> asked;
    SetNameLookup([&](uint32_t address) -> std::optional<std::string> {
        std::lock_guard<std::mutex> hold(lock);
        asked.push_back(address);
        return address == 134744072 ? std::string("dns.example") : std::string("other.example");
    });
    // Waiting for the window to be idle is not enough, since a name may arrive later; the line is
    // read again for about five seconds. The last text is returned even if it never matched, so a
    // failure shows what was there.
    auto names = [&](const std::string& want) {
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            WaitIdle(source);
            text = RunLocked(source, [&] { return std::string(source->svNames->Text()); });
            if (text == want)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return text;
    };

    // The window's own address: its Address menu and keys.
    EXPECT_EQ(RunLocked(source, [&] { return std::string(source->mLookUp->Label()); }), "Look Up 8.8.8.8");
    Key(source, "l", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(source));
    EXPECT_EQ(opened(1), "https://rdap.org/ip/8.8.8.8\n");
    // The letter is a capital because Shift is held.
    Key(source, "R", B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY);
    EXPECT_EQ(names("8.8.8.8: dns.example"), "8.8.8.8: dns.example") << "the name beside the address";

    // A row's address: its menu's Look Up and Resolve Names; the names line keeps the window's own
    // address first.
    ColumnListView* destinations = source->TallyList(alerts::Tally::Destinations);
    RightClick(source, destinations, 0, 0);
    Choose(source, "Look Up 8.8.4.4");
    // The log is only ever added to, so the second look-up is checked as two lines, the first one
    // included.
    EXPECT_EQ(opened(2), "https://rdap.org/ip/8.8.8.8\nhttps://rdap.org/ip/8.8.4.4\n");
    RightClick(source, destinations, 0, 0);
    Choose(source, "Resolve Names");
    EXPECT_EQ(names("8.8.8.8: dns.example     8.8.4.4: other.example"),
              "8.8.8.8: dns.example     8.8.4.4: other.example");
    {
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(asked, (std::vector<uint32_t>{134744072, 134743044}));
    }
}

TEST_F(RowMenus, TheDetailsWindowsAddressLinksHaveTheLookUps)
{
    auto* details = new TwAlertDetails(BMessenger(main), {3, 42});
    details->Show();
    ASSERT_TRUE(WaitIdle(details));
    RunLockedVoid(details, [&] {
        // Every column starts without a value; only the key, the mark that an IP header is present
        // and the two addresses are filled.
        std::vector<std::optional<std::string>> alert(alerts::kAlertColumns);
        alert[alerts::kAlertSid] = "3";
        alert[alerts::kAlertCid] = "42";
        alert[alerts::kIpPresent] = "t";
        alert[alerts::kIpSrc] = "134744072";
        alert[alerts::kIpDst] = "167772162";
        AnalystAnswer answer;
        // The results are told apart by their place: the alert, two empty ones of four and three
        // columns, and last the pivots, with the same five fields that PivotMain answers.
        answer.rows.push_back(alerts::Rows::fromTexts(int(alerts::kAlertColumns), {alert}));
        answer.rows.push_back(alerts::Rows::fromTexts(4, {}));
        answer.rows.push_back(alerts::Rows::fromTexts(3, {}));
        answer.rows.push_back(alerts::Rows::fromTexts(5, {{"1002", "1", "1002", "134744072", "167772162"}}));
        details->Answered(answer);
    });
    SetNameLookup([](uint32_t) -> std::optional<std::string> { return std::string("dns.example"); });
    // The first link is the source address. at() throws if the answer made no links, where the
    // plain index would read outside the vector.
    const BRect link = RunLocked(details,
                                 [&] { return details->pivots.at(0)->ConvertToWindow(details->pivots[0]->Bounds()); });
    Click(details, BPoint(link.left + 5, (link.top + link.bottom) / 2), B_SECONDARY_MOUSE_BUTTON);
    ASSERT_TRUE(WaitIdle(details));
    ASSERT_TRUE(MenuOpen(details));
    // A link is not a row of a list, so there is no "Copy Row", and "Copy" stands alone in its
    // group.
    EXPECT_EQ(RunLocked(details, [&] { return Labels(details->ContextMenu().Choices()); }),
              (std::vector<std::string>{"Source 8.8.8.8", "Find Alerts Like This", "-", "Look Up 8.8.8.8",
                                        "Resolve Names", "-", "Copy"}));
    Choose(details, "Resolve Names");
    std::string text;
    // The name is written into the details text after the address, and that may take a while, so
    // the text is read until it appears or the 1000 tries are used up.
    for (int i = 0; i < 1000 && text.find("8.8.8.8  (dns.example)") == std::string::npos; ++i) {
        WaitIdle(details);
        text = RunLocked(details, [&] { return std::string(details->tvDetails->Text()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(text.find("8.8.8.8  (dns.example)"), std::string::npos) << text;
    Click(details, BPoint(link.left + 5, (link.top + link.bottom) / 2), B_SECONDARY_MOUSE_BUTTON);
    ASSERT_TRUE(WaitIdle(details));
    Choose(details, "Copy");
    // Only the address is copied, without the name that now follows it in the text.
    EXPECT_EQ(be_clipboard->Text(), "8.8.8.8");
}

} // namespace
