// "Save Rows…" on the headless display: Ctrl+S in the main window and in an analyst window opens the
// save panel with a name for the list and the time; Save writes the focused list's selected rows
// (all of them when one or none is selected) in the list's order, and the status line says so, or
// says why nothing could be written.
#include "AnalystRequest.h"
#include "Form1.h"
#include "MainItems.h"
#include "RowSaver.h"
#include "TTextView.h"
#include "wFind.h"

#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <StringView.h>
#include <TextView.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace kit::headless;
namespace fs = std::filesystem;

namespace {

constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;

class SaveRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("brisvane-save-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        // The panel opens in the home folder before the first Save of the run.
        oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", oldHome.c_str(), 1);
        fs::remove_all(home);
    }

    // Waits for the panel, presses Enter in its name field (the default name) and waits for a file.
    fs::path SaveWithTheDefaultName()
    {
        BWindow* panel = nullptr;
        for (int i = 0; i < 1000 && panel == nullptr; ++i) {
            panel = FindWindow("Save");
            if (panel == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_NE(panel, nullptr) << "no save panel";
        if (panel == nullptr)
            return {};
        EXPECT_TRUE(WaitIdle(panel));
        Key(panel, B_ENTER);
        for (int i = 0; i < 1000; ++i) {
            for (const auto& entry : fs::directory_iterator(home))
                if (entry.path().extension() == ".csv")
                    return entry.path();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "nothing saved";
        return {};
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TestApp app;
    fs::path home;
    std::string oldHome;
};

TEST_F(SaveRows, TheMainWindowSavesTheSelectedAlertsInTheListsOrder)
{
    auto* main = new TForm1;
    main->Show();
    ASSERT_TRUE(WaitIdle(main));
    RunLockedVoid(main, [&] {
        for (int event : {1, 2, 3}) {
            const std::string n = std::to_string(event);
            main->clvAlerts->AddItem(new MainItems(0, false, false, "1", ("rule, \"" + n + "\"").c_str(), "TCP",
                                                   "10.0.0.1", "1024", "10.0.0.2", "80",
                                                   ("2027-01-02 15:2" + n + ":00+00").c_str()));
        }
        main->clvAlerts->Select(2);
        main->clvAlerts->Select(0, true);
        main->clvAlerts->MakeFocus(true);
    });
    Key(main, "s", kCtrl);
    const fs::path saved = SaveWithTheDefaultName();
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(std::regex_match(saved.filename().string(), std::regex(R"(alerts-\d{4}-\d\d-\d\d-\d{4}\.csv)")))
        << saved.filename();
    EXPECT_EQ(Read(saved), "SID,Description,Type,Source,Port,Destination,Port,Date/Time\r\n"
                           "1,\"rule, \"\"1\"\"\",TCP,10.0.0.1,1024,10.0.0.2,80,2027-01-02 15:21:00+00\r\n"
                           "1,\"rule, \"\"3\"\"\",TCP,10.0.0.1,1024,10.0.0.2,80,2027-01-02 15:23:00+00\r\n");
    std::string status;
    for (int i = 0; i < 1000 && status.rfind("Saved", 0) != 0; ++i) {
        WaitIdle(main);
        status = RunLocked(main, [&] { return std::string(main->tvStatus->Text()); });
    }
    EXPECT_EQ(status, "Saved 2 rows to " + saved.string());
}

TEST_F(SaveRows, AnAnalystWindowSavesItsFocusedListAndSaysWhyNot)
{
    auto* source = new TwFind(BMessenger());
    source->Show();
    ASSERT_TRUE(WaitIdle(source));
    RunLockedVoid(source, [&] {
        AnalystAnswer answer;
        answer.rows.push_back(alerts::Rows::fromTexts(
            10,
            {{"2", "7", "SCAN nmap", "TCP", "167772162", "1024", "167772163", "80", "2027-01-02 15:21:00+00", "dmz"},
             {"2", "6", "SCAN nmap", "UDP", "167772162", "53", "167772163", "53", "2027-01-02 15:20:00+00", "dmz"}}));
        source->Answered(answer);
        source->clvFind->DeselectAll();
        source->clvFind->MakeFocus(true);
    });
    Key(source, "s", kCtrl);
    const fs::path saved = SaveWithTheDefaultName();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.filename().string().rfind("alerts-", 0), 0u) << saved.filename();
    EXPECT_EQ(Read(saved), "SID,Description,Type,Source,Port,Destination,Port,Date/Time,Sensor\r\n"
                           "2,SCAN nmap,TCP,10.0.0.2,1024,10.0.0.3,80,2027-01-02 15:21:00+00,dmz\r\n"
                           "2,SCAN nmap,UDP,10.0.0.2,53,10.0.0.3,53,2027-01-02 15:20:00+00,dmz\r\n")
        << "none selected: all rows";

    // A folder that is not there: the window says so and nothing is written.
    BMessage answer(kSaveRowsTo);
    answer.AddString("path", (home / "gone" / "rows.csv").c_str());
    answer.AddString("name", "rows.csv");
    std::string said;
    RunLockedVoid(source, [&] {
        RowSaver failing(source, [&](const std::string& text) { said = text; });
        failing.Save(source->clvFind);
        failing.Saved(&answer);
    });
    EXPECT_EQ(said.rfind("The rows could not be saved: ", 0), 0u) << said;
    EXPECT_FALSE(fs::exists(home / "gone"));
}

} // namespace
