// The Find Alerts window on the headless display: how it opens (the Edit menu's
// item and Ctrl+F, one more window each time, the Signature field focused), its
// Tab order, Enter in any field, the answers it shows and what it sends. The
// main window's part is played by a looper that counts the requests it gets and
// answers them with rows the test gives, so that what the window sends is seen
// at the one place where it could go.
#include "AnalystRequest.h"
#include "FindCriteria.h"
#include "FindQuery.h"
#include "Form1.h"
#include "MainItems.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TMenu.h"
#include "TMenuItem.h"
#include "TStringView.h"
#include "TTextControl.h"
#include "wFind.h"

#include <chrono>
#include <thread>

#include <Clipboard.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <Looper.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <TextView.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <variant>

using namespace kit::headless;

namespace {

// What the stand-in main window answers: rows of the search's columns (nullopt: a null), or a failure.
struct Answer {
    std::optional<alerts::QueryFailure> failure;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

// Plays the main window: counts the requests, keeps the last one and answers it, unless told to
// hold the requests (then Release answers them, in order).
class FakeMain : public BLooper {
public:
    FakeMain() : BLooper("fake main window") {}

    void MessageReceived(BMessage* message) override
    {
        std::shared_ptr<AnalystRequest> request = AnalystRequest::Of(message);
        if (message->what != kAnalystRequest || request == nullptr) {
            BLooper::MessageReceived(message);
            return;
        }
        std::lock_guard<std::mutex> lock(fLock);
        ++fRequests;
        fLast = request;
        if (fHold)
            fHeld.push_back(request);
        else
            Reply(request);
    }

    void Answer(Answer answer)
    {
        std::lock_guard<std::mutex> lock(fLock);
        fAnswer = std::move(answer);
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(fLock);
        fHold = true;
    }
    // Answers the requests held, cancelled or not, as a late server would.
    void Release()
    {
        std::lock_guard<std::mutex> lock(fLock);
        fHold = false;
        for (const auto& request : fHeld)
            Reply(request);
        fHeld.clear();
    }
    int Requests()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fRequests;
    }
    std::shared_ptr<AnalystRequest> Last()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fLast;
    }

private:
    void Reply(const std::shared_ptr<AnalystRequest>& request)
    {
        AnalystAnswer answer;
        answer.failure = fAnswer.failure;
        if (!fAnswer.failure)
            answer.rows.push_back(alerts::Rows::fromTexts(alerts::kFindResultColumns, fAnswer.rows));
        request->SetAnswer(std::move(answer));
        request->Reply(request);
    }

    std::mutex fLock;
    int fRequests = 0;
    bool fHold = false;
    std::vector<std::shared_ptr<AnalystRequest>> fHeld;
    std::shared_ptr<AnalystRequest> fLast;
    ::Answer fAnswer;
};

// One result row as the statement answers it (ten columns).
std::vector<std::optional<std::string>> Row(int sid, int cid, const char* name, const char* type, const char* when,
                                            const char* host = "dmz-1")
{
    return {std::to_string(sid), std::to_string(cid), name, type, "167772161", "1024", "3232235777", "80", when, host};
}

Answer Rows(int count)
{
    Answer r;
    for (int i = 0; i < count; ++i)
        r.rows.push_back(Row(1, 100 - i, "WEB-IIS cmd.exe access", "TCP",
                             ("2026-03-01 10:" + std::to_string(50 - i) + ":00").c_str()));
    return r;
}

// For a text field this yields its inner text view, not the control around it; compare with
// Field().
BView* Focus(BWindow* w)
{
    return RunLocked(w, [&] { return w->CurrentFocus(); });
}

std::vector<BWindow*> FindWindows()
{
    std::vector<BWindow*> out;
    // IsAlive is asked first, because dynamic_cast reads the object and must not touch a window
    // that has gone.
    for (BWindow* w : Windows())
        if (IsAlive(w) && dynamic_cast<TwFind*>(w) != nullptr)
            out.push_back(w);
    return out;
}

// Waits for the window to show its answer (the status line changes from `before` and no search is
// under way), or with `waiting` only for the search to have been asked.
bool WaitStatusChange(TwFind* find, const std::string& before, bool waiting = false)
{
    for (int i = 0; i < 1000; ++i) {
        WaitIdle(find);
        if (RunLocked(find, [&] { return find->statusText() != before && (waiting || !find->Waiting()); }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class FindWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = new FakeMain;
        // Starts the looper's thread; without it requests would queue up and never be answered.
        fake->Run();
        find = new TwFind(fake);
        find->Show();
        ASSERT_TRUE(WaitIdle(find));
    }
    void TearDown() override
    {
        // A looper must be locked before Quit, which also deletes it, so fake is not used
        // afterwards. This runs before the app member is destroyed.
        if (fake->Lock())
            fake->Quit();
    }

    // The focus sits on the text view inside the control, so focus checks compare against this.
    BView* Field(BTextControl* control) { return control->TextView(); }

    // Types into a field as the user would: a click into it, then the keys.
    void Type(BTextControl* control, const char* text)
    {
        RunLockedVoid(find, [&] { control->TextView()->MakeFocus(true); });
        TypeText(find, text);
        ASSERT_TRUE(WaitIdle(find));
    }

    // Presses Enter and waits for the answer to be shown (or, `waiting`, for the search to be asked).
    void Search(bool waiting = false)
    {
        RunLockedVoid(find, [&] { find->svFindStatus->SetText(""); });
        Key(find, B_ENTER);
        ASSERT_TRUE(WaitStatusChange(find, "", waiting));
    }

    TestApp app;
    FakeMain* fake = nullptr;
    TwFind* find = nullptr;
};

TEST_F(FindWindow, TheFieldsAndTheirTabOrder)
{
    // All of these checks run under the window's lock. A failed ASSERT in here leaves only the
    // lambda, not the test.
    RunLockedVoid(find, [&] {
        EXPECT_STREQ(find->Title(), "Find Alerts");
        EXPECT_EQ(find->CurrentFocus(), Field(find->tcFindSignature));
        const BTextControl* fields[] = {find->tcFindSignature, find->tcFindSource, find->tcFindDestination,
                                        find->tcFindPort,      find->tcFindSensor, find->tcFindFrom,
                                        find->tcFindTo,        find->tcFindLimit};
        const char* labels[] = {"Signature", "Source", "Destination", "Port", "Sensor", "From", "To", "Limit"};
        for (int i = 0; i < 8; ++i) {
            EXPECT_STREQ(fields[i]->Label(), labels[i]);
            // Limit, at index 7, is the one field that starts with a value.
            EXPECT_STREQ(fields[i]->Text(), i == 7 ? "1000" : "");
        }
        // The casts give the four boxes one common type, which the braced list needs.
        for (BCheckBox* box :
             {static_cast<BCheckBox*>(find->cboxFindTCP), static_cast<BCheckBox*>(find->cboxFindUDP),
              static_cast<BCheckBox*>(find->cboxFindICMP), static_cast<BCheckBox*>(find->cboxFindOther)})
            EXPECT_EQ(box->Value(), B_CONTROL_ON) << box->Label();
        EXPECT_STREQ(find->cboxFindOther->Label(), "Other");
        EXPECT_STREQ(find->cbFind->Label(), "Find");
        EXPECT_TRUE(find->cbFind->Default());
        // One fewer than the ten values of a result row: the cid has no column and is kept in the
        // item.
        ASSERT_EQ(find->clvFind->CountColumns(), 9);
        const char* columns[] = {"SID",         "Description", "Type",      "Source", "Port",
                                 "Destination", "Port",        "Date/Time", "Sensor"};
        for (int c = 0; c < 9; ++c)
            EXPECT_STREQ(find->clvFind->ColumnAt(c)->GetLabel(), columns[c]);
        EXPECT_EQ(find->statusText(), "");
    });

    // Signature has the focus at the start, so the expected order begins with Source and ends at
    // Signature: 14 presses of Tab bring the focus full circle.
    const std::vector<BView*> order = RunLocked(find, [&] {
        return std::vector<BView*>{Field(find->tcFindSource),
                                   Field(find->tcFindDestination),
                                   Field(find->tcFindPort),
                                   Field(find->tcFindSensor),
                                   Field(find->tcFindFrom),
                                   Field(find->tcFindTo),
                                   find->cboxFindTCP,
                                   find->cboxFindUDP,
                                   find->cboxFindICMP,
                                   find->cboxFindOther,
                                   Field(find->tcFindLimit),
                                   find->cbFind,
                                   find->clvFind,
                                   Field(find->tcFindSignature)};
    });
    for (BView* expected : order) {
        Key(find, B_TAB);
        ASSERT_TRUE(WaitIdle(find));
        EXPECT_EQ(Focus(find), expected) << RunLocked(find, [&] { return std::string(Focus(find)->Name()); });
    }
    // Going backwards from Signature must wrap to the result list, the stop before it in the
    // circle.
    Key(find, B_TAB, B_SHIFT_KEY);
    ASSERT_TRUE(WaitIdle(find));
    EXPECT_EQ(Focus(find), find->clvFind);
    // Moving through the fields, the Find button included, must not start a search.
    EXPECT_EQ(fake->Requests(), 0);
}

TEST_F(FindWindow, EnterInAnyFieldRunsOneSearch)
{
    // An answer without rows leaves the focus alone; rows would move it to the list and spoil the
    // check for each place.
    fake->Answer(Rows(0));
    // The result list is left out, since Enter there opens the selected alert.
    const std::vector<BView*> places = RunLocked(find, [&] {
        return std::vector<BView*>{Field(find->tcFindSignature),
                                   Field(find->tcFindSource),
                                   Field(find->tcFindDestination),
                                   Field(find->tcFindPort),
                                   Field(find->tcFindSensor),
                                   Field(find->tcFindFrom),
                                   Field(find->tcFindTo),
                                   find->cboxFindTCP,
                                   find->cboxFindOther,
                                   Field(find->tcFindLimit),
                                   find->cbFind};
    });
    int expected = 0;
    for (BView* place : places) {
        RunLockedVoid(find, [&] { place->MakeFocus(true); });
        Search();
        // Exactly one more request for each Enter. This matters for the Find button too, which is
        // both focused and the default button and could otherwise fire twice.
        EXPECT_EQ(fake->Requests(), ++expected) << RunLocked(find, [&] { return std::string(place->Name()); });
        // Nothing matched: the focus stays where it was.
        EXPECT_EQ(Focus(find), place);
        EXPECT_EQ(RunLocked(find, [&] { return find->statusText(); }), "No alerts match.");
    }
}

TEST_F(FindWindow, WhatTheRequestCarries)
{
    fake->Answer(Rows(0));
    Type(find->tcFindSignature, "cmd.exe");
    Type(find->tcFindSource, "10.0.0.0/8");
    Type(find->tcFindPort, "80");
    Search();
    ASSERT_EQ(fake->Requests(), 1);
    alerts::FindFields fields;
    fields.signature = "cmd.exe";
    fields.source = "10.0.0.0/8";
    fields.port = "80";
    const auto statement = alerts::findStatement(std::get<alerts::FindCriteria>(alerts::readFindFields(fields)));
    // One statement, its values as parameters only, none in the statement's text.
    ASSERT_NE(fake->Last(), nullptr);
    EXPECT_EQ(fake->Last()->Statements(), std::vector<alerts::Statement>{statement});
    EXPECT_EQ(statement.sql.find("cmd.exe"), std::string::npos);
    EXPECT_EQ(statement.sql.find("10.0.0.0"), std::string::npos);
}

TEST_F(FindWindow, ResultsTakeTheFocusWithTheFirstRowSelectedAndCtrlCCopiesIt)
{
    fake->Answer(Rows(3));
    Type(find->tcFindSignature, "cmd");
    Search();
    RunLockedVoid(find, [&] {
        EXPECT_TRUE(std::regex_match(find->statusText(), std::regex("3 alerts in [0-9]+ ms"))) << find->statusText();
        ASSERT_EQ(find->clvFind->CountItems(), 3);
        EXPECT_EQ(find->CurrentFocus(), find->clvFind);
        EXPECT_EQ(find->clvFind->CurrentSelection(0), 0);
        EXPECT_EQ(find->clvFind->CurrentSelection(1), -1);
        auto* first = dynamic_cast<MainItems*>(find->clvFind->ItemAt(0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->key, (alerts::AlertKey{1, 100}));
    });
    be_clipboard->Clear();
    Key(find, "c", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(find));
    EXPECT_EQ(be_clipboard->Text(),
              "1\tWEB-IIS cmd.exe access\tTCP\t10.0.0.1\t1024\t192.168.1.1\t80\t2026-03-01 10:50:00\tdmz-1");

    // Down, then Ctrl+C: the second row.
    Key(find, B_DOWN_ARROW);
    Key(find, "c", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(find));
    EXPECT_NE(be_clipboard->Text().find("10:49:00\tdmz-1"), std::string::npos) << be_clipboard->Text();

    // A new search replaces the rows.
    fake->Answer(Rows(1));
    RunLockedVoid(find, [&] { find->tcFindSignature->TextView()->MakeFocus(true); });
    Search();
    EXPECT_EQ(RunLocked(find, [&] { return find->clvFind->CountItems(); }), 1);
    EXPECT_TRUE(
        std::regex_match(RunLocked(find, [&] { return find->statusText(); }), std::regex("1 alert in [0-9]+ ms")));
}

TEST_F(FindWindow, EnterOrADoubleClickOnAResultOpensItsDetails)
{
    fake->Answer(Rows(3));
    // Searches with the fields as the window opened, then relies on the first row being selected
    // and the list focused.
    Search();
    ASSERT_EQ(Focus(find), find->clvFind);
    Key(find, B_ENTER);
    ASSERT_TRUE(WaitIdle(find));
    BWindow* details = nullptr;
    // The details window may appear a little later, so the lookup is repeated, with the
    // application given time to settle after each round.
    for (int i = 0; i < 1000 && details == nullptr; ++i, WaitAppIdle())
        details = kit::headless::FindWindow("Alert 1:100");
    ASSERT_NE(details, nullptr) << "Enter opened no details window";
    // Enter on a result must not open another Find window.
    EXPECT_EQ(FindWindows().size(), 1u);

    // A double click on the third row opens that one.
    const BPoint third = RunLocked(find, [&] {
        // Index 2 is the third row, whose cid is 100 - 2, so the title to expect is "Alert 1:98".
        BRect r = find->clvFind->ItemFrame(2);
        return find->clvFind->ConvertToScreen(BPoint(r.left + 40, (r.top + r.bottom) / 2)) - find->Frame().LeftTop();
    });
    DoubleClick(find, third);
    ASSERT_TRUE(WaitIdle(find));
    BWindow* other = nullptr;
    for (int i = 0; i < 1000 && other == nullptr; ++i, WaitAppIdle())
        other = kit::headless::FindWindow("Alert 1:98");
    EXPECT_NE(other, nullptr) << "a double click opened no details window";
}

TEST_F(FindWindow, TheLimitCutsTheRowsShort)
{
    fake->Answer(Rows(3)); // the statement asks for one more than the limit
    // With a limit of 2, the third row of the answer is not shown; it serves as the sign that
    // there are more.
    RunLockedVoid(find, [&] { find->tcFindLimit->SetText("2"); });
    Search();
    RunLockedVoid(find, [&] {
        EXPECT_EQ(find->clvFind->CountItems(), 2);
        EXPECT_EQ(find->statusText(), "the newest 2 alerts (there are more: narrow the search or raise the limit)");
    });
}

TEST_F(FindWindow, BadInputNamesTheFieldFocusesItAndSendsNothing)
{
    struct Entry {
        std::function<BTextControl*()> field;
        const char* text;
    };
    // Each text breaks one rule: an address part above 255, a prefix longer than 32 bits, a port
    // above 65535, a day February does not have, a limit of zero, and a sid without its number.
    const Entry entries[] = {
        {[&] { return static_cast<BTextControl*>(find->tcFindSource); }, "300.1.1.1"},
        {[&] { return static_cast<BTextControl*>(find->tcFindDestination); }, "10.0.0.0/33"},
        {[&] { return static_cast<BTextControl*>(find->tcFindPort); }, "70000"},
        {[&] { return static_cast<BTextControl*>(find->tcFindFrom); }, "2026-02-30"},
        {[&] { return static_cast<BTextControl*>(find->tcFindLimit); }, "0"},
        {[&] { return static_cast<BTextControl*>(find->tcFindSignature); }, "sid:"},
    };
    for (const Entry& e : entries) {
        BTextControl* control = e.field();
        // Kept so the field can be restored at the end of the round, Limit to "1000" and the
        // others to empty. Otherwise the next entry would meet two bad fields at once.
        const std::string before = RunLocked(find, [&] { return std::string(control->Text()); });
        RunLockedVoid(find, [&] { control->SetText(e.text); });
        // Enter from the Signature field: the bad field gets the focus.
        RunLockedVoid(find, [&] { find->tcFindSignature->TextView()->MakeFocus(true); });
        Search();
        const alerts::FindFields fields = RunLocked(find, [&] { return find->fields(); });
        // Reading the window's own fields again gives the expected message, so the test compares
        // the status line with the parser's text instead of repeating it for each entry.
        const auto read = alerts::readFindFields(fields);
        ASSERT_TRUE(std::holds_alternative<alerts::FindError>(read)) << e.text;
        EXPECT_EQ(RunLocked(find, [&] { return find->statusText(); }), std::get<alerts::FindError>(read).text);
        EXPECT_EQ(Focus(find), control->TextView()) << e.text;
        // The counter is never reset, so zero here covers all the entries tried so far.
        EXPECT_EQ(fake->Requests(), 0) << e.text;
        RunLockedVoid(find, [&] { control->SetText(before.c_str()); });
    }
    EXPECT_EQ(RunLocked(find, [&] { return std::string(find->fields().source); }), "");

    // The named example, word for word.
    RunLockedVoid(find, [&] { find->tcFindSource->SetText("300.1.1.1"); });
    Search();
    EXPECT_EQ(RunLocked(find, [&] { return find->statusText(); }),
              "Source: 300.1.1.1 is not an address (A.B.C.D or A.B.C.D/n)");

    // No protocol box: the TCP box gets the focus.
    RunLockedVoid(find, [&] {
        // Source is cleared as well, which leaves the missing protocol as the one thing wrong.
        find->tcFindSource->SetText("");
        for (BCheckBox* box :
             {static_cast<BCheckBox*>(find->cboxFindTCP), static_cast<BCheckBox*>(find->cboxFindUDP),
              static_cast<BCheckBox*>(find->cboxFindICMP), static_cast<BCheckBox*>(find->cboxFindOther)})
            box->SetValue(B_CONTROL_OFF);
        find->tcFindSignature->TextView()->MakeFocus(true);
    });
    Search();
    EXPECT_EQ(Focus(find), find->cboxFindTCP);
    EXPECT_EQ(fake->Requests(), 0);
}

TEST_F(FindWindow, AFailedQuerySaysItsStatusAndTheFirstLine)
{
    Answer failed;
    failed.failure = alerts::QueryFailure{alerts::FailureKind::Server, "PGRES_FATAL_ERROR",
                                          "ERROR:  canceling statement due to statement timeout\n"
                                          "CONTEXT:  while scanning\n"};
    fake->Answer(failed);
    Search();
    EXPECT_EQ(RunLocked(find, [&] { return find->statusText(); }),
              "PGRES_FATAL_ERROR: ERROR:  canceling statement due to statement timeout");
    EXPECT_EQ(Focus(find), Field(find->tcFindSignature));

    Answer notConnected;
    notConnected.failure = alerts::QueryFailure{alerts::FailureKind::NotConnected, {}, {}};
    fake->Answer(notConnected);
    Search();
    EXPECT_EQ(RunLocked(find, [&] { return find->statusText(); }), "Not connected: press Connect in the main window.");
}

// A search under way says so and shows nothing of the last one; a new search or a field error
// cancels it, and its answer, however late, is never shown.
TEST_F(FindWindow, ASearchUnderWayIsReplacedOrCancelledAndItsLateAnswerDropped)
{
    fake->Answer(Rows(3));
    Search();
    ASSERT_EQ(RunLocked(find, [&] { return find->clvFind->CountItems(); }), 3);
    // The results took the focus; Enter in a field searches.
    auto inField = [&] { RunLockedVoid(find, [&] { find->tcFindSignature->TextView()->MakeFocus(true); }); };

    fake->Hold();
    inField();
    Search(true);
    RunLockedVoid(find, [&] {
        EXPECT_EQ(find->statusText(), "Searching\u2026");
        EXPECT_EQ(find->clvFind->CountItems(), 0) << "the last search's rows stay up";
        EXPECT_TRUE(find->Waiting());
    });
    ASSERT_TRUE(WaitLooperIdle(fake)); // it holds the request
    const auto first = fake->Last();
    inField();
    Search(true);
    ASSERT_TRUE(WaitLooperIdle(fake));
    const auto second = fake->Last();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->Cancelled()) << "pressing Find again cancels the search under way";
    EXPECT_FALSE(second->Cancelled());

    // A field error while the second waits: it is cancelled too, and the error stays.
    RunLockedVoid(find, [&] { find->tcFindPort->SetText("port eighty"); });
    Search();
    const std::string error = RunLocked(find, [&] { return find->statusText(); });
    EXPECT_TRUE(second->Cancelled());
    EXPECT_FALSE(RunLocked(find, [&] { return find->Waiting(); }));
    fake->Release();
    ASSERT_TRUE(WaitIdle(find));
    RunLockedVoid(find, [&] {
        EXPECT_EQ(find->statusText(), error);
        EXPECT_EQ(find->clvFind->CountItems(), 0);
    });
}

// With the real main window.
class FindFromMain : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = new TForm1;
        // The plain TestApp has no TBrisvane to set this flag, and the quit test below waits for
        // the application to end with the main window.
        main->QuitAppOnClose = true; // as the application sets it
        main->Show();
        ASSERT_TRUE(WaitIdle(main));
    }
    // Polls, since the application ends on its own: up to 2000 rounds of 5 ms, about ten seconds.
    bool WaitUntilQuit()
    {
        for (int i = 0; i < 2000 && !app.HasQuit(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return app.HasQuit();
    }
    TestApp app;
    TForm1* main = nullptr;
};

TEST_F(FindFromMain, TheEditMenuGainsOneItemAndEveryOtherStaysAsItWas)
{
    RunLockedVoid(main, [&] {
        struct Item {
            BMenuItem* item;
            const char* label;
            char shortcut;
        };
        for (const Item& i : {Item{main->mAbout, "About", 0}, Item{main->mQuit, "Quit", 0},
                              Item{main->mPrefs, "Preferences", 0}, Item{main->mFind, "Find Alerts\u2026", 'F'}}) {
            uint32 mods = 0;
            EXPECT_STREQ(i.item->Label(), i.label);
            EXPECT_EQ(i.item->Shortcut(&mods), i.shortcut) << i.label;
            EXPECT_EQ(mods, i.shortcut ? uint32(B_COMMAND_KEY) : 0u) << i.label;
            EXPECT_TRUE(i.item->IsEnabled());
            EXPECT_FALSE(i.item->IsMarked());
        }
        EXPECT_EQ(main->mFile->CountItems(), 2);
        ASSERT_EQ(main->mEdit->CountItems(), 2);
        EXPECT_EQ(main->mEdit->ItemAt(1), main->mFind);
        EXPECT_EQ(main->MainMenu->CountItems(), 3); // File, Edit and View
    });
}

TEST_F(FindFromMain, CtrlFOpensOneMoreEachTimeAndQuitClosesThemAll)
{
    Key(main, "f", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(main));
    RunLockedVoid(main, [&] { main->mFind->Invoke(); }); // as the menu chooses it
    ASSERT_TRUE(WaitIdle(main));
    std::vector<BWindow*> finds = FindWindows();
    // One window from the key and one from the menu item: neither way reuses a window that is
    // already open.
    ASSERT_EQ(finds.size(), 2u);
    for (BWindow* w : finds) {
        auto* f = static_cast<TwFind*>(w);
        ASSERT_TRUE(WaitIdle(f));
        EXPECT_EQ(Focus(f), RunLocked(f, [&] { return static_cast<BView*>(f->tcFindSignature->TextView()); }));
    }
    // Each on its own thread: one busy window leaves the other answering.
    auto* a = static_cast<TwFind*>(finds[0]);
    auto* b = static_cast<TwFind*>(finds[1]);
    std::atomic<bool> release{false};
    // Keeps the first window locked on another thread until release is set, which plays a window
    // busy with long work.
    std::thread holder([&] {
        RunLockedVoid(a, [&] {
            while (!release)
                std::this_thread::yield();
        });
    });
    // Would wait forever if the two windows shared a lock, because release is set only after this
    // returns.
    RunLockedVoid(b, [&] { b->tcFindSignature->SetText("typed while the other is busy"); });
    EXPECT_EQ(RunLocked(b, [&] { return std::string(b->tcFindSignature->Text()); }), "typed while the other is busy");
    // Has to come before join, since the holder's loop ends on nothing else.
    release = true;
    holder.join();

    // Not connected: a good search says so and changes nothing else.
    Key(b, B_ENTER);
    ASSERT_TRUE(WaitStatusChange(b, ""));
    EXPECT_EQ(RunLocked(b, [&] { return b->statusText(); }), "Not connected: press Connect in the main window.");
    // The first window's status stays empty: the answer went to the window that asked.
    EXPECT_EQ(RunLocked(a, [&] { return a->statusText(); }), "");

    // Quit from the File menu closes the main window, the application and both Find windows.
    RunLockedVoid(main, [&] { main->mQuitInvoked(); });
    EXPECT_TRUE(WaitUntilQuit());
    EXPECT_TRUE(WaitGone(a));
    EXPECT_TRUE(WaitGone(b));
    EXPECT_TRUE(WaitGone(main));
}

} // namespace
