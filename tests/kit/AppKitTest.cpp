// Application kit pieces without windows: messages, the roster, the clipboard, a missing display.
#include <Application.h>
#include <Clipboard.h>
#include <Message.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Fills one message with every field type used here, reads it back through a copy, and checks the
// error code of each kind of failed call.
TEST(Message, TypedFieldsCopiesAndErrors)
{
    BMessage m('test');
    ASSERT_EQ(m.AddInt32("n", 7), B_OK);
    // Adding under an existing name appends, so "n" now holds 7 at index 0 and 8 at index 1.
    ASSERT_EQ(m.AddInt32("n", 8), B_OK);
    ASSERT_EQ(m.AddString("s", "text"), B_OK);
    ASSERT_EQ(m.AddPoint("p", BPoint(1, 2)), B_OK);
    ASSERT_EQ(m.AddRect("r", BRect(1, 2, 3, 4)), B_OK);
    ASSERT_EQ(m.AddBool("b", true), B_OK);
    ASSERT_EQ(m.AddFloat("f", 1.5f), B_OK);
    ASSERT_EQ(m.AddInt64("when", 1234567890123LL), B_OK);
    int dummy = 0;
    ASSERT_EQ(m.AddPointer("ptr", &dummy), B_OK);
    BMessage inner('innr');
    inner.AddString("deep", "value");
    ASSERT_EQ(m.AddMessage("msg", &inner), B_OK);
    EXPECT_EQ(m.AddString("n", "x"), B_BAD_TYPE) << "a field keeps one type";

    int32 n = -1;
    EXPECT_EQ(m.FindInt32("n", 1, &n), B_OK);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(m.FindInt32("n", 2, &n), B_BAD_INDEX);
    EXPECT_EQ(m.FindInt32("missing", &n), B_NAME_NOT_FOUND);
    EXPECT_EQ(m.FindInt32("s", &n), B_BAD_TYPE);
    EXPECT_EQ(n, 8) << "a failed find leaves the value alone";
    EXPECT_EQ(m.GetInt32("missing", 42), 42);
    // Names are counted, not values: "n" counts once for its two values, and the refused string
    // added none.
    EXPECT_EQ(m.CountNames(), 9);
    EXPECT_EQ(m.CountNames(B_INT32_TYPE), 1);
    type_code type;
    int32 count;
    EXPECT_EQ(m.GetInfo("n", &type, &count), B_OK);
    EXPECT_EQ(type, B_INT32_TYPE);
    EXPECT_EQ(count, 2);

    // The original is emptied before the copy is read, so the checks below fail if the two share
    // their fields.
    BMessage copy(m);
    m.MakeEmpty();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(copy.what, uint32('test'));
    EXPECT_STREQ(copy.GetString("s"), "text");
    EXPECT_EQ(copy.GetPoint("p", BPoint()), BPoint(1, 2));
    EXPECT_EQ(copy.GetRect("r", BRect()), BRect(1, 2, 3, 4));
    EXPECT_TRUE(copy.GetBool("b"));
    EXPECT_EQ(copy.GetFloat("f", 0), 1.5f);
    EXPECT_EQ(copy.GetInt64("when", 0), 1234567890123LL);
    // A pointer field carries the address itself, not what it points to.
    EXPECT_EQ(copy.GetPointer("ptr"), &dummy);
    BMessage found;
    ASSERT_EQ(copy.FindMessage("msg", &found), B_OK);
    EXPECT_STREQ(found.GetString("deep"), "value");
    EXPECT_EQ(copy.ReplaceInt32("n", 9), B_OK);
    // Replace without an index changes the first value, the 7. The 0 here is the default for a
    // missing field, not an index.
    EXPECT_EQ(copy.GetInt32("n", 0), 9);
    EXPECT_EQ(copy.ReplaceInt32("nothing", 9), B_NAME_NOT_FOUND);
    EXPECT_EQ(copy.RemoveName("n"), B_OK);
    EXPECT_FALSE(copy.HasInt32("n"));
    EXPECT_EQ(m.AddString(nullptr, "x"), B_BAD_VALUE);
}

namespace {
// Sets a variable for one scope. The destructor unsets it rather than restoring an earlier value.
struct ScopedEnv {
    std::string name;
    ScopedEnv(const char* n, const char* value) : name(n) { setenv(n, value, 1); }
    ~ScopedEnv() { unsetenv(name.c_str()); }
};
} // namespace

TEST(Roster, LaunchStartsTheOpenerWithoutAShell)
{
    // The opener gets the address as one argument, untouched: touch creates a file of exactly that name.
    // A fresh folder of the test's own, removed however the test ends.
    struct Folder {
        std::string path;
        ~Folder()
        {
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder{testing::TempDir() + "roster_" + std::to_string(getpid())};
    const std::string& dir = folder.path;
    // create_directories returns false for a folder that already exists, so a leftover of the same
    // name has to go first.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    // A shell would split this at the semicolon, run the substitution and strip the quotes.
    std::string tricky = dir + "/a;b $(x) 'c'";
    ScopedEnv opener("BRISVANE_OPENER", "touch");
    const char* argv[] = {tricky.c_str()};
    team_id team = -1;
    ASSERT_EQ(be_roster->Launch("text/html", 1, argv, &team), B_OK);
    ASSERT_GT(team, 0);
    int status = 0;
    // Launch hands back the id of a direct child. Waiting for it also makes sure touch has
    // finished before the file is looked for.
    ASSERT_EQ(waitpid(team, &status, 0), team);
    EXPECT_TRUE(std::ifstream(tricky).good()) << "the address reached the opener as it was";
    // A shell would have cut the command at the semicolon and touched this shorter name.
    EXPECT_FALSE(std::ifstream(dir + "/a").good());
}

TEST(Roster, LaunchFailures)
{
    const char* argv[] = {"http://example.invalid/"};
    {
        // The block ends this setting, so the calls after it run with the variable unset.
        ScopedEnv opener("BRISVANE_OPENER", "/nonexistent/opener");
        EXPECT_EQ(be_roster->Launch("text/html", 1, argv), B_LAUNCH_FAILED);
    }
    EXPECT_EQ(be_roster->Launch("application/x-unknown", 1, argv), B_LAUNCH_FAILED_NO_PREFERRED_APP);
    EXPECT_EQ(be_roster->Launch(nullptr, 1, argv), B_BAD_VALUE);
    EXPECT_EQ(be_roster->Launch("text/html", 0, argv), B_BAD_VALUE);
}

TEST(Clipboard, TextRoundTrip)
{
    be_clipboard->SetText("copied \xC3\xA9");
    EXPECT_EQ(be_clipboard->Text(), "copied \xC3\xA9");
    be_clipboard->Clear();
    EXPECT_FALSE(be_clipboard->HasText());
}

TEST(ApplicationDeathTest, MissingDisplayIsOneClearErrorAndExitStatus1)
{
    // The threadsafe style runs the test binary anew for each death test, and the environment
    // changes in the statements stay in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("BRISVANE_DISPLAY", "sdl", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            BApplication app("application/x-vnd.brisvane-test");
        },
        testing::ExitedWithCode(1), "^brisvane: cannot open the display: .*\n$");
    // Without a status pointer the constructor ends the process on a display name it doesn't know.
    EXPECT_EXIT(
        {
            setenv("BRISVANE_DISPLAY", "bogus", 1);
            BApplication app("application/x-vnd.brisvane-test");
        },
        testing::ExitedWithCode(1), "unknown BRISVANE_DISPLAY");
}

// With a status pointer the same bad display name comes back as an error, also kept for InitCheck,
// and the process goes on.
TEST(Application, InitErrorCanBeAskedFor)
{
    ScopedEnv display("BRISVANE_DISPLAY", "bogus");
    status_t error = B_OK;
    BApplication app("application/x-vnd.brisvane-test", &error);
    EXPECT_NE(error, B_OK);
    EXPECT_NE(app.InitCheck(), B_OK);
}
