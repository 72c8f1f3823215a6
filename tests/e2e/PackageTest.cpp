// Installing Brisvane: "cmake --install" puts the program, its desktop entry, icons and README
// under a prefix; the Debian package that CPack makes declares dependencies this machine can
// satisfy, installs (into a scratch root, or with dpkg -i when CI is set) and the installed
// program opens its window on an X server and closes cleanly.
#include "E2eSupport.h"
#include "WindowClose.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace e2e;

namespace {


bool IsFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Width and height from a PNG's header; nothing when the file is not a PNG.
std::optional<std::pair<int, int>> PngSize(const std::string& path)
{
    const std::string d = ReadFile(path);
    if (d.size() < 24 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || d.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto be32 = [&](size_t i) {
        return (uint8_t(d[i]) << 24) | (uint8_t(d[i + 1]) << 16) | (uint8_t(d[i + 2]) << 8) | uint8_t(d[i + 3]);
    };
    return std::make_pair(int(be32(16)), int(be32(20)));
}

// The value of a key in the [Desktop Entry] group.
std::string DesktopValue(const std::string& entry, const std::string& key)
{
    std::istringstream in(entry);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

// Checks what an installation under root/prefix holds.
void ExpectInstalledFiles(const std::string& base)
{
    EXPECT_TRUE(IsFile(base + "/bin/brisvane")) << base;
    EXPECT_EQ(access((base + "/bin/brisvane").c_str(), X_OK), 0);
    EXPECT_TRUE(IsFile(base + "/share/doc/brisvane/README.md"));
    const struct {
        const char* dir;
        int size;
    } icons[] = {{"16x16", 16}, {"32x32", 32}};
    for (const auto& icon : icons) {
        auto size = PngSize(base + "/share/icons/hicolor/" + icon.dir + "/apps/brisvane.png");
        ASSERT_TRUE(size) << icon.dir << " icon missing or not a PNG";
        EXPECT_EQ(*size, std::make_pair(icon.size, icon.size)) << icon.dir;
    }
    const std::string entry = ReadFile(base + "/share/applications/brisvane.desktop");
    ASSERT_FALSE(entry.empty()) << "no desktop entry";
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(DesktopValue(entry, "Type"), "Application");
    EXPECT_EQ(DesktopValue(entry, "Exec"), "brisvane");  // the installed program's name
    EXPECT_EQ(DesktopValue(entry, "Icon"), "brisvane");  // the icons' name
    EXPECT_EQ(DesktopValue(entry, "Terminal"), "false");
}

TEST(Package, InstallPutsProgramDesktopEntryIconsAndReadmeUnderThePrefix)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    ScratchDir scratch("package");
    CommandResult r = e2e::Run({"cmake", "--install", BuildDir(), "--prefix", scratch.Path() + "/prefix"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ExpectInstalledFiles(scratch.Path() + "/prefix");
}

// The installed program on an X server: its main window appears and is drawn; closing it ends
// the program with status 0.
void ExpectWindowOpensAndCloses(const std::string& program)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    Process p({program}, {{"DISPLAY", x.Display()}, {"BRISVANE_DISPLAY", "sdl"}, {"SDL_VIDEODRIVER", "x11"}});
    std::optional<std::string> window = x.FindWindow("^Brisvane 0\\.05$", 30s, &p);
    ASSERT_TRUE(window) << "no window; stderr: " << p.Text(Process::Err);
    auto origin = x.WindowOrigin(*window);
    ASSERT_TRUE(origin);
    const Rect menuBar {origin->first, origin->second, origin->first + 786, origin->second + 19};
    EXPECT_TRUE(WaitUntil([&] { return CountDark(x.Screenshot(), menuBar, 30) < 786 * 4; }, 20s))
        << "the window was never drawn";
    x.SavePng(ArtifactDir() + "/package-installed-window.png");
    ASSERT_TRUE(CloseWindow(x.Display(), *window));
    auto status = p.Wait(20s);
    ASSERT_TRUE(status) << "the program did not end after its window was closed";
    EXPECT_EQ(*status, 0) << p.Text(Process::Err);
}

TEST(Package, DebianPackageDeclaresItsDependenciesInstallsAndRuns)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    ScratchDir scratch("package");
    const std::string out = scratch.Path() + "/out";
    CommandResult r = e2e::Run({"cpack", "--config", BuildDir() + "/CPackConfig.cmake", "-G", "DEB", "-B", out});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string deb;
    if (DIR* d = opendir(out.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0)
                deb = out + "/" + name;
        }
        closedir(d);
    }
    ASSERT_FALSE(deb.empty()) << r.out;

    // Control data: the name, and dependencies of which this machine (where the program runs)
    // has an alternative of every one installed.
    EXPECT_EQ(e2e::Run({"dpkg-deb", "-f", deb, "Package"}).out, "brisvane\n");
    const std::string depends = e2e::Run({"dpkg-deb", "-f", deb, "Depends"}).out;
    for (const char* lib : {"libpq5", "libsdl2-2.0-0", "libcairo2", "libpango-1.0-0", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(lib), std::string::npos) << lib << " not in " << depends;
    std::istringstream groups(depends);
    std::string group;
    while (std::getline(groups, group, ',')) {
        bool any = false;
        std::istringstream alternatives(group);
        std::string alt;
        while (std::getline(alternatives, alt, '|')) {
            std::istringstream words(alt);
            std::string name;
            words >> name;
            CommandResult q = e2e::Run({"dpkg-query", "-W", "-f=${Status}", name});
            any = any || q.out == "install ok installed";
        }
        EXPECT_TRUE(any) << "no installed package satisfies \"" << group << "\"";
    }

    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true" && geteuid() == 0) {
        // In CI the machine is ours: a real installation, checked and removed again.
        struct Remove {
            ~Remove()
            {
                CommandResult removed = e2e::Run({"dpkg", "-r", "brisvane"});
                EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
            }
        };
        r = e2e::Run({"dpkg", "-i", deb});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        Remove remove;  // also when a check below returns early
        ExpectInstalledFiles("/usr");
        ExpectWindowOpensAndCloses("/usr/bin/brisvane");
        return;
    }
    const std::string root = scratch.Path() + "/root";
    r = e2e::Run({"dpkg-deb", "-x", deb, root});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectInstalledFiles(root + "/usr");
    ExpectWindowOpensAndCloses(root + "/usr/bin/brisvane");
}

}  // namespace
