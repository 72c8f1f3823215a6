/*
 * Reads and writes the user's settings as lines of key=value text. LoadSettings finds the file,
 * checks its kind and size and hands the text to ParseSettings, which accepts all of it or
 * nothing; on a failure the defaults are used. SaveSettings goes the other way, from
 * FormatSettings through a temporary file that is renamed over the old one. LookupTemplate loads
 * the file afresh when the environment does not decide. The two report flags are shared by the
 * whole process.
 */
#include "Settings.h"

#include <AddressLookup.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxFileSize = 64 * 1024;
constexpr size_t kMaxServerLength = 1024;
// Bounds the frame's edges, the column widths and the sort column alike, as they all go through
// ParseNumber.
constexpr float kMaxCoordinate = 32768;

// Loading and saving have a flag each, so a complaint about one does not silence the other.
std::atomic<bool> gLoadReported{false};

// A look-up template: an http or https address of printable ASCII, of a bounded length.
bool ValidLookup(const std::string& value)
{
    // The scheme must be in lower case. An empty value fails as well, so a bare "lookup=" line
    // makes the file invalid; FormatSettings leaves the line out when there is none.
    if (value.size() > kMaxServerLength || (value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0))
        return false;
    for (unsigned char c : value)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    return true;
}
std::atomic<bool> gSaveReported{false};

std::string Trim(const std::string& s)
{
    // The carriage return is trimmed too, so a file with CRLF line ends reads the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& text, float* out)
{
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    // The test of *end refuses trailing text such as "12px"; the finite test refuses "inf" and
    // "nan", which strtod accepts.
    if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
        return false;
    *out = float(v);
    return true;
}

bool ParseNumbers(const std::string& text, std::vector<float>* out)
{
    out->clear();
    std::stringstream in(text);
    std::string item;
    // An empty item between commas fails, so "100,,50" is refused, while a single comma at the end
    // adds no item and passes. out may be partly filled on failure, which does no harm as
    // ParseSettings discards its copy.
    while (std::getline(in, item, ',')) {
        float v;
        if (!ParseNumber(item, &v))
            return false;
        out->push_back(v);
    }
    return !out->empty() && out->size() <= 64;
}

bool ParseSort(const std::string& text, ListSettings* list)
{
    const std::string t = Trim(text);
    if (t == "none") {
        list->sortKey = -1;
        list->descending = false;
        return true;
    }
    size_t comma = t.find(',');
    if (comma == std::string::npos)
        return false;
    float column;
    const std::string direction = Trim(t.substr(comma + 1));
    // "3,descending" gives sortKey 3 and descending true. The column must be a whole number from 0
    // to 63, so "2.5,ascending" is refused.
    if (!ParseNumber(t.substr(0, comma), &column) || column < 0 || column > 63 || column != std::floor(column) ||
        (direction != "ascending" && direction != "descending"))
        return false;
    list->sortKey = int32(column);
    list->descending = direction == "descending";
    return true;
}

bool ValidServer(const std::string& s)
{
    if (s.size() > kMaxServerLength)
        return false;
    // Control characters are refused, but bytes from 0x80 up pass, as does an empty name.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::string Number(float v)
{
    char buf[32];
    // %g writes six significant digits and no trailing zeros: 640 stays "640" and 1234.5 stays
    // "1234.5".
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string Numbers(const std::vector<float>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); i++)
        out += (i ? "," : "") + Number(values[i]);
    return out;
}

std::string Sort(const ListSettings& list)
{
    // A negative key means unsorted, and ParseSort turns "none" back into -1.
    if (list.sortKey < 0)
        return "none";
    return std::to_string(list.sortKey) + (list.descending ? ",descending" : ",ascending");
}

void ReportOnce(std::atomic<bool>& reported, const std::string& line)
{
    // exchange sets the flag and returns its old value in one step, so of several threads just one
    // prints.
    if (!reported.exchange(true))
        std::fprintf(stderr, "brisvane: %s\n", line.c_str());
}

} // namespace

std::string SettingsPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules require, and HOME is
    // tried. With neither absolute the path is empty: loading then gives the defaults and saving
    // returns false.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return std::string();
        base = std::string(home) + "/.config";
    }
    return base + "/brisvane/settings.conf";
}

bool ParseSettings(const std::string& text, Settings* settings, std::string* error)
{
    // Values are gathered in a local copy and handed over at the very end, so a bad line leaves
    // the caller's settings untouched. When a key is repeated, the later line wins.
    Settings s;
    std::stringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        // Blank lines and comments are counted too, so the number in an error matches what an
        // editor shows.
        number++;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // Split at the first equals sign, so a look-up address with "=" in its query is kept
        // whole.
        size_t eq = t.find('=');
        if (eq == std::string::npos)
            return fail("not a key=value line");
        const std::string key = Trim(t.substr(0, eq));
        const std::string value = Trim(t.substr(eq + 1));
        if (key == "server") {
            if (!ValidServer(value))
                return fail("the server is not a host name");
            s.server = value;
        } else if (key == "window.frame") {
            std::vector<float> v;
            // Exactly four numbers, with right beyond left and bottom beyond top: "100,80,740,560"
            // passes, a frame without width or height does not.
            if (!ParseNumbers(value, &v) || v.size() != 4 || v[2] <= v[0] || v[3] <= v[1])
                return fail("the frame is not left,top,right,bottom");
            s.frame = BRect(v[0], v[1], v[2], v[3]);
        } else if (key == "alerts.columns" || key == "top.columns") {
            // The two key names differ in their first letter, which picks the list.
            ListSettings& list = key[0] == 'a' ? s.alerts : s.top;
            if (!ParseNumbers(value, &list.widths))
                return fail("the column widths are not numbers");
            for (float w : list.widths)
                if (w < 0)
                    return fail("a column width is negative");
        } else if (key == "alerts.sort" || key == "top.sort") {
            if (!ParseSort(value, key[0] == 'a' ? &s.alerts : &s.top))
                return fail("the sort is not \"none\" or column,ascending|descending");
        } else if (key == "lookup") {
            if (!ValidLookup(value))
                return fail("the look-up is not an http or https address");
            s.lookup = value;
        } else if (key == "live") {
            if (value != "on" && value != "off")
                return fail("live is not on or off");
            s.live = value == "on";
        }
        // Other keys belong to other versions: skipped.
    }
    *settings = s;
    return true;
}

std::string FormatSettings(const Settings& s)
{
    // What is unset gets no line, and its default stands on the next load; the sorts and live are
    // always written.
    std::string out = "# Brisvane's settings, written by the program.\n";
    if (!s.server.empty())
        out += "server=" + s.server + "\n";
    if (s.frame)
        out += "window.frame=" + Numbers({s.frame->left, s.frame->top, s.frame->right, s.frame->bottom}) + "\n";
    if (!s.alerts.widths.empty())
        out += "alerts.columns=" + Numbers(s.alerts.widths) + "\n";
    out += "alerts.sort=" + Sort(s.alerts) + "\n";
    if (!s.top.widths.empty())
        out += "top.columns=" + Numbers(s.top.widths) + "\n";
    out += "top.sort=" + Sort(s.top) + "\n";
    out += std::string("live=") + (s.live ? "on" : "off") + "\n";
    if (!s.lookup.empty())
        out += "lookup=" + s.lookup + "\n";
    return out;
}

std::string LookupTemplate()
{
    // The environment variable comes before the file; when set but empty it counts as unset.
    const char* env = std::getenv("BRISVANE_LOOKUP");
    if (env != nullptr && *env != '\0')
        return env;
    const Settings settings = LoadSettings();
    return settings.lookup.empty() ? alerts::kDefaultLookupTemplate : settings.lookup;
}

Settings LoadSettings(const std::string& given)
{
    const std::string path = given.empty() ? SettingsPath() : given;
    Settings settings;
    if (path.empty())
        return settings;
    // With O_NOFOLLOW a symbolic link in place of the file fails to open, and is reported below
    // like other errors.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A missing file or folder is normal before the first save, so it is not reported.
        if (errno != ENOENT && errno != ENOTDIR)
            ReportOnce(gLoadReported,
                       "cannot read the settings file " + path + " (" + std::strerror(errno) + "); using the defaults");
        return settings;
    }
    struct stat st;
    std::string text;
    // fstat asks about the open descriptor, so the file checked is the one read, even if the path
    // is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxFileSize;
    if (ok) {
        char buf[4096];
        ssize_t n;
        // The size is tested again because the file can grow after fstat. The loop ends at the end
        // of the file (n is 0), on an error (negative) or once the text is too long, and the first
        // alone counts as success.
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= kMaxFileSize)
            text.append(buf, size_t(n));
        ok = n == 0 && text.size() <= kMaxFileSize;
    }
    ::close(fd);
    // Stands for a failed check or read; ParseSettings puts its own line and reason here when it
    // refuses the text.
    std::string error = "not a small regular file";
    if (!ok || !ParseSettings(text, &settings, &error)) {
        ReportOnce(gLoadReported, "the settings file " + path + " is broken (" + error + "); using the defaults");
        return Settings();
    }
    return settings;
}

bool SaveSettings(const Settings& settings, const std::string& given)
{
    const std::string path = given.empty() ? SettingsPath() : given;
    if (path.empty())
        return false;
    // The folder and its parents, private to the user as the base directory rules ask.
    const std::string dir = path.substr(0, path.rfind('/'));
    // Makes one level per turn: "/home/ann/.config" is tried as "/home", "/home/ann" and then the
    // whole, when find returns npos and ends the loop. Levels that exist already pass through
    // EEXIST.
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = dir.find('/', slash + 1);
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            ReportOnce(gSaveReported, "cannot make the settings folder " + part + " (" + std::strerror(errno) + ")");
            return false;
        }
    }
    // In the same folder as the target, because rename cannot cross file systems. The process id
    // keeps two running programs from writing to one temporary file.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    const std::string text = FormatSettings(settings);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    // errno is saved right after each step, since the close and unlink that follow may change it
    // before the report.
    int why = errno;
    if (ok) {
        // A short write counts as a failure. fsync comes before the rename, so that after a crash
        // the settings name does not lead to data that never reached the disk.
        ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
        why = errno;
        // close stands first in the condition so that the descriptor is released even when the
        // write failed.
        ok = ::close(fd) == 0 && ok;
        if (ok) {
            // rename replaces the old file in one step: a reader finds the old settings or the new
            // ones, not a half-written file, and a failure before this leaves the old ones in
            // place.
            ok = ::rename(temp.c_str(), path.c_str()) == 0;
            why = errno;
        }
        if (!ok)
            ::unlink(temp.c_str());
    }
    if (!ok)
        ReportOnce(gSaveReported, "cannot save the settings to " + path + " (" + std::strerror(why) + ")");
    return ok;
}
