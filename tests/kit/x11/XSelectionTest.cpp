// The desktop's clipboard and primary selection under an X server, against another X client
// (xclip): texts of 30 MB go out and come in whole (X's incremental transfer), a paste from another
// program pastes its text and never an older one of ours, and nobody owning a selection pastes
// nothing. Skipped when there is no X display or no xclip.
#include <Application.h>
#include <Clipboard.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// A text of `bytes` bytes with UTF-8, tabs and newlines in it, different for each seed.
std::string MakeText(size_t bytes, char seed)
{
    std::string text;
    text.reserve(bytes + 64);
    for (size_t line = 0; text.size() < bytes; ++line)
        text += std::string(1, seed) + " row " + std::to_string(line) + "\tZürich \xE2\x82\xAC\t10.0.0.1\n";
    text.resize(bytes);
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The application on the real display, in a thread of its own, for as long as the fixture lives.
struct XSelectionFixture : ::testing::Test {
    std::mutex lock;
    std::condition_variable cond;
    BApplication* app = nullptr;
    std::thread thread;
    std::string dir;

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
        if (std::system("command -v xclip >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xclip missing";
        setenv("BRISVANE_DISPLAY", "sdl", 1);
        dir = testing::TempDir();
        thread = std::thread([this] {
            BApplication application("application/x-vnd.brisvane-xselection-test");
            {
                std::lock_guard<std::mutex> l(lock);
                app = &application;
                cond.notify_all();
            }
            application.Run();
        });
        // Generous: under the thread sanitizer on a busy machine the display can take long to open.
        std::unique_lock<std::mutex> l(lock);
        ASSERT_TRUE(cond.wait_for(l, std::chrono::seconds(90), [&] { return app != nullptr; }));
    }
    void TearDown() override
    {
        if (!thread.joinable())
            return;
        {
            // An application made after SetUp gave up is still asked to quit, or the join would
            // wait for ever.
            std::unique_lock<std::mutex> l(lock);
            cond.wait(l, [&] { return app != nullptr; });
            app->PostMessage(B_QUIT_REQUESTED);
        }
        thread.join();
    }

    // What xclip reads from the selection.
    std::string Paste(const char* selection)
    {
        const std::string out = dir + "xsel_out_" + selection;
        const std::string command = std::string("xclip -selection ") + selection + " -o > " + out;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(out);
    }
};

// xclip serving `text` on a selection, until it loses it or is stopped.
struct OtherOwner {
    pid_t pid = -1;
    OtherOwner(const std::string& file, const char* selection)
    {
        const char* argv[] = {"xclip", "-quiet", "-selection", selection, "-i", file.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~OtherOwner()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST_F(XSelectionFixture, LargeTextsGoOutWhole)
{
    struct Case {
        BClipboard* clipboard;
        const char* selection;
        size_t bytes;
    };
    const Case cases[] = {
        {be_clipboard, "clipboard", 30 * 1000 * 1000},
        {be_clipboard, "clipboard", 1000},
        {be_primary_selection, "primary", 30 * 1000 * 1000},
        {be_primary_selection, "primary", 1},
    };
    char seed = 'a';
    for (const Case& c : cases) {
        const std::string text = MakeText(c.bytes, seed++);
        c.clipboard->SetText(text);
        EXPECT_EQ(c.clipboard->LastError(), B_OK) << c.selection << " " << c.bytes;
        const std::string pasted = Paste(c.selection);
        EXPECT_EQ(pasted.size(), text.size()) << c.selection << " " << c.bytes;
        EXPECT_TRUE(pasted == text) << c.selection << " " << c.bytes;
        EXPECT_TRUE(c.clipboard->Text() == text) << "our own text, " << c.selection;
    }
}

TEST_F(XSelectionFixture, LargeTextsOfOthersComeInWholeNeverOurOlderOne)
{
    struct Case {
        BClipboard* clipboard;
        const char* selection;
        size_t bytes;
    };
    const Case cases[] = {
        {be_clipboard, "clipboard", 1000 * 1000},
        {be_clipboard, "clipboard", 30 * 1000 * 1000},
        {be_clipboard, "clipboard", 100},
        {be_primary_selection, "primary", 30 * 1000 * 1000},
    };
    char seed = 'k';
    for (const Case& c : cases) {
        const std::string ours = "our older copy";
        c.clipboard->SetText(ours);
        const std::string text = MakeText(c.bytes, seed++);
        const std::string file = dir + "xsel_in";
        WriteFile(file, text);
        OtherOwner other(file, c.selection);
        ASSERT_GT(other.pid, 0);
        // xclip owns the selection once it has read its input: until then we read our own.
        std::string pasted = ours;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pasted == ours && std::chrono::steady_clock::now() < deadline) {
            pasted = c.clipboard->Text();
            if (pasted == ours)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(c.clipboard->LastError(), B_OK) << c.selection << " " << c.bytes;
        EXPECT_EQ(pasted.size(), text.size()) << c.selection << " " << c.bytes;
        EXPECT_TRUE(pasted == text) << c.selection << " " << c.bytes;
    }
}

TEST_F(XSelectionFixture, NobodyOwningPastesNothing)
{
    be_clipboard->SetText("ours");
    // Another owner takes the selection and goes away: the selection has no owner now.
    const std::string file = dir + "xsel_gone";
    WriteFile(file, "theirs");
    {
        OtherOwner other(file, "clipboard");
        ASSERT_GT(other.pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (be_clipboard->Text() != "theirs" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(be_clipboard->Text(), "theirs");
    }
    // The X server lets the selection go once it has seen xclip's connection close.
    std::string pasted = "theirs";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pasted != "" && std::chrono::steady_clock::now() < deadline) {
        pasted = be_clipboard->Text();
        EXPECT_NE(pasted, "ours") << "never our older text";
        if (pasted != "")
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(pasted, "");
    EXPECT_EQ(be_clipboard->LastError(), B_OK);
}

} // namespace
