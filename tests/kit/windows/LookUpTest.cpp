// Look-ups in the details window on the headless display: the Alert menu names both addresses;
// Resolve Names asks a resolver of the test's own (never the network) in the background, only
// for public addresses, and shows each answer beside its address; a resolver that does not answer
// is given up at the time limit without holding the window; Look Up opens the registry's address
// through the roster, from BRISVANE_LOOKUP, else the settings, else RDAP.
#include "NameResolver.h"
#include "OpenerLog.h"
#include "Settings.h"
#include "wAlertDetails.h"

#include <AlertDetails.h>
#include <HeadlessDisplay.h>
#include <MenuItem.h>
#include <StringView.h>
#include <TextView.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kit::headless;

namespace {

constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;
constexpr uint32_t kPublic = 134744072; // 8.8.8.8

class LookUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        details = new TwAlertDetails(BMessenger(), {3, 42});
        details->Show();
        ASSERT_TRUE(WaitIdle(details));
        RunLockedVoid(details, [&] {
            std::vector<std::optional<std::string>> alert(alerts::kAlertColumns);
            alert[alerts::kAlertSid] = "3";
            alert[alerts::kAlertCid] = "42";
            alert[alerts::kIpPresent] = "t";
            alert[alerts::kIpSrc] = std::to_string(kPublic);
            alert[alerts::kIpDst] = "167772162"; // 10.0.0.2
            AnalystAnswer answer;
            answer.rows.push_back(alerts::Rows::fromTexts(int(alerts::kAlertColumns), {alert}));
            answer.rows.push_back(alerts::Rows::fromTexts(4, {}));
            answer.rows.push_back(alerts::Rows::fromTexts(3, {}));
            details->Answered(answer);
        });
    }
    void TearDown() override { SetNameLookup({}); }

    std::string Text()
    {
        return RunLocked(details, [&] { return std::string(details->tvDetails->Text()); });
    }
    // Waits until the text holds `part`.
    bool TextHas(const std::string& part)
    {
        for (int i = 0; i < 1000; ++i) {
            WaitIdle(details);
            if (Text().find(part) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TestApp app;
    TwAlertDetails* details = nullptr;
};

TEST_F(LookUp, ResolveNamesShowsEachNameBesideItsAddressAndNeverAsksForAPrivateOne)
{
    std::mutex lock;
    std::vector<uint32_t> asked;
    SetNameLookup([&](uint32_t address) -> std::optional<std::string> {
        std::lock_guard<std::mutex> hold(lock);
        asked.push_back(address);
        return std::string("dns.example\x1b[31m");
    });
    RunLockedVoid(details, [&] {
        EXPECT_STREQ(details->mLookUpSource->Label(), "Look Up 8.8.8.8");
        EXPECT_STREQ(details->mLookUpDestination->Label(), "Look Up 10.0.0.2");
        EXPECT_TRUE(details->mResolveNames->IsEnabled());
    });
    Key(details, "R", kCtrl | B_SHIFT_KEY);
    ASSERT_TRUE(TextHas("Source            8.8.8.8  (dns.example")) << Text();
    ASSERT_TRUE(TextHas("Destination       10.0.0.2  (not looked up: a private or reserved address)")) << Text();
    EXPECT_EQ(Text().find('\x1b'), std::string::npos) << "the name's controls are marked";
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(asked, std::vector<uint32_t>{kPublic});
}

TEST_F(LookUp, AResolverThatDoesNotAnswerIsGivenUpWithoutHoldingTheWindow)
{
    struct Gate {
        std::mutex lock;
        std::condition_variable open;
        bool released = false;
    };
    auto gate = std::make_shared<Gate>();
    SetNameLookup([gate](uint32_t) -> std::optional<std::string> {
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->open.wait(hold, [&] { return gate->released; });
        return std::string("late.example");
    });
    ResolveNames(BMessenger(details), {kPublic}, 100000);
    EXPECT_TRUE(WaitIdle(details)) << "the window answers while the resolver waits";
    ASSERT_TRUE(TextHas("8.8.8.8  (no answer within 1 s)")) << Text();
    {
        std::lock_guard<std::mutex> hold(gate->lock);
        gate->released = true;
    }
    gate->open.notify_all();
    EXPECT_TRUE(WaitIdle(details));
    EXPECT_EQ(Text().find("late.example"), std::string::npos) << "an answer after the limit is not shown";
}

TEST_F(LookUp, LookUpOpensTheTemplatesAddressFromTheEnvironmentElseRdap)
{
    OpenerLog log;
    ASSERT_TRUE(log.Ok());
    auto opened = [&](size_t lines) { return log.Opened(lines); };

    setenv("BRISVANE_LOOKUP", "https://whois.example/ip/{address}?format=json", 1);
    // The environment changes only while the window is idle: its launches read it.
    Key(details, "l", kCtrl);
    ASSERT_TRUE(WaitIdle(details));
    EXPECT_EQ(opened(1), "https://whois.example/ip/8.8.8.8?format=json\n");
    unsetenv("BRISVANE_LOOKUP");
    ASSERT_EQ(LookupTemplate(), "https://rdap.org/ip/{address}") << "the tests' settings name none";
    Key(details, "L", kCtrl | B_SHIFT_KEY);
    ASSERT_TRUE(WaitIdle(details));
    EXPECT_EQ(opened(2), "https://whois.example/ip/8.8.8.8?format=json\nhttps://rdap.org/ip/10.0.0.2\n");

    // A template that is no web address opens nothing, and the window says so.
    setenv("BRISVANE_LOOKUP", "file:///etc/passwd#", 1);
    Key(details, "l", kCtrl);
    ASSERT_TRUE(WaitIdle(details));
    EXPECT_EQ(RunLocked(details, [&] { return std::string(details->svStatus->Text()); }),
              "The look-up address is not a web address: see BRISVANE_LOOKUP or the settings' lookup.");
    unsetenv("BRISVANE_LOOKUP");
}

} // namespace
