// "Save Packets…" where nothing can be saved, on the headless display: no alerts to save, a
// folder that is not there, a main window that has gone. The window says why and no file is
// left behind, not even a temporary one. (Saving itself is tested against the database.)
#include "PacketSaver.h"
#include "wAlertDetails.h"

#include <HeadlessDisplay.h>
#include <Message.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kit::headless;
namespace fs = std::filesystem;

namespace {

class SavePacketsFails : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("brisvane-packets-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static BMessage Chosen(const fs::path& path)
    {
        BMessage answer(kSavePacketsTo);
        answer.AddString("path", path.c_str());
        answer.AddString("name", path.filename().c_str());
        return answer;
    }

    TestApp app;
    fs::path folder;
};

TEST_F(SavePacketsFails, TheWindowSaysWhyAndLeavesNoFile)
{
    auto* details = new TwAlertDetails(BMessenger(), {1, 7});
    details->Show();
    ASSERT_TRUE(WaitIdle(details));
    struct Case {
        const char* name;
        std::vector<alerts::AlertKey> keys;
        fs::path path;
        std::string said;
    };
    const Case cases[] = {
        {"no alerts", {}, folder / "a.pcap", "No alerts to save as packets."},
        {"a folder that is not there",
         {{1, 7}},
         folder / "gone" / "a.pcap",
         "The packets could not be saved: Cannot write " + (folder / "gone" / "a.pcap").string() +
             ": No such file or directory"},
        {"no main window",
         {{1, 7}, {1, 7}},
         folder / "a.pcap",
         "The packets could not be saved: the main window has closed: nothing can be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        RunLockedVoid(details, [&] {
            PacketSaver saver(details, BMessenger(), [&](const std::string& text) { said = text; });
            saver.Save(c.keys);
            BMessage answer = Chosen(c.path);
            EXPECT_TRUE(saver.Saved(&answer));
            EXPECT_FALSE(saver.Busy());
        });
        EXPECT_EQ(said, c.said);
        EXPECT_TRUE(fs::is_empty(folder));
    }
    // The details window's own key asks for its one alert: with no main window, it says so.
    Key(details, "S", B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY);
    ASSERT_TRUE(WaitIdle(details));
    BWindow* panel = nullptr;
    for (BWindow* w : Windows())
        if (IsAlive(w) && RunLocked(w, [w] { return std::string(w->Title()) == "Save" && !w->IsHidden(); }))
            panel = w;
    EXPECT_NE(panel, nullptr) << "Ctrl+Shift+S opened no panel";
}

} // namespace
