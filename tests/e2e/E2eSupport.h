// Helpers for the end-to-end tests: the built program as a child process with
// its standard output and standard error read line by line, a private
// PostgreSQL server per test (tools/pg.sh) with the fault helpers of
// tools/pg-faults/server.sh, an Xvfb display, xdotool input and screenshots.
//
// Waiting is always by condition with a deadline: output that appears,
// a window that maps, a screen area that changes. Nothing sleeps for a fixed
// time to let something happen.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Env = std::map<std::string, std::string>;

// The repository and the built program, as the build passes them in.
std::string SourceDir();
std::string ProgramPath();
// The build folder that holds the program (the folder above its app/).
std::string BuildDir();
// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Waits until the folder holds a file whose whole name matches the pattern (a regular
// expression), and answers its name; empty when none came in time.
std::string WaitForFileName(const std::string& folder, const std::string& namePattern,
                            std::chrono::milliseconds timeout);

// A fresh folder under /tmp for one test (prefix "brisvane-<name>-test."), removed with
// everything in it when the object goes; Path() is empty if it could not be made.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name, mode_t mode = 0700);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

struct CommandResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a command to its end (killed after the timeout) with extra environment.
CommandResult Run(const std::vector<std::string>& argv, const Env& env = {}, std::chrono::seconds timeout = 120s);

// Polls cond until it holds or the deadline passes; answers whether it held.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = 20ms);

// A child process whose standard output and standard error are collected.
class Process {
public:
    enum Stream { Out, Err };

    // stdinFd: a descriptor that becomes the child's standard input (-1: /dev/null).
    Process(const std::vector<std::string>& argv, const Env& env = {}, int stdinFd = -1);
    ~Process(); // kills the child if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return fPid; }
    std::string Text(Stream s);
    // Offset to pass as `from` to look only at output written after this call.
    size_t Mark(Stream s);
    // Waits until text appears in the stream at or after offset from.
    bool WaitFor(Stream s, const std::string& text, std::chrono::milliseconds timeout, size_t from = 0);
    size_t Count(Stream s, const std::string& text, size_t from = 0);
    // Waits for the child to end; its exit status (128 + signal when killed).
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Signal(int sig);
    bool Running();
    // Threads and open descriptors of the child, from /proc.
    int ThreadCount();
    int FdCount();

private:
    void Reader(int fd, Stream s);

    pid_t fPid = -1;
    std::optional<int> fStatus;
    std::mutex fLock;
    std::condition_variable fChanged;
    std::string fText[2];
    std::thread fReaders[2];
};

// A private PostgreSQL cluster of its own (tools/pg.sh start), stopped and removed
// by the destructor. Extra settings and pg_hba lines as pg.sh takes them.
class PrivateServer {
public:
    struct Options {
        std::vector<std::string> settings; // "name=value"
        std::string extraHba;              // PG_EXTRA_HBA
        std::string extraConf;             // PG_EXTRA_CONF
        std::string setupHook;             // PG_SETUP_HOOK
    };
    PrivateServer();
    explicit PrivateServer(const Options& options);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // PGHOST, PGPORT, PGUSER and BRISVANE_PGDATA of this server.
    const Env& Environment() const { return fEnv; }
    std::string Port() const { return fEnv.at("PGPORT"); }
    std::string DataDir() const { return fEnv.at("BRISVANE_PGDATA"); }

    // psql -c on database snort (or another); the result of the command.
    CommandResult Psql(const std::string& sql, const std::string& db = "snort", const Env& env = {}) const;
    // Fails the calling test (ADD_FAILURE) when psql fails.
    bool Exec(const std::string& sql, const std::string& db = "snort") const;
    std::string Value(const std::string& sql, const std::string& db = "snort") const;

    // tools/pg-faults/server.sh stop [mode] / start / kill.
    bool Stop(const std::string& mode = "fast") const;
    bool Start() const;
    bool Kill() const;
    // A backend pid of the server that waits for a lock, or nothing.
    bool WaitForLockWaiter(std::chrono::milliseconds timeout) const;

private:
    Env fEnv;
};

// A session of psql that holds an open transaction, e.g. to keep a lock: the
// statements are fed on its standard input, one per line.
class HeldSession {
public:
    HeldSession(const PrivateServer& server, const std::string& statements);
    ~HeldSession();
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout)
    {
        return fPsql->WaitFor(Process::Out, text, timeout);
    }

private:
    int fInput = -1;
    std::unique_ptr<Process> fPsql;
};

// An RGB screenshot of the whole screen.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    struct Pixel {
        uint8_t r, g, b;
        bool operator==(const Pixel&) const = default;
    };
    Pixel At(int x, int y) const
    {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    bool Empty() const { return rgb.empty(); }
};

struct Rect {
    int left, top, right, bottom; // inclusive, like BRect
};

// Counts pixels of exactly this colour within r.
int CountColour(const Image& img, Rect r, Image::Pixel c);
// Pixels that differ between two shots within r.
int CountDifferent(const Image& a, const Image& b, Rect r);
// Pixels darker than the threshold (each channel below it) within r.
int CountDark(const Image& img, Rect r, int threshold = 100);
// The columns from r.left on where a pixel of colour c appears in row y: the
// length of the run that starts at the first such pixel.
int RunLength(const Image& img, int y, int fromX, int toX, Image::Pixel c);
// Bands of rows within r that hold dark pixels (text lines), separated by rows without.
int CountTextLines(const Image& img, Rect r, int threshold = 100);

// An Xvfb server with its own display number, for one test program.
class XServer {
public:
    XServer(int width = 1280, int height = 1024);
    ~XServer();
    const std::string& Display() const { return fDisplay; }
    bool Ok() const { return !fDisplay.empty(); }

    // xdotool with DISPLAY set; its standard output.
    CommandResult Xdo(const std::vector<std::string>& args) const;
    // The id of a visible window whose name matches the pattern (a regular expression); with an
    // owner, the wait ends early when that process has ended.
    std::optional<std::string> FindWindow(const std::string& namePattern, std::chrono::milliseconds timeout,
                                          Process* owner = nullptr) const;
    std::vector<std::string> Windows(const std::string& namePattern) const;
    // Waits until the window has the keyboard (X's input focus), as a new window of the program
    // takes it a moment after it maps; answers whether it came.
    bool WaitForFocus(const std::string& id, std::chrono::milliseconds timeout) const;
    std::string WindowName(const std::string& id) const;
    // The position of a window's content on screen.
    std::optional<std::pair<int, int>> WindowOrigin(const std::string& id) const;
    std::optional<std::pair<int, int>> WindowSize(const std::string& id) const;

    // A click at a point of the screen; clicks > 1 from one xdotool, 80 ms apart (separate ones
    // can fall further apart than the double-click time on a busy machine).
    void Click(int x, int y, int button = 1, int clicks = 1) const;
    void Move(int x, int y) const;
    void Type(const std::string& text) const;
    void Key(const std::string& keys) const;
    // The text of an X selection ("clipboard" or "primary") as another client reads it (xclip);
    // empty when nobody owns it.
    std::string Selection(const std::string& selection) const;

    Image Screenshot() const;
    // Also writes a PNG (for a person to look at) when path is not empty.
    void SavePng(const std::string& path) const;
    // Waits until area r of the screen differs from before in at least minPixels.
    bool WaitForChange(const Image& before, Rect r, std::chrono::milliseconds timeout, int minPixels = 1) const;
    // Waits until the screen holds no pending change in r for two shots in a row.
    Image Settled(Rect r, std::chrono::milliseconds timeout) const;

private:
    pid_t fPid = -1;
    std::string fDisplay;
};

// Where the test writes screenshots (build dir), created on first use.
std::string ArtifactDir();

} // namespace e2e

namespace e2e {

// The running program with its main window on an XServer. Coordinates are the
// window's own (0, 0 at the top left of its content), as the layout gives them.
class Brisvane {
public:
    // Starts the program with the real display on x and the extra environment
    // (the server's PG* settings and the like), and waits for its main window.
    // A launcher, when given, runs the program: its argv comes first, the program's path last.
    Brisvane(const XServer& x, const Env& env, const std::vector<std::string>& launcher = {});
    // Fails the test when the program's standard error holds a sanitizer report.
    ~Brisvane();
    bool Ok() const { return fWindow.has_value(); }

    Process& Proc() { return *fProc; }
    const std::string& WindowId() const { return *fWindow; }
    std::string Title() const { return fX.WindowName(*fWindow); }

    // The display scale the program runs at (BRISVANE_SCALE in its environment, a whole number; 1
    // without): window coordinates below are the program's, and the screen's are scale times them.
    int Scale() const { return fScale; }
    // A click at the centre of the device pixels of (x, y).
    void Click(int x, int y) const
    {
        fX.Click(fOrigin.first + x * fScale + fScale / 2, fOrigin.second + y * fScale + fScale / 2);
    }
    void DoubleClick(int x, int y) const
    {
        fX.Click(fOrigin.first + x * fScale + fScale / 2, fOrigin.second + y * fScale + fScale / 2, 1, 2);
    }
    // A rectangle of the window in screen coordinates (all its device pixels).
    Rect Area(Rect r) const
    {
        return {r.left * fScale + fOrigin.first, r.top * fScale + fOrigin.second,
                r.right * fScale + fScale - 1 + fOrigin.first, r.bottom * fScale + fScale - 1 + fOrigin.second};
    }
    Image Shot() const { return fX.Screenshot(); }

private:
    const XServer& fX;
    std::unique_ptr<Process> fProc;
    std::optional<std::string> fWindow;
    std::pair<int, int> fOrigin{0, 0};
    int fScale = 1;
};

// Where the main window's controls are, in window coordinates (the background
// view starts 20 pixels down, below the menu bar).
namespace layout {
inline constexpr Rect kStatusLine{1, 582, 786, 607};
inline constexpr Rect kAlertList{185, 90, 760, 520};
inline constexpr Rect kTopList{15, 99, 161, 276};
inline constexpr Rect kMenuBar{0, 0, 786, 19};
// The label set into the top edge of boxAlert.
inline constexpr Rect kBoxAlertLabel{12, 304, 178, 322};
// sb1 is at the top; bar i (0 to 4) is 40 pixels below the one before.
inline constexpr Rect Bar(int i) { return {20, 326 + 40 * i, 150, 360 + 40 * i}; }
inline constexpr std::pair<int, int> kConnect{47, 63};
inline constexpr std::pair<int, int> kRefresh{145, 63};
inline constexpr std::pair<int, int> kTCP{203, 69};
inline constexpr std::pair<int, int> kUDP{273, 69};
inline constexpr std::pair<int, int> kICMP{343, 69};
inline constexpr std::pair<int, int> kPortScans{413, 67};
inline constexpr std::pair<int, int> kRowsField{578, 68};
} // namespace layout

// The Snort rows of a small site: two sensors, three signatures (one without a
// class, as port scans have), TCP and UDP alerts spread over hours. counts[0]
// alerts fall in the newest hour (20:00 to 20:59 on 2026-12-01), counts[1] in
// the hour before, and so on. Every fifth alert is UDP, every tenth has the
// unclassified signature; sources cycle through 192.168.1.0 to 192.168.1.6.
std::string AlertFixture(const std::vector<int>& counts);

// The journeys from window to window, by the rows: an X server and a private server with the small
// site's alerts (AlertFixture), its busiest signature with the rule numbers 1:1002. Each window is
// found by its title and reached at its own coordinates.
namespace journey {

class Journey : public ::testing::Test {
protected:
    Journey() : x(1280, 1024) {}
    void SetUp() override;

    // The program on the server, connected and refreshed, its lists filled and settled; null (and
    // a test failure) when any of that fails.
    std::unique_ptr<Brisvane> StartConnected();
    // A click (or a double click) of a mouse button at a point of a window.
    void ClickIn(const std::string& window, std::pair<int, int> at, int clicks = 1, int button = 1);
    // Raises a window until it is the one under the pointer at its point `at` (a window opened a
    // moment before may come up once more); answers whether it came to be.
    bool RaiseUntilOnTop(const std::string& window, std::pair<int, int> at);
    // Waits until a window's area at `at` shows text (its rows have come).
    bool WaitForRow(const std::string& window, std::pair<int, int> at);
    // The window whose title matches, once the row at `row` has come; its picture saved as `shot` in
    // ArtifactDir. Empty (and a test failure) when it never opens or fills.
    std::string Opened(const std::string& title, std::pair<int, int> row, const std::string& shot);

    XServer x;
    PrivateServer db;
};

} // namespace journey

} // namespace e2e
