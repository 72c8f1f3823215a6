#include <Roster.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {
std::mutex gChildrenLock;
std::vector<pid_t> gChildren;

// The start of an argument for a line on standard error: an address may be megabytes long and hold
// anything, so at most 60 bytes of it, each outside printable ASCII as '?'.
std::string ShortArgument(const char* argument)
{
    constexpr size_t kShown = 60;
    std::string shown;
    size_t i = 0;
    for (; argument[i] != '\0' && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(argument[i]);
        shown.push_back(c >= 0x20 && c < 0x7f ? char(c) : '?');
    }
    if (argument[i] != '\0')
        shown += "...";
    return shown;
}

bool IsAddressType(const char* type)
{
    // The first two types must match whole; the third is a prefix of 25 characters, so whatever
    // scheme name follows it is accepted.
    return std::strcmp(type, "text/html") == 0 || std::strcmp(type, "text/x-url") == 0 ||
           std::strncmp(type, "application/x-vnd.Be.URL.", 25) == 0;
}
} // namespace

namespace kit {
// Collects the openers that have ended, so that none stays a zombie for long.
void ReapLaunchedChildren()
{
    std::lock_guard<std::mutex> l(gChildrenLock);
    for (auto it = gChildren.begin(); it != gChildren.end();) {
        int status;
        // Asks about each recorded id in turn, so the exit status of other children of the process
        // is left alone. WNOHANG makes a running opener return 0, and it stays in the list.
        pid_t r = waitpid(*it, &status, WNOHANG);
        // ECHILD means there is no such child to wait for, so the entry is dropped rather than
        // retried forever.
        it = (r == *it || (r < 0 && errno == ECHILD)) ? gChildren.erase(it) : std::next(it);
    }
}
} // namespace kit

static const BRoster sRoster;
const BRoster* be_roster = &sRoster;

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* argv, team_id* team) const
{
    if (mimeType == nullptr || argc <= 0 || argv == nullptr)
        return B_BAD_VALUE;
    if (!IsAddressType(mimeType))
        return B_LAUNCH_FAILED_NO_PREFERRED_APP;
    kit::ReapLaunchedChildren();

    const char* setting = std::getenv("BRISVANE_OPENER");
    std::string opener = (setting != nullptr && *setting != '\0') ? setting : "xdg-open";
    std::vector<char*> args;
    args.push_back(const_cast<char*>(opener.c_str()));
    for (int i = 0; i < argc; i++) {
        if (argv[i] == nullptr)
            return B_BAD_VALUE;
        args.push_back(const_cast<char*>(argv[i]));
    }
    args.push_back(nullptr);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        // Callers may not look at the result (a click on a link): say once per try, in one short line,
        // why nothing opened.
        std::fprintf(stderr, "%s: cannot open %s: %s: %s%s\n", program_invocation_short_name,
                     ShortArgument(argv[0]).c_str(), ShortArgument(opener.c_str()).c_str(), std::strerror(rc),
                     rc == ENOENT && opener == "xdg-open" ? " (install xdg-utils)" : "");
        return B_LAUNCH_FAILED;
    }
    {
        std::lock_guard<std::mutex> l(gChildrenLock);
        gChildren.push_back(pid);
    }
    if (team != nullptr)
        *team = pid;
    return B_OK;
}
