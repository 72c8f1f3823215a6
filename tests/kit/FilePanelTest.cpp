// The save panel on the headless display: the folder it opens in and lists,
// walking folders, the name it answers with, asking before a file is
// replaced, names it refuses, Cancel, Escape and the close box, and the
// folder it remembers for the session.
#include <FilePanel.h>
#include <HeadlessDisplay.h>
#include <ListView.h>
#include <Looper.h>
#include <StringItem.h>
#include <StringView.h>
#include <TextControl.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kit::headless;

namespace {

// Collects the panel's answers on a looper of its own.
class Answers : public BLooper {
public:
    Answers() : BLooper("answers") {}
    // Runs on this looper's own thread while the test thread waits in WaitFor(), so the answers
    // are touched only under fLock. Every message that arrives here is recorded and none is passed
    // on to BLooper: an answer of an unexpected kind takes a place in the order too.
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> l(fLock);
        Answer a;
        a.what = message->what;
        const char* text = nullptr;
        // A string the message lacks leaves its member empty, so a test can compare the members
        // without asking first whether they were sent.
        if (message->FindString("path", &text) == B_OK)
            a.path = text;
        if (message->FindString("name", &text) == B_OK)
            a.name = text;
        if (message->FindString("directory", &text) == B_OK)
            a.directory = text;
        a.oldWhat = uint32(message->GetInt32("old_what", 0));
        fAnswers.push_back(a);
        fCond.notify_all();
    }
    // Holds copies of the message's fields, which stay valid after the looper has disposed of the
    // message.
    struct Answer {
        uint32 what = 0;
        std::string path, name, directory;
        uint32 oldWhat = 0;
    };
    // Waits for the n-th answer (0-based).
    bool WaitFor(size_t n, Answer* out)
    {
        // Index n exists once there are n + 1 answers, hence size() > n: for n = 0 one answer is
        // enough. The condition is tested before sleeping, so an answer that came before the call
        // is found at once. After 20 seconds without it the result is false and *out is left as it
        // was.
        std::unique_lock<std::mutex> l(fLock);
        if (!fCond.wait_for(l, std::chrono::seconds(20), [&] { return fAnswers.size() > n; }))
            return false;
        *out = fAnswers[n];
        return true;
    }
    // Tells how many answers have been handled up to now; unlike WaitFor() it doesn't wait for
    // more.
    size_t Count()
    {
        std::lock_guard<std::mutex> l(fLock);
        return fAnswers.size();
    }

private:
    // Guards fAnswers, which the looper's thread appends to and the test's thread reads.
    std::mutex fLock;
    std::condition_variable fCond;
    std::vector<Answer> fAnswers;
};

// Gives each test a running application, a looper for the panel's answers and a small folder tree.
// The tests keep their panels as locals, so a panel is gone before TearDown() quits the looper it
// answers to.
struct FilePanelTest : ::testing::Test {
    TestApp app;
    Answers* answers = nullptr;
    fs::path dir;

    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders; what an earlier run left under the same name is removed before the tree
        // is built.
        dir = fs::path(testing::TempDir()) / ("panel-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "beta" / "inner");
        fs::create_directories(dir / "Alpha");
        fs::create_directories(dir / ".hidden");
        std::ofstream(dir / "b-file.csv") << "old\n";
        std::ofstream(dir / "a-file.txt") << "x\n";
        answers = new Answers;
        answers->Run();
    }
    void TearDown() override
    {
        // Quit() has to be called with the looper locked, and it deletes the looper as well, so
        // neither an Unlock() nor a delete follows.
        if (answers->Lock())
            answers->Quit();
        fs::remove_all(dir);
    }

    // The rows' texts from top to bottom, copied while the window is locked, since the items
    // belong to the list and may be replaced when the panel changes folder.
    static std::vector<std::string> Entries(BWindow* window)
    {
        return RunLocked(window, [&] {
            std::vector<std::string> out;
            auto* list = static_cast<BListView*>(window->FindView("entries"));
            for (int32 i = 0; i < list->CountItems(); ++i)
                out.emplace_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
            return out;
        });
    }
    static std::string Shown(BWindow* window, const char* view)
    {
        return RunLocked(window,
                         [&] { return std::string(static_cast<BStringView*>(window->FindView(view))->Text()); });
    }
    static std::string Name(BWindow* window)
    {
        return RunLocked(window,
                         [&] { return std::string(static_cast<BTextControl*>(window->FindView("name"))->Text()); });
    }
    // A point inside the row, in window coordinates as Click() and DoubleClick() take them: 20
    // pixels from the list's left edge and half way down the row. The row must exist in the folder
    // shown at that moment, so wait for the window to be idle after changing folder.
    static BPoint Row(BWindow* window, int32 index)
    {
        return RunLocked(window, [&] {
            auto* list = static_cast<BListView*>(window->FindView("entries"));
            BRect frame = list->ItemFrame(index);
            return list->ConvertToWindow(BPoint(20, frame.top + frame.Height() / 2));
        });
    }
    static BPoint Middle(BWindow* window, const char* view)
    {
        return RunLocked(window, [&] {
            BView* v = window->FindView(view);
            return v->ConvertToWindow(BPoint(v->Bounds().Width() / 2, v->Bounds().Height() / 2));
        });
    }
    static void SetName(BWindow* window, const char* name)
    {
        RunLocked(window, [&] { static_cast<BTextControl*>(window->FindView("name"))->SetText(name); });
    }
};

TEST_F(FilePanelTest, ListsTheFolderAndAnswersWithTheName)
{
    BFilePanel panel(B_SAVE_PANEL, answers, dir.c_str());
    panel.SetSaveText("alerts-2027-01-02-1522.csv");
    panel.Show();
    BWindow* window = panel.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_TRUE(panel.IsShowing());
    EXPECT_EQ(Shown(window, "folder"), dir.string());
    EXPECT_EQ(Entries(window), (std::vector<std::string>{"../", "Alpha/", "beta/", "a-file.txt", "b-file.csv"}))
        << "folders first, by name whatever the case, hidden ones left out";
    EXPECT_EQ(Name(window), "alerts-2027-01-02-1522.csv");
    // The name's base is selected, ready to be typed over.
    int32 start = -1, end = -1;
    RunLocked(window,
              [&] { static_cast<BTextControl*>(window->FindView("name"))->TextView()->GetSelection(&start, &end); });
    EXPECT_EQ(start, 0);
    // "alerts-2027-01-02-1522" is 22 characters long, so the selection ends just before ".csv".
    EXPECT_EQ(end, 22);

    Key(window, B_ENTER);
    Answers::Answer answer;
    ASSERT_TRUE(answers->WaitFor(0, &answer));
    EXPECT_EQ(answer.what, uint32(B_SAVE_REQUESTED));
    EXPECT_EQ(answer.directory, dir.string());
    EXPECT_EQ(answer.name, "alerts-2027-01-02-1522.csv");
    EXPECT_EQ(answer.path, (dir / "alerts-2027-01-02-1522.csv").string());
    // The answer arrives on another thread than the window's, so the window is given time to
    // settle before its state is checked.
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_FALSE(panel.IsShowing());
    EXPECT_TRUE(RunLocked(window, [&] { return window->IsHidden(); }));
    EXPECT_EQ(BFilePanel::LastDirectory(), dir.string());
}

TEST_F(FilePanelTest, WalksFoldersAndRemembersTheLastForTheSession)
{
    // Declared before the panel, so it outlives the panel that is given its address.
    BMessage custom('sAVE');
    BFilePanel panel(B_SAVE_PANEL, answers, dir.c_str(), 0, false, &custom);
    panel.SetSaveText("rows.csv");
    panel.Show();
    BWindow* window = panel.Window();
    ASSERT_TRUE(WaitIdle(window));
    // The rows are "../", "Alpha/", "beta/", "a-file.txt" and "b-file.csv", so index 2 is beta/.
    DoubleClick(window, Row(window, 2)); // beta/
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Shown(window, "folder"), (dir / "beta").string());
    EXPECT_EQ(Entries(window), (std::vector<std::string>{"../", "inner/"}));
    // The click selects inner/ and moves the focus to the list, so that Enter goes to the list and
    // not to the name field.
    Click(window, Row(window, 1));
    Key(window, B_ENTER); // the focused list opens its row
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Shown(window, "folder"), (dir / "beta" / "inner").string());
    DoubleClick(window, Row(window, 0)); // ..
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Shown(window, "folder"), (dir / "beta").string());
    // A click on a file takes its name.
    DoubleClick(window, Row(window, 0));
    ASSERT_TRUE(WaitIdle(window));
    Click(window, Row(window, 3)); // a-file.txt in dir
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Name(window), "a-file.txt");
    // Opening a folder must leave a typed name alone: the answer below is beta/new.csv, the new
    // folder with the name typed before it was opened.
    SetName(window, "new.csv");
    DoubleClick(window, Row(window, 2)); // beta/ again
    Click(window, Middle(window, "save"));
    Answers::Answer answer;
    ASSERT_TRUE(answers->WaitFor(0, &answer));
    EXPECT_EQ(answer.what, uint32('sAVE')) << "the panel's own message";
    EXPECT_EQ(answer.path, (dir / "beta" / "new.csv").string());

    // A new panel without a folder opens where the last Save went.
    BFilePanel next(B_SAVE_PANEL, answers);
    // The panel is never shown; its folder can be asked for without that. It is beta, where the
    // file was saved, and not dir, where the first panel opened.
    std::string folder;
    next.GetPanelDirectory(&folder);
    EXPECT_EQ(folder, (dir / "beta").string());
}

TEST_F(FilePanelTest, AsksBeforeReplacingAndRefusesBadNames)
{
    BFilePanel panel(B_SAVE_PANEL, answers, dir.c_str());
    panel.SetSaveText("b-file.csv");
    panel.Show();
    BWindow* window = panel.Window();
    ASSERT_TRUE(WaitIdle(window));
    // One click on the save button. The steps share one panel and run in order, each starting from
    // the name, label and status the one before it left.
    struct Step {
        const char* name; // null: keep the field
        const char* button;
        const char* status; // what the status line says after it
    };
    // A question holds for one name only. The second step clicks a button that already reads
    // "Replace", yet a-file.txt is asked about and not replaced; the last step asks about
    // b-file.csv again although the first one did, because the name changed in between. A refused
    // name turns the label back to "Save".
    const Step steps[] = {
        {nullptr, "Replace", "A file named \"b-file.csv\" is already here. Replace it?"},
        {"a-file.txt", "Replace", "A file named \"a-file.txt\" is already here. Replace it?"}, // asked again
        {"", "Save", "Type a name to save under."},
        {"a/b.csv", "Save", "A name cannot hold \"/\"."},
        {"beta", "Save", "\"beta\" is a folder."},
        {"b-file.csv", "Replace", "A file named \"b-file.csv\" is already here. Replace it?"},
    };
    auto label = [&] {
        return RunLocked(window,
                         [&] { return std::string(static_cast<BControl*>(window->FindView("save"))->Label()); });
    };
    for (const Step& step : steps) {
        if (step.name != nullptr)
            SetName(window, step.name);
        Click(window, Middle(window, "save"));
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(Shown(window, "status"), step.status) << (step.name ? step.name : "(same)");
        EXPECT_EQ(label(), step.button) << (step.name ? step.name : "(same)");
    }
    EXPECT_EQ(answers->Count(), 0u) << "nothing answered yet";
    // The name is the one just asked about, so this second click in a row confirms it and the
    // panel answers.
    Click(window, Middle(window, "save")); // Replace
    Answers::Answer answer;
    ASSERT_TRUE(answers->WaitFor(0, &answer));
    EXPECT_EQ(answer.path, (dir / "b-file.csv").string());
}

TEST_F(FilePanelTest, CancelEscapeAndTheCloseBoxCancel)
{
    BFilePanel panel(B_SAVE_PANEL, answers, dir.c_str());
    panel.Show();
    BWindow* window = panel.Window();
    ASSERT_TRUE(WaitIdle(window));
    for (int how = 0; how < 3; ++how) {
        // The first round uses the panel as shown above; each later one has to show it again,
        // because the cancel before it hid it. The window is the same in all three rounds.
        if (how > 0) {
            panel.Show();
            ASSERT_TRUE(WaitIdle(window));
        }
        EXPECT_TRUE(panel.IsShowing());
        if (how == 0)
            Click(window, Middle(window, "cancel"));
        else if (how == 1)
            Key(window, B_ESCAPE);
        else
            CloseBox(window);
        Answers::Answer answer;
        // Each round adds one answer, so the round's number is also the index of its answer.
        ASSERT_TRUE(answers->WaitFor(size_t(how), &answer));
        EXPECT_EQ(answer.what, uint32(B_CANCEL)) << how;
        // A cancel has a code of its own; old_what carries the code of the request that was given
        // up.
        EXPECT_EQ(answer.oldWhat, uint32(B_SAVE_REQUESTED)) << how;
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_FALSE(panel.IsShowing()) << how;
        EXPECT_TRUE(IsAlive(window)) << "the close box only hides";
    }
}

TEST_F(FilePanelTest, AFolderThatCannotBeReadSaysSo)
{
    BFilePanel panel(B_SAVE_PANEL, answers, dir.c_str());
    panel.Show();
    BWindow* window = panel.Window();
    ASSERT_TRUE(WaitIdle(window));
    // SetUp() never creates this folder, so opening it fails while the panel is already on screen.
    panel.SetPanelDirectory((dir / "not-there").c_str());
    ASSERT_TRUE(WaitIdle(window));
    // The panel falls back to the home folder and says why it did.
    std::string folder;
    panel.GetPanelDirectory(&folder);
    EXPECT_NE(folder, (dir / "not-there").string());
    // Searched for as a part of the status, so that the text around it, such as the reason for the
    // failure, may vary.
    EXPECT_NE(Shown(window, "status").find("Cannot open the folder " + (dir / "not-there").string()), std::string::npos)
        << Shown(window, "status");
    EXPECT_TRUE(IsAlive(window));
}

} // namespace
