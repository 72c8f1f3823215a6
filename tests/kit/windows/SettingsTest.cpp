// The settings file: a round trip through the file and through the main window, broken files (the
// defaults, said once), a folder that cannot be written (said once, nothing else changes).
#include "Settings.h"
#include "Form1.h"
#include "TTextControl.h"

#include <CLVColumn.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kit::headless;
namespace fs = std::filesystem;

namespace {

struct TempFolder {
    TempFolder()
    {
        std::string t = (fs::temp_directory_path() / "brisvane-settings-XXXXXX").string();
        path = ::mkdtemp(t.data()) != nullptr ? t : "";
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    std::string path;
};

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

Settings Sample()
{
    Settings s;
    s.server = "db.example.org";
    s.frame = BRect(40, 60, 1439, 959);
    s.alerts.widths = {25, 310, 40, 90, 40, 90, 40, 160};
    s.alerts.sortKey = 7;
    s.alerts.descending = true;
    s.top.widths = {100, 50};
    s.top.sortKey = 1;
    s.live = true;
    s.lookup = "https://rdap.arin.net/registry/ip/{address}";
    return s;
}

} // namespace

TEST(Settings, RoundTripThroughTheFileAtomically)
{
    TempFolder dir;
    const std::string path = dir.path + "/new/brisvane/settings.conf";
    const Settings s = Sample();
    ASSERT_TRUE(SaveSettings(s, path)) << "the folders are made";
    EXPECT_EQ(LoadSettings(path), s);
    // Only the file itself is left, readable by its owner only.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path + "/new/brisvane"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.conf"});
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Defaults round trip too; unknown keys and comments are skipped.
    ASSERT_TRUE(SaveSettings(Settings(), path));
    EXPECT_EQ(LoadSettings(path), Settings());
    Settings parsed;
    std::string error;
    EXPECT_TRUE(ParseSettings("# note\n\nlookup.template=https://x/%s\nserver = h1 \r\nlive=off\n", &parsed, &error));
    EXPECT_EQ(parsed.server, "h1");

    // Where the file lives.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = xdg != nullptr ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsPath(), "/cfg/brisvane/settings.conf");
    ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(SettingsPath(), "/home/u/.config/brisvane/settings.conf");
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(Settings, ABrokenFileGivesTheDefaultsAndIsSaidOnce)
{
    TempFolder dir;
    const std::string path = dir.path + "/settings.conf";
    const std::string cases[] = {
        "server=ok\nthis line has no equals sign\n",
        "window.frame=1,2,3\n",
        "window.frame=100,100,50,50\n",
        "window.frame=nan,0,10,10\n",
        "alerts.columns=25,abc\n",
        "alerts.columns=-5,10\n",
        "alerts.sort=3,sideways\n",
        "top.sort=99999999,ascending\n",
        "live=maybe\n",
        "lookup=file:///etc/passwd#{address}\n",
        "lookup=https://rdap.example/ip/{address} x\n",
        std::string("server=a\x01") + "b\n",
        "server=" + std::string(5000, 'h') + "\n",
        std::string(100000, '#'),
        std::string("\0\xff\xfe", 3),
    };
    testing::internal::CaptureStderr();
    for (const std::string& text : cases) {
        Write(path, text);
        EXPECT_EQ(LoadSettings(path), Settings()) << text.substr(0, 40);
    }
    // A folder where the file should be is no file either.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(LoadSettings(path), Settings());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("settings file"), std::string::npos) << err;
    EXPECT_NE(err.find("using the defaults"), std::string::npos) << err;

    // A missing file is no fault: nothing said.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(dir.path + "/none/settings.conf"), Settings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Settings, AFolderThatCannotBeWrittenIsSaidOnceAndChangesNothing)
{
    TempFolder dir;
    std::string path;
    if (::geteuid() == 0) {
        // Permissions do not stop root: a folder that cannot be made does.
        path = "/proc/self/brisvane/settings.conf";
    } else {
        path = dir.path + "/settings.conf";
        Write(path, "server=kept\n");
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string before = Read(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSettings(Sample(), path));
    EXPECT_FALSE(SaveSettings(Sample(), path));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("cannot"), std::string::npos) << err;
    EXPECT_EQ(Read(path), before);
}

// The main window applies what it is given and saves what it shows: server, frame, columns and sort.
TEST(Settings, TheMainWindowRoundTrip)
{
    TempFolder dir;
    const std::string path = dir.path + "/settings.conf";
    TestApp app;
    auto* form = new TForm1;
    Settings s = Sample();
    s.alerts.widths[1] = 5; // below the column's minimum of 20
    RunLockedVoid(form, [&] {
        form->ApplySettings(s);
        form->KeepSettings(path);
    });
    form->Show();
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] {
        EXPECT_STREQ(form->tcServerName->Text(), "db.example.org");
        EXPECT_EQ(form->Frame(), BRect(40, 60, 1439, 959));
        EXPECT_EQ(form->clvAlerts->ColumnAt(1)->Width(), 20);
        EXPECT_EQ(form->clvAlerts->ColumnAt(7)->Width(), 160);
        EXPECT_EQ(form->clvAlerts->SortKey(), 7);
        EXPECT_TRUE(form->clvAlerts->SortDescending());
        EXPECT_EQ(form->clvTop->SortKey(), 1);
        EXPECT_FALSE(form->clvTop->SortDescending());
        form->clvTop->ColumnAt(0)->SetWidth(120);
    });
    // What closing the window saves.
    RunLockedVoid(form, [&] { form->QuitRequested(); });
    Settings saved = LoadSettings(path);
    Settings expected = s;
    expected.alerts.widths[1] = 20;
    expected.top.widths[0] = 120;
    EXPECT_EQ(saved, expected);

    // A frame smaller than the window's least size and off the screen's origin is brought back.
    Settings small;
    small.frame = BRect(-300, -50, 99, 99);
    small.alerts.widths = {1, 2}; // not this list's columns: left alone
    RunLockedVoid(form, [&] { form->ApplySettings(small); });
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] {
        EXPECT_EQ(form->Frame(), BRect(0, 0, 787, 608));
        EXPECT_EQ(form->clvAlerts->ColumnAt(1)->Width(), 20);
        EXPECT_EQ(form->clvAlerts->ColumnAt(0)->Width(), 25);
    });
}
