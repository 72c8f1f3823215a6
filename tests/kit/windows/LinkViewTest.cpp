// Links on the headless display: an address a browser would not take, or one that reads as one host
// and opens another, is plain text that opens nothing; a link that cannot be opened tells its window
// once per click (kLinkLaunchFailed) and writes one short line to standard error, never the address;
// the About window shows that line under its address.
#include "LinkView.h"
#include "TStringView.h"
#include "wAbout.h"

#include "../../db/OutputCapture.h"

#include <HeadlessDisplay.h>
#include <Message.h>
#include <StringView.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kit::headless;

namespace {

// A window that keeps the texts of the kLinkLaunchFailed messages it is posted.
class LinkWindow : public BWindow {
public:
    LinkWindow() : BWindow(BRect(10, 10, 609, 209), "links", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kLinkLaunchFailed) {
            BWindow::MessageReceived(message);
            return;
        }
        std::string text, url;
        message->FindString("text", &text);
        message->FindString("url", &url);
        std::lock_guard<std::mutex> lock(fLock);
        fFailures.push_back({text, url});
    }
    std::vector<std::pair<std::string, std::string>> Failures()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fFailures;
    }

private:
    std::mutex fLock;
    std::vector<std::pair<std::string, std::string>> fFailures;
};

template <class F> bool WaitUntil(F done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct ScopedOpener {
    explicit ScopedOpener(const char* opener) { setenv("BRISVANE_OPENER", opener, 1); }
    ~ScopedOpener() { unsetenv("BRISVANE_OPENER"); }
};

} // namespace

TEST(LinkView, OnlyAddressesABrowserTakesAreLinks)
{
    TestApp app;
    const std::string base = "https://www.cve.org/CVERecord?id=";
    struct Case {
        std::string url;
        bool link;
    } cases[] = {
        {base + "CVE-2003-0109", true},
        {"https://www.cve.org@evil.example/x", false},
        {"http://user:secret@example.com/", false},
        {base + std::string(2000 - base.size(), '1'), true},
        {base + std::string(2001 - base.size(), '1'), false},
        {base + std::string(200000, '1'), false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    auto* window = new LinkWindow;
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    for (const Case& c : cases) {
        RunLockedVoid(window, [&] {
            auto* view = new LinkView(BRect(0, 0, 599, 15), "link", "text", c.url, B_FOLLOW_NONE);
            window->AddChild(view);
            EXPECT_EQ(view->IsLink(), c.link) << c.url.substr(0, 60);
            const rgb_color color = view->HighColor();
            EXPECT_EQ(color.blue, c.link ? 255 : 0) << "a link is blue, text black";
            if (!c.link) {
                EXPECT_EQ(OpenLink(c.url, window), B_BAD_VALUE);
            }
            window->RemoveChild(view);
            delete view;
        });
    }
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
}

TEST(LinkView, AFailedLaunchTellsTheWindowOnceAndStandardErrorOneShortLine)
{
    TestApp app;
    ScopedOpener opener("/nonexistent/opener");
    const std::string link = "https://www.cve.org/CVERecord?id=CVE-" + std::string(1900, '7');
    const std::string text = "https://example.com/" + std::string(200000, 'a');
    auto* window = new LinkWindow;
    RunLockedVoid(window, [&] {
        window->AddChild(new LinkView(BRect(0, 0, 599, 15), "text", text, text, B_FOLLOW_NONE));
        window->AddChild(new LinkView(BRect(0, 40, 599, 55), "link", "cve", link, B_FOLLOW_NONE));
    });
    window->Show();
    ASSERT_TRUE(WaitIdle(window));

    OutputCapture capture;
    Click(window, BPoint(20, 6));  // the 200,000-byte address: text, nothing happens
    Click(window, BPoint(20, 46)); // the link: the launch fails
    const bool told = WaitUntil([&] { return !window->Failures().empty(); });
    ASSERT_TRUE(WaitIdle(window));
    capture.Stop();
    ASSERT_TRUE(told) << "the window was not told";
    const auto failures = window->Failures();
    ASSERT_EQ(failures.size(), 1u) << "one message per failed click, none for text";
    EXPECT_EQ(failures[0].second, link);
    EXPECT_EQ(failures[0].first.rfind("The link could not be opened: https://www.cve.org/", 0), 0u)
        << failures[0].first;
    EXPECT_LT(failures[0].first.size(), 120u);
    const auto lines = OutputCapture::Lines(capture.Err());
    ASSERT_EQ(lines.size(), 1u) << capture.Err().substr(0, 300);
    EXPECT_LT(lines[0].size(), 200u) << "never the whole address";
    EXPECT_EQ(capture.Err().find(std::string(100, '7')), std::string::npos);
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(window));
}

TEST(LinkView, TheAboutWindowShowsAFailedLaunchUnderItsAddress)
{
    TestApp app;
    ScopedOpener opener("/nonexistent/opener");
    auto* about = new TwAbout;
    about->Show();
    ASSERT_TRUE(WaitIdle(about));
    EXPECT_EQ(RunLocked(about, [&] { return std::string(about->svStatus->Text()); }), "");
    OutputCapture capture;
    Click(about, RunLocked(about, [&] { return about->StringView2->Frame().LeftTop() + BPoint(180, 8); }));
    const bool shown = WaitUntil(
        [&] { return !RunLocked(about, [&] { return std::string(about->svStatus->Text()); }).empty(); });
    capture.Stop();
    ASSERT_TRUE(shown);
    EXPECT_EQ(RunLocked(about, [&] { return std::string(about->svStatus->Text()); }),
              "The link could not be opened: https://brisvane.example.org/");
    EXPECT_EQ(OutputCapture::Lines(capture.Err()).size(), 1u);
    about->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitGone(about));
}
