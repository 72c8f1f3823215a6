// Installing Brisvane: "cmake --install" puts the program, its desktop entry, icons, manual page,
// README, copyright and changelog under a prefix; the Debian package that CPack makes declares
// dependencies this machine can satisfy, passes lintian without an error, installs (into a
// scratch root, or with dpkg -i when CI is set) and the installed program opens its window, with
// the program's icon, on an X server and closes cleanly.
#include "E2eSupport.h"
#include "WindowClose.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "IconPalette.h"
#include "ResourceFormat.h"

// Last: Xlib's macros (None, Status, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace e2e;

namespace {

// Whether this build calls libc's fortified functions; the program is built with the same flags
// as this test, and Debug and sanitizer builds go without _FORTIFY_SOURCE (CMakeLists.txt).
#if defined(_FORTIFY_SOURCE) && _FORTIFY_SOURCE > 0
constexpr bool kFortified = true;
#else
constexpr bool kFortified = false;
#endif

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

// The text of a gzip file (gzip -dc); empty when it cannot be read.
std::string Gunzipped(const std::string& path)
{
    CommandResult r = e2e::Run({"gzip", "-dc", path});
    return r.status == 0 ? r.out : "";
}

// Checks what an installation under root/prefix holds.
void ExpectInstalledFiles(const std::string& base)
{
    EXPECT_TRUE(IsFile(base + "/bin/brisvane")) << base;
    EXPECT_EQ(access((base + "/bin/brisvane").c_str(), X_OK), 0);
    EXPECT_TRUE(IsFile(base + "/share/doc/brisvane/README.md"));
    // Machine-readable copyright (the Apache License 2.0, by Debian's copy of its text), a Debian
    // changelog and the manual page, the last two compressed.
    const std::string copyright = ReadFile(base + "/share/doc/brisvane/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 Brisvane maintainers\nLicense: Apache-2.0\n"),
              std::string::npos)
        << copyright;
    EXPECT_NE(copyright.find("\"/usr/share/common-licenses/Apache-2.0\""), std::string::npos) << copyright;
    const std::string version = e2e::Run({base + "/bin/brisvane", "--version"}).out;
    ASSERT_EQ(version.rfind("brisvane ", 0), 0u) << version;
    const std::string number = version.substr(9, version.size() - 10);
    EXPECT_EQ(Gunzipped(base + "/share/doc/brisvane/changelog.gz").rfind("brisvane (" + number + ") ", 0), 0u);
    const std::string man = Gunzipped(base + "/share/man/man1/brisvane.1.gz");
    for (const char* word : {".TH BRISVANE 1", "BRISVANE_DISPLAY", "PGCONNECT_TIMEOUT", "PGPASSFILE", ".pgpass",
                             "\\-\\-version", ".SH EXAMPLES"})
        EXPECT_NE(man.find(word), std::string::npos) << word << " not in the manual page";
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
    EXPECT_EQ(DesktopValue(entry, "Exec"), "brisvane"); // the installed program's name
    EXPECT_EQ(DesktopValue(entry, "Icon"), "brisvane"); // the icons' name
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

// The window's _NET_WM_ICON (width, height, then ARGB pixels, one per 32-bit value) is the
// large icon that the program carries as a resource, pixel for pixel.
void ExpectWindowCarriesTheProgramsIcon(const std::string& display, const std::string& id, const std::string& program)
{
    std::vector<rsrc::Resource> resources;
    std::string error;
    ASSERT_TRUE(rsrc::ReadFile(program, resources, error)) << error;
    std::vector<unsigned long> expected = {32, 32};
    for (const rsrc::Resource& r : resources) {
        if (r.type == rsrc::FourCC("ICON"))
            for (uint8_t index : r.data)
                expected.push_back(rsrc::PaletteArgb(index));
    }
    ASSERT_EQ(expected.size(), 2u + 32 * 32) << "no 32x32 icon among the resources";

    ::Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(d, static_cast<Window>(std::stoul(id)), XInternAtom(d, "_NET_WM_ICON", False), 0,
                                      1 << 20, False, XA_CARDINAL, &type, &format, &count, &left, &data);
    std::vector<unsigned long> icon;
    if (rc == Success && data != nullptr && format == 32) {
        // Xlib hands 32-bit values over as longs.
        const long* values = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            icon.push_back(static_cast<unsigned long>(values[i]) & 0xffffffffu);
    }
    if (data != nullptr)
        XFree(data);
    XCloseDisplay(d);
    ASSERT_FALSE(icon.empty()) << "the window has no _NET_WM_ICON";
    EXPECT_EQ(icon, expected) << "the window's icon is not the program's";
}

// The installed program on an X server: its main window appears and is drawn, with the program's
// icon; closing it ends the program with status 0.
void ExpectWindowOpensAndCloses(const std::string& program)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    Process p({program}, {{"DISPLAY", x.Display()}, {"BRISVANE_DISPLAY", "sdl"}, {"SDL_VIDEODRIVER", "x11"}});
    std::optional<std::string> window = x.FindWindow("^Brisvane 0\\.05$", 30s, &p);
    ASSERT_TRUE(window) << "no window; stderr: " << p.Text(Process::Err);
    auto origin = x.WindowOrigin(*window);
    ASSERT_TRUE(origin);
    const Rect menuBar{origin->first, origin->second, origin->first + 786, origin->second + 19};
    EXPECT_TRUE(WaitUntil([&] { return CountDark(x.Screenshot(), menuBar, 30) < 786 * 4; }, 20s))
        << "the window was never drawn";
    x.SavePng(ArtifactDir() + "/package-installed-window.png");
    ExpectWindowCarriesTheProgramsIcon(x.Display(), *window, program);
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
    // The About window's link needs an opener, and CJK text a font that has it.
    EXPECT_EQ(e2e::Run({"dpkg-deb", "-f", deb, "Recommends"}).out, "xdg-utils, fonts-wqy-microhei\n");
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

    // Debian's checks of a package, the pedantic and experimental ones too: not one error, and
    // the program built with every hardening feature (no "hardening-..." tag of any level; only
    // a build without _FORTIFY_SOURCE may have no fortified calls).
    // Warnings and notes are shown, for a person.
    r = e2e::Run({"lintian", "--no-cfg", "--display-info", "--display-experimental", "--pedantic", "--", deb}, {},
                 280s);
    ASSERT_NE(r.status, -1) << "lintian did not run: " << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int errors = 0;
    std::string hardening;
    while (std::getline(lines, line)) {
        errors += line.rfind("E: ", 0) == 0 ? 1 : 0;
        if (line.find(": hardening-") != std::string::npos &&
            (kFortified || line.find(": hardening-no-fortify-functions") == std::string::npos))
            hardening += line + "\n";
    }
    EXPECT_EQ(errors, 0) << "lintian:\n" << r.out << r.err;
    EXPECT_EQ(hardening, "") << "built without some hardening";
    EXPECT_EQ(r.status, 0) << "lintian:\n" << r.out << r.err;
    std::cout << "lintian " << deb << ":\n" << r.out;

    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true" && geteuid() == 0) {
        // In CI the machine is ours: a real installation, checked and removed again. Runs of this
        // test on one machine take turns (another build's run would install over this one).
        struct Turn {
            int fd = open("/run/lock/brisvane-package-test", O_CREAT | O_RDWR | O_CLOEXEC, 0644);
            Turn()
            {
                if (fd >= 0)
                    flock(fd, LOCK_EX);
            }
            ~Turn()
            {
                if (fd >= 0)
                    close(fd); // and the lock with it
            }
        } turn;
        struct Remove {
            ~Remove()
            {
                CommandResult removed = e2e::Run({"dpkg", "-r", "brisvane"});
                EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
            }
        };
        r = e2e::Run({"dpkg", "-i", deb});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        Remove remove; // also when a check below returns early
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

} // namespace
