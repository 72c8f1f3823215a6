// The program on a desktop with a window manager (openbox), as a user has it: the window made larger
// gives the alert list the room; F5 refreshes; Enter in Server connects; Ctrl+Q quits with status
// 0; the next start comes back with the server connected to and the window's size.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace e2e;
using namespace std::chrono_literals;
namespace L = e2e::layout;
namespace fs = std::filesystem;

namespace {

class DesktopJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Ok());
        ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
        ASSERT_TRUE(db.Exec(AlertFixture({20, 10, 5, 3, 2})));
        config = fs::path(ArtifactDir()) / ("desktop-config-" + std::to_string(getpid()));
        fs::remove_all(config);
        // The window manager, and the wait until it manages the screen (its check window is set).
        wm = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"},
                                       Env{{"DISPLAY", x.Display()}});
        ASSERT_TRUE(WaitUntil(
            [&] {
                CommandResult r = e2e::Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"},
                                           Env{{"DISPLAY", x.Display()}});
                return r.out.find("window id") != std::string::npos;
            },
            20s, 50ms))
            << "openbox did not start";
    }
    void TearDown() override { fs::remove_all(config); }

    Env ProgramEnv()
    {
        Env env = db.Environment();
        env["XDG_CONFIG_HOME"] = config.string();
        return env;
    }

    // Where a window's content stands on the screen. xwininfo's absolute position, since under a
    // reparenting window manager xdotool's geometry counts the frame's offset twice.
    std::optional<std::pair<int, int>> ContentOrigin(const std::string& id)
    {
        const std::string info = e2e::Run({"xwininfo", "-id", id}, Env{{"DISPLAY", x.Display()}}).out;
        auto value = [&](const std::string& key) -> std::optional<int> {
            const size_t at = info.find(key);
            if (at == std::string::npos)
                return std::nullopt;
            return std::atoi(info.c_str() + at + key.size());
        };
        auto left = value("Absolute upper-left X:");
        auto top = value("Absolute upper-left Y:");
        if (!left || !top)
            return std::nullopt;
        return std::pair<int, int>{*left, *top};
    }

    // The text of the Server field, through the clipboard.
    std::string ServerText(Brisvane& app)
    {
        app.Click(120, 16);
        x.Key("ctrl+a");
        x.Key("ctrl+c");
        std::string text;
        WaitUntil(
            [&] {
                text = x.Selection("clipboard");
                return !text.empty();
            },
            5s, 50ms);
        return text;
    }

    XServer x;
    PrivateServer db;
    std::unique_ptr<Process> wm;
    fs::path config;
};

TEST_F(DesktopJourney, ResizeRefreshByKeyQuitAndComeBackRemembered)
{
    {
        Brisvane app(x, ProgramEnv());
        ASSERT_TRUE(app.Ok());
        Process& p = app.Proc();
        // Another name for the same server, typed into Server; Enter connects.
        app.Click(120, 16);
        x.Key("ctrl+a");
        x.Type("127.0.0.1");
        x.Key("Return");
        ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok \n", 20s)) << p.Text(Process::Err);

        // Larger: the alert list takes the room, so a point right of its old edge becomes list.
        x.Xdo({"windowsize", app.WindowId(), "1200", "900"});
        ASSERT_TRUE(WaitUntil(
            [&] {
                auto size = x.WindowSize(app.WindowId());
                return size && size->first == 1200 && size->second == 900;
            },
            10s, 50ms))
            << "the window manager did not resize the window";
        const size_t out = p.Mark(Process::Out);
        x.Key("F5");
        ASSERT_TRUE(p.WaitFor(Process::Out, "The SQL was", 20s, out)) << "F5 did not refresh";
        // The window manager may have moved the window since it was first seen.
        const auto origin = ContentOrigin(app.WindowId());
        ASSERT_TRUE(origin);
        auto at = [&](Rect r) {
            return Rect{r.left + origin->first, r.top + origin->second, r.right + origin->first,
                        r.bottom + origin->second};
        };
        const Image shot = x.Settled(at({0, 0, 1199, 899}), 10s);
        x.SavePng(ArtifactDir() + "/desktop-journey-large.png");
        EXPECT_EQ(CountColour(shot, at({900, 300, 1100, 500}), {152, 180, 216}), 0)
            << "the space beside the list stays empty";
        // The status line (its grey, the text view's) stands at the bottom, the window's blue under it no more.
        EXPECT_GT(CountColour(shot, at({10, 880, 700, 895}), {216, 216, 216}), 5000)
            << "the status line did not follow the bottom (window at " << origin->first << "," << origin->second << ")";

        x.Key("ctrl+q");
        EXPECT_EQ(p.Wait(20s), std::optional<int>(0));
    }
    // The next start: the server connected to and the window's size.
    Brisvane again(x, ProgramEnv());
    ASSERT_TRUE(again.Ok());
    auto size = x.WindowSize(again.WindowId());
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (std::pair<int, int>{1200, 900}));
    EXPECT_EQ(ServerText(again), "127.0.0.1");
    x.Key("ctrl+q");
    EXPECT_EQ(again.Proc().Wait(20s), std::optional<int>(0));
}

} // namespace
