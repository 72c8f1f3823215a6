// The alert details and source windows on the headless display, without a database:
// invoking rows opens them (double click, Enter), each its own window; their text is
// selectable and copies whole; references are links launched through the roster; Quit
// closes them with the application.
#include "AnalystRequest.h"
#include "AnalystWindow.h"
#include "Brisvane.h"
#include "DemoItem.h"
#include "Form1.h"
#include "LinkView.h"
#include "MainItems.h"
#include "wAddress.h"
#include "wAlertDetails.h"

#include <AlertDetails.h>

#include <Clipboard.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <ScrollBar.h>
#include <StringView.h>
#include <TextView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kit::headless;

namespace {

// The fixture fills the main window with two alerts and one source; the tests click, type and read
// the results back under the lock of the window concerned. A window opened there has its read fail
// for want of a connection and counts as loaded all the same; tests that need content then hand
// Answered the made-up rows of Reply. Work crosses threads and, for links, processes, so tests
// wait for an idle window or poll for a sign before they compare. The last two tests do without
// the fixture: one runs the real application, the other has a looper answer the requests.
constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;

class AnalystWindowsKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = new TForm1;
        main->Show();
        ASSERT_TRUE(WaitIdle(main));
        RunLockedVoid(main, [&] {
            // Both rows show the same texts and differ only in key. The titles "Alert 3:42" and
            // "Alert 3:43" match that key, so they prove that the row's own alert was opened.
            for (int64 event : {42, 43}) {
                auto* row = new MainItems(0, false, false, "3", "WEB-IIS cmd.exe access", "TCP", "10.0.0.1", "1024",
                                          "10.0.0.2", "80", "2026-01-01 12:00:00+00");
                row->key = {3, event};
                main->clvAlerts->AddItem(row);
            }
            main->clvTop->AddItem(new DemoItem(0, false, false, "10.0.0.1", "2"));
        });
    }

    BPoint RowMiddle(BWindow* window, ColumnListView* list, int32 index)
    {
        return RunLocked(window, [&] {
            BRect r = list->ItemFrame(index);
            // Clicks are given relative to the window, while the list knows the row in its own
            // coordinates, so the point goes to the screen and then has the window's corner taken
            // off. A row from 20 to 40 gives 30 within the list.
            return list->ConvertToScreen(BPoint(r.left + 10, (r.top + r.bottom) / 2)) - window->Frame().LeftTop();
        });
    }

    template <class W> W* Opened(const std::string& title)
    {
        // The window appears some time after the input and then still waits for its answer. Each
        // round lets the main window catch up, looks for the title, and accepts the window only
        // with the right type and once it is loaded. After 1000 rounds the result is null, which
        // callers assert against.
        for (int i = 0; i < 1000; ++i) {
            WaitIdle(main);
            if (auto* w = dynamic_cast<W*>(FindWindow(title.c_str()))) {
                WaitIdle(w);
                if (RunLocked(w, [w] { return w->Loaded(); }))
                    return w;
            }
        }
        return nullptr;
    }

    // An answer as the main window would give it for an alert with two references.
    static AnalystAnswer Reply(const std::string& payload = {})
    {
        std::vector<std::optional<std::string>> alert(alerts::kAlertColumns);
        if (!payload.empty()) {
            alert[alerts::kPayload] = payload;
            alert[alerts::kSensorEncoding] = "0"; // hex
        }
        alert[alerts::kAlertSid] = "3";
        alert[alerts::kAlertCid] = "42";
        alert[alerts::kAlertTimestamp] = "2026-01-01 12:00:00+00";
        alert[alerts::kSigName] = "WEB-IIS cmd.exe access";
        AnalystAnswer answer;
        // The results are told apart by position: the alert, an empty one of four columns, then
        // the references. The scrolling test replaces index 2 to change the number of links.
        answer.rows.push_back(alerts::Rows::fromTexts(int(alerts::kAlertColumns), {alert}));
        answer.rows.push_back(alerts::Rows::fromTexts(4, {}));
        answer.rows.push_back(alerts::Rows::fromTexts(3, {{"cve", "2000-0884", std::nullopt},
                                                          {"bugtraq", "1806", std::nullopt},
                                                          {"local", "note 7", std::nullopt}}));
        return answer;
    }

    TestApp app;
    TForm1* main = nullptr;
};

TEST_F(AnalystWindowsKit, DoubleClickAndEnterOpenOneWindowEachTitledByTheAlert)
{
    DoubleClick(main, RowMiddle(main, main->clvAlerts, 0));
    auto* first = Opened<TwAlertDetails>("Alert 3:42");
    ASSERT_NE(first, nullptr);
    // Without a connection the window says why it has nothing.
    EXPECT_EQ(RunLocked(first, [&] { return std::string(first->tvDetails->Text()); }),
              "The alert could not be read: Not connected.\n");

    // The click only selects the row; Enter is what opens it.
    Click(main, RowMiddle(main, main->clvAlerts, 1));
    Key(main, B_ENTER);
    auto* second = Opened<TwAlertDetails>("Alert 3:43");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsAlive(first)) << "two windows at once";

    // The list shows and sorts as before: the event number is no column.
    EXPECT_EQ(RunLocked(main, [&] { return main->clvAlerts->CountItems(); }), 2);
    EXPECT_STREQ(
        RunLocked(main, [&] { return static_cast<MainItems*>(main->clvAlerts->ItemAt(0))->GetColumnContentText(0); }),
        "3");

    CloseBox(first);
    ASSERT_TRUE(WaitGone(first));
    EXPECT_TRUE(IsAlive(second)) << "closing one closes only it";
    EXPECT_TRUE(IsAlive(main));
    EXPECT_FALSE(app.HasQuit());
}

TEST_F(AnalystWindowsKit, TextIsReadOnlyAndCopiesWhole)
{
    DoubleClick(main, RowMiddle(main, main->clvAlerts, 0));
    auto* details = Opened<TwAlertDetails>("Alert 3:42");
    ASSERT_NE(details, nullptr);
    RunLockedVoid(details, [&] {
        // Puts an answer in place of the failed read, under the window's lock since it changes the
        // window's views.
        AnalystAnswer answer = Reply();
        details->Answered(answer);
    });
    const std::string text = RunLocked(details, [&] { return std::string(details->tvDetails->Text()); });
    EXPECT_NE(text.find("WEB-IIS cmd.exe access"), std::string::npos) << text;
    EXPECT_FALSE(RunLocked(details, [&] { return details->tvDetails->IsEditable(); }));

    // If the copy did nothing, this text would still be there and the last check would fail.
    be_clipboard->SetText("before");
    // Gives the text view the focus, so that the keys below go to it.
    Click(details, BPoint(40, 40));
    TypeText(details, "typed");
    Key(details, 'a', kCtrl);
    Key(details, 'c', kCtrl);
    ASSERT_TRUE(WaitIdle(details));
    EXPECT_EQ(RunLocked(details, [&] { return std::string(details->tvDetails->Text()); }), text)
        << "typing changes nothing";
    EXPECT_EQ(be_clipboard->Text(), text);
}

TEST_F(AnalystWindowsKit, ReferencesAreLinksLaunchedThroughTheRoster)
{
    char dir[] = "/tmp/brisvane-links-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string log = std::string(dir) + "/opened";
    const std::string opener = std::string(dir) + "/opener";
    {
        std::ofstream script(opener);
        // Writes the number of arguments and the first one. A line that starts with "1|" shows
        // that the address came as a single argument, not split into several.
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log << "'\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    // Has to be set before the clicks, and is taken away again at the end so that later tests do
    // not meet the script.
    setenv("BRISVANE_OPENER", opener.c_str(), 1);

    auto* details = new TwAlertDetails(main, {3, 42});
    details->Show();
    ASSERT_TRUE(WaitIdle(details));
    RunLockedVoid(details, [&] {
        AnalystAnswer answer = Reply();
        details->Answered(answer);
    });
    // The local system has no address: it stays plain text, so two links.
    ASSERT_EQ(RunLocked(details, [&] { return details->links.size(); }), 2u);
    for (BStringView* link : RunLocked(details, [&] { return details->links; })) {
        BPoint at = RunLocked(details,
                              [&] { return link->ConvertToScreen(BPoint(20, 6)) - details->Frame().LeftTop(); });
        Click(details, at);
    }
    ASSERT_TRUE(WaitIdle(details));
    std::string lines;
    // The openers are processes of their own, so an idle window says nothing about them. The file
    // is read again for up to 500 rounds of 10 ms, about 5 seconds, until it has two line ends;
    // counting line ends keeps a half written line from being taken.
    for (int i = 0; i < 500; i++) {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        if (std::count(lines.begin(), lines.end(), '\n') >= 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Each click starts its own opener, so the two lines may come in either order.
    std::vector<std::string> opened;
    std::istringstream split(lines);
    for (std::string line; std::getline(split, line);)
        opened.push_back(line);
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"1|https://www.cve.org/CVERecord?id=CVE-2000-0884",
                                                "1|https://www.securityfocus.com/bid/1806"}));
    unsetenv("BRISVANE_OPENER");
    std::remove(log.c_str());
    std::remove(opener.c_str());
    rmdir(dir);
}

// The links stand below the text; the whole text, the references at its end, can still be scrolled
// into view, with one link and with the most.
TEST_F(AnalystWindowsKit, TheEndOfTheTextCanBeScrolledToWithTheLinksBelowIt)
{
    for (int references : {1, 8}) {
        auto* details = new TwAlertDetails(main, {3, 42});
        details->Show();
        ASSERT_TRUE(WaitIdle(details));
        // A payload whose dump is longer than the window.
        AnalystAnswer answer = Reply(std::string(1600, 'a'));
        // The numbers run from 2000-0810 up, to 2000-0817 with eight, so no two references are
        // equal.
        std::vector<std::vector<std::optional<std::string>>> rows;
        for (int i = 0; i < references; ++i)
            rows.push_back({"cve", "2000-08" + std::to_string(10 + i), std::nullopt});
        answer.rows[2] = alerts::Rows::fromTexts(3, rows);
        RunLockedVoid(details, [&] {
            // A failed ASSERT in here leaves only the lambda, so the window is still closed below.
            details->Answered(answer);
            ASSERT_EQ(details->links.size(), size_t(references));
            BTextView* text = details->tvDetails;
            BScrollBar* bar = text->ScrollBar(B_VERTICAL);
            ASSERT_NE(bar, nullptr);
            float low = 0, high = 0;
            bar->GetRange(&low, &high);
            ASSERT_GT(high, 0) << "the text fits: nothing to scroll";
            bar->SetValue(high);
            // The heights of the lines from 0 to the last are added to the top of the text, in the
            // view's own coordinates. Bounds moves with scrolling, so after the jump to the end it
            // tells which part is visible. The 1 added below is there because a rectangle from 0
            // to 99 covers 100 pixels.
            const float lastLineBottom = text->TextRect().top + text->TextHeight(0, text->CountLines() - 1);
            EXPECT_GE(text->Bounds().bottom + 1, lastLineBottom) << references << " links";
            // The view stands above the links.
            const BRect view = text->ConvertToScreen(text->Bounds());
            EXPECT_LT(view.bottom, details->links.front()->ConvertToScreen(details->links.front()->Bounds()).top);
        });
        details->PostMessage(B_QUIT_REQUESTED);
        ASSERT_TRUE(WaitGone(details));
    }
}

TEST_F(AnalystWindowsKit, ALinkThatCannotBeOpenedSaysSoInTheWindowAndLeavesTheText)
{
    setenv("BRISVANE_OPENER", "/nonexistent/opener", 1);
    auto* details = new TwAlertDetails(main, {3, 42});
    details->Show();
    ASSERT_TRUE(WaitIdle(details));
    RunLockedVoid(details, [&] {
        AnalystAnswer answer = Reply();
        details->Answered(answer);
    });
    const std::string text = RunLocked(details, [&] { return std::string(details->tvDetails->Text()); });
    BStringView* link = RunLocked(details, [&] { return details->links.at(0); });
    Click(details,
          RunLocked(details, [&] { return link->ConvertToScreen(BPoint(20, 6)) - details->Frame().LeftTop(); }));
    std::string status;
    // The failure may be reported after the click is handled, so the line is read until it says
    // something. That works because it is empty once Answered has shown an answer.
    for (int i = 0; i < 1000 && status.empty(); ++i) {
        WaitIdle(details);
        status = RunLocked(details, [&] { return std::string(details->svStatus->Text()); });
    }
    unsetenv("BRISVANE_OPENER");
    EXPECT_EQ(status, "The link could not be opened: https://www.cve.org/CVERecord?id=CVE-2000-0884");
    EXPECT_EQ(RunLocked(details, [&] { return std::string(details->tvDetails->Text()); }), text);
    // The status line stands below the links.
    EXPECT_LT(RunLocked(details, [&] { return details->links.back()->Frame().bottom; }),
              RunLocked(details, [&] { return details->svStatus->Frame().top; }));
}

TEST_F(AnalystWindowsKit, DoubleClickOnTopDetectionsOpensTheSource)
{
    DoubleClick(main, RowMiddle(main, main->clvTop, 0));
    auto* source = Opened<TwAddress>("Source 10.0.0.1");
    ASSERT_NE(source, nullptr);
    // The address window puts the failure in its status line, where the details window puts it in
    // the text.
    EXPECT_EQ(RunLocked(source, [&] { return std::string(source->svStatus->Text()); }),
              "The source could not be read: Not connected.");
}

TEST(AnalystWindowsQuit, QuitClosesTheAnalystWindowsWithTheApplication)
{
    TestApp app([] { return new TBrisvane; });
    TForm1* form = nullptr;
    for (BWindow* w : Windows())
        if ((form = dynamic_cast<TForm1*>(w)) != nullptr)
            break;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitIdle(form));
    BWindow* details = nullptr;
    BWindow* source = nullptr;
    RunLockedVoid(form, [&] {
        details = new TwAlertDetails(form, {1, 1});
        details->Show();
        source = new TwAddress(form, alerts::Role::Source, "10.0.0.1");
        source->Show();
    });
    // Both windows have to be up before the quit, so that it is tried on windows that are running.
    ASSERT_TRUE(WaitIdle(details));
    ASSERT_TRUE(WaitIdle(source));
    RunLockedVoid(form, [&] { form->mQuitInvoked(); });
    EXPECT_TRUE(WaitGone(details));
    EXPECT_TRUE(WaitGone(source));
    EXPECT_TRUE(WaitGone(form));
    EXPECT_TRUE(app.HasQuit() || app.QuitAndWait());
}

// Plays the main window: answers every request at once with one row.
class AnsweringMain : public BLooper {
public:
    AnsweringMain() : BLooper("answering main window") {}
    void MessageReceived(BMessage* message) override
    {
        std::shared_ptr<AnalystRequest> request = AnalystRequest::Of(message);
        if (message->what != kAnalystRequest || request == nullptr)
            return BLooper::MessageReceived(message);
        AnalystAnswer answer;
        answer.rows.push_back(alerts::Rows::fromTexts(2, {{"10.0.0.1", "1"}}));
        // The answer is put in before the reply, as the reply takes it back to the window that
        // asked.
        request->SetAnswer(std::move(answer));
        request->Reply(request);
    }
};

// A window whose rows take more memory than there is, after it made some.
class GreedyWindow : public TAnalystWindow {
public:
    explicit GreedyWindow(const BMessenger& main)
        : TAnalystWindow(main, BRect(50, 50, 449, 349), "Greedy", B_TITLED_WINDOW_LOOK)
    {
        list = AddList(BRect(10, 10, 380, 250), B_FOLLOW_ALL, {{"Address", 200}, {"Alerts", 60}});
        AddStatusLine(BRect(10, 270, 380, 290), "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    }
    // One statement, so one result: Answered finds it at index 0.
    void Start() override { Ask({{"SELECT 1", {}}}, "Reading."); }
    void Answered(AnalystAnswer& answer) override
    {
        // Must come before the throw: the list then holds a row, and only its removal can bring
        // the count to 0.
        AddTextRows(list, answer.rows.at(0), [](const alerts::Rows&, int) {
            return std::vector<std::string>{"10.0.0.1", "1"};
        });
        // Acts as a failed allocation. The exception leaves Answered, and the test sees what
        // becomes of it: a status text and an empty list.
        throw std::bad_alloc();
    }
    ColumnListView* list = nullptr;
};

// Running out of memory while an answer is shown fails that window alone: it says so in its status
// line and gives back the rows it had made; the program goes on.
TEST(AnalystWindowMemory, RunningOutWhileRowsAreMadeFailsTheWindowAlone)
{
    TestApp app;
    auto* main = new AnsweringMain;
    // Without a running thread the looper would take no request from its queue.
    main->Run();
    auto* window = new GreedyWindow(BMessenger(main));
    window->Show();
    // Loaded has to become true although Answered threw; the limit of 1000 rounds ends the wait
    // for a window that does not get there.
    for (int i = 0; i < 1000 && !RunLocked(window, [&] { return window->Loaded(); }); ++i)
        WaitIdle(window);
    RunLockedVoid(window, [&] {
        EXPECT_EQ(window->StatusText(), "PGRES_FATAL_ERROR: out of memory while the rows were made");
        EXPECT_EQ(window->list->CountItems(), 0) << "the rows made before are given back";
    });
    EXPECT_TRUE(IsAlive(window));
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
    // A looper must be locked to quit and then frees itself, so there is no delete.
    if (main->Lock())
        main->Quit();
}

} // namespace
