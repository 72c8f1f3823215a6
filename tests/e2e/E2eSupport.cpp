/*
 * Gives the end-to-end tests their surroundings: child processes with captured output, a private
 * PostgreSQL server run through scripts, a virtual X screen steered with xdotool, and the program
 * started on that screen. Commands go through Spawn, either by Run, which blocks until the command
 * ends, or by Process, which keeps a child alive while two threads collect its output. Most
 * waiting is polling with WaitUntil; Process::WaitFor instead sleeps until a reader thread signals
 * new text. Server and screen have to be up before the program is started, since it gets its
 * connection settings and display through its environment. Setup failures are added to the test's
 * failures and leave an empty or null result, which callers check.
 */
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

// POSIX leaves declaring environ to the program that uses it; MergedEnv reads it.
extern char** environ;

namespace e2e {

std::string SourceDir() { return BRISVANE_SOURCE_DIR; }
std::string ProgramPath() { return BRISVANE_PROGRAM; }

// Cuts the program's path at the last "/app/", so "/b/app/prog" gives "/b". Without "/app/" in it,
// rfind gives npos and the whole path comes back.
std::string BuildDir()
{
    std::string p = ProgramPath();
    return p.substr(0, p.rfind("/app/"));
}

// A file that cannot be opened gives an empty string, just as an empty file does, so a caller who
// must tell them apart has to check for the file first.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls the folder until one name matches the pattern as a whole, not just in part, and returns it
// without the folder. A folder that does not exist yet counts as "not there yet". With several
// matches, the first in readdir's order wins, which is no sorted order. Empty after the time-out.
std::string WaitForFileName(const std::string& folder, const std::string& namePattern,
                            std::chrono::milliseconds timeout)
{
    const std::regex pattern(namePattern);
    std::string found;
    WaitUntil(
        [&] {
            DIR* dir = opendir(folder.c_str());
            if (dir == nullptr)
                return false;
            while (dirent* entry = readdir(dir)) {
                if (std::regex_match(entry->d_name, pattern)) {
                    // Copied into a string, because the entry's memory belongs to dir and is gone
                    // after closedir.
                    found = entry->d_name;
                    break;
                }
            }
            closedir(dir);
            return !found.empty();
        },
        timeout, 50ms);
    return found;
}

ScratchDir::ScratchDir(const std::string& name, mode_t mode)
{
    std::string tmpl = "/tmp/brisvane-" + name + "-test.XXXXXX";
    // mkdtemp replaces the X's in tmpl itself, so tmpl holds the real name afterwards. If it
    // fails, fPath is not set, which the destructor takes as nothing to delete.
    if (mkdtemp(tmpl.data()) != nullptr) {
        fPath = tmpl;
        // mkdtemp creates the folder with mode 0700; chmod then sets the wanted mode, with no
        // umask taking bits from it.
        chmod(fPath.c_str(), mode);
    }
}

ScratchDir::~ScratchDir()
{
    if (!fPath.empty())
        Run({"rm", "-rf", fPath});
}

std::string ArtifactDir()
{
    // The result of mkdir is not looked at, since from the second call on the folder normally
    // exists.
    std::string dir = std::string(BRISVANE_BINARY_DIR) + "/e2e-artifacts";
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

namespace {

// The environment of this process with the overrides; an empty value removes a name.
std::vector<std::string> MergedEnv(const Env& env)
{
    // A map holds one value for a name, so what is stored later replaces what was inherited.
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        // The first '=' splits name from value; a value may contain more of them.
        auto eq = kv.find('=');
        if (eq != std::string::npos)
            all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // Each program started gets settings of its own, empty at first, unless the test gives a folder.
    if (env.count("XDG_CONFIG_HOME") == 0) {
        // An XDG_CONFIG_HOME given as empty still counts as given: no folder is made and the loop
        // below removes the name.
        const std::string parent = std::string(BRISVANE_BINARY_DIR) + "/e2e-config";
        ::mkdir(parent.c_str(), 0700);
        std::string dir = parent + "/run-XXXXXX";
        if (::mkdtemp(dir.data()) != nullptr)
            all["XDG_CONFIG_HOME"] = dir;
    }
    // The overrides come last, so they win over both the inherited values and the new settings
    // folder.
    for (const auto& [k, v] : env) {
        if (v.empty())
            all.erase(k);
        else
            all[k] = v;
    }
    std::vector<std::string> out;
    for (const auto& [k, v] : all)
        out.push_back(k + "=" + v);
    return out;
}

// fork + exec with the given stdin/stdout/stderr descriptors (-1: /dev/null).
pid_t Spawn(const std::vector<std::string>& argv, const Env& env, int in, int out, int err)
{
    // Strings and pointer arrays are built before fork. This process can have reader threads, and
    // a child forked while one of them holds the allocator's lock could hang on its first
    // allocation. envStrings must also live until exec, as envp only points into it.
    std::vector<std::string> envStrings = MergedEnv(env);
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envStrings)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        // dup2 clears close-on-exec on the copy, so pipe ends made with O_CLOEXEC survive the exec
        // as descriptors 0, 1 and 2.
        dup2(in >= 0 ? in : devnull, 0);
        dup2(out >= 0 ? out : devnull, 1);
        dup2(err >= 0 ? err : devnull, 2);
        // Its own process group, so that a kill reaches what it starts too.
        setpgid(0, 0);
        // Nothing else may be inherited: a child holding another child's pipe end open would keep
        // that pipe from ever reporting end of file.
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        execvpe(args[0], args.data(), envp.data());
        // Reached only when exec failed; 127 is the shell's status for a command not found. _exit
        // leaves out the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    return pid;
}

// Follows the shell's convention: exit(3) gives 3, death by SIGKILL (9) gives 128 + 9 = 137.
// Anything else gives -1.
int DecodeStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

// The condition is tried before the clock is looked at, so it runs at least once even with a zero
// time-out, and once more after the last sleep. The time-out does not interrupt a condition that
// is itself slow.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout, std::chrono::milliseconds step)
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
}

// Collects both outputs in one poll loop, so that a child filling one pipe cannot block while this
// side waits on the other. The child's stdin is /dev/null. Output read before a time-out is kept
// in the result.
CommandResult Run(const std::vector<std::string>& argv, const Env& env, std::chrono::seconds timeout)
{
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return {};
    pid_t pid = Spawn(argv, env, -1, outPipe[1], errPipe[1]);
    // The parent's copies of the write ends must go, or the reads below would never see end of
    // file.
    close(outPipe[1]);
    close(errPipe[1]);
    CommandResult r;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    auto deadline = Clock::now() + timeout;
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            // The negative pid reaches the whole process group. The second kill covers the short
            // time after fork in which the child has not yet made its own group.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts as readable too, since a closed pipe can report it alone and the read
            // that finds the end has to happen.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, n);
            } else {
                close(fds[i].fd);
                // poll skips an entry whose descriptor is negative, so the other pipe can go on
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Only after a time-out or a poll error is a descriptor still open here.
    for (auto& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    // Reaps the child in every case, so no zombie is left. A child killed for running out of time
    // shows as status 137.
    waitpid(pid, &status, 0);
    r.status = DecodeStatus(status);
    return r;
}

// --- Process -----------------------------------------------------------------

Process::Process(const std::vector<std::string>& argv, const Env& env, int stdinFd)
{
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    fPid = Spawn(argv, env, stdinFd, outPipe[1], errPipe[1]);
    // With these copies closed, the child and what it starts are the only writers, and each reader
    // ends when the last of them has gone.
    close(outPipe[1]);
    close(errPipe[1]);
    // Each thread owns the read end it is given and closes it when done.
    fReaders[Out] = std::thread(&Process::Reader, this, outPipe[0], Out);
    fReaders[Err] = std::thread(&Process::Reader, this, errPipe[0], Err);
}

// Kills a program that still runs, with its group, then joins the readers. The kill comes first
// because a reader returns only at end of file, and the join must finish before the members the
// readers use are destroyed.
Process::~Process()
{
    if (fPid > 0 && Running()) {
        kill(-fPid, SIGKILL);
        kill(fPid, SIGKILL);
        Wait(10s);
    }
    for (auto& t : fReaders)
        if (t.joinable())
            t.join();
}

// Runs on its own thread until end of file. The blocking read happens without the lock; only the
// append takes it, so Text, Mark, Count and WaitFor are held up just for the copy.
void Process::Reader(int fd, Stream s)
{
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> g(fLock);
        fText[s].append(buf, n);
        fChanged.notify_all();
    }
    close(fd);
}

std::string Process::Text(Stream s)
{
    std::lock_guard<std::mutex> g(fLock);
    return fText[s];
}

// The length of the output so far. Taken before an action and passed as from to WaitFor or Count,
// it makes earlier output of the same text not count.
size_t Process::Mark(Stream s)
{
    std::lock_guard<std::mutex> g(fLock);
    return fText[s].size();
}

// Returns at once if the text is already there after from. The search covers all the text from
// there each time, so a message that arrived in two reads is found as well. The end of the process
// does not cut the wait short.
bool Process::WaitFor(Stream s, const std::string& text, std::chrono::milliseconds timeout, size_t from)
{
    std::unique_lock<std::mutex> g(fLock);
    return fChanged.wait_for(g, timeout, [&] { return fText[s].find(text, from) != std::string::npos; });
}

// Counts occurrences that do not overlap: "aa" is in "aaaa" twice. The search moves on by the
// length of text, so text must not be empty.
size_t Process::Count(Stream s, const std::string& text, size_t from)
{
    std::lock_guard<std::mutex> g(fLock);
    size_t n = 0;
    for (size_t at = fText[s].find(text, from); at != std::string::npos; at = fText[s].find(text, at + text.size()))
        ++n;
    return n;
}

// Gives the exit status decoded by DecodeStatus, or nullopt if the process still runs at the
// deadline or waitpid fails. A child can be reaped only once, so the status is kept in fStatus and
// later calls answer from it.
std::optional<int> Process::Wait(std::chrono::milliseconds timeout)
{
    if (fStatus)
        return fStatus;
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(fPid, &status, WNOHANG);
        if (r == fPid) {
            fStatus = DecodeStatus(status);
            return fStatus;
        }
        if (r < 0 || Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

// Sends nothing once the process is known to be reaped, since the system may have given its pid to
// another one. It reaches the process alone, not its group.
void Process::Signal(int sig)
{
    if (fPid > 0 && !fStatus)
        kill(fPid, sig);
}

// A single waitpid without waiting. If the process has ended this also reaps it and stores the
// status, which a later Wait then returns.
bool Process::Running() { return fPid > 0 && !Wait(0ms).has_value(); }

namespace {

// Names starting with a dot are left out, which drops "." and "..". Gives -1 when the folder
// cannot be opened, as for a process that is gone.
int CountEntries(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -1;
    int n = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            ++n;
    closedir(d);
    return n;
}

} // namespace

// Under Linux, task has one entry per thread and fd one per open descriptor, so both counts are
// snapshots of a moment.
int Process::ThreadCount() { return CountEntries("/proc/" + std::to_string(fPid) + "/task"); }
int Process::FdCount() { return CountEntries("/proc/" + std::to_string(fPid) + "/fd"); }

// --- PrivateServer -------------------------------------------------------------

namespace {

std::string PgScript() { return SourceDir() + "/tools/pg.sh"; }
std::string FaultScript() { return SourceDir() + "/tools/pg-faults/server.sh"; }

// "export A=1 B=2" lines into a map.
Env ParseExports(const std::string& text)
{
    // "export A=1 B=2" gives A and B: the word export and words without '=' are passed over. Words
    // end at white space and quotes are not interpreted, so a value with a space in it would be
    // cut.
    Env env;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            auto eq = w.find('=');
            if (w != "export" && eq != std::string::npos)
                env[w.substr(0, eq)] = w.substr(eq + 1);
        }
    }
    return env;
}

} // namespace

PrivateServer::PrivateServer() : PrivateServer(Options{}) {}

// Starts the server by script, each setting passed as a "-c" pair, and takes the connection
// settings from what the script prints. An empty fEnv means there is no server to stop.
PrivateServer::PrivateServer(const Options& options)
{
    std::vector<std::string> argv = {PgScript(), "start"};
    for (const auto& s : options.settings) {
        argv.push_back("-c");
        argv.push_back(s);
    }
    // Settings of an outer server must not leak into this one.
    Env env = {{"PG_EXTRA_HBA", options.extraHba},
               {"PG_EXTRA_CONF", options.extraConf},
               {"PG_SETUP_HOOK", options.setupHook},
               {"PGSSLMODE", ""},
               {"PGPASSWORD", ""}};
    // MergedEnv removes names with an empty value, so options left empty and the two client
    // settings are unset for the script, not set to nothing.
    CommandResult r = Run(argv, env, 180s);
    if (r.status != 0) {
        ADD_FAILURE() << "tools/pg.sh start failed: " << r.err;
        return;
    }
    fEnv = ParseExports(r.out);
    // Clients need the port, and the destructor goes by BRISVANE_PGDATA to decide whether there is
    // a server to stop, so a half answer is treated as none.
    if (!fEnv.count("PGPORT") || !fEnv.count("BRISVANE_PGDATA")) {
        ADD_FAILURE() << "tools/pg.sh start printed no settings: " << r.out;
        fEnv.clear();
    }
}

PrivateServer::~PrivateServer()
{
    if (fEnv.count("BRISVANE_PGDATA"))
        Run({PgScript(), "stop"}, fEnv, 120s);
}

// Runs SQL as a client of this server and returns psql's status and output. -X keeps the user's
// psqlrc out, -q, -t and -A leave bare values, and ON_ERROR_STOP is set for failing SQL. psql
// sends a -c string as one request, so several statements in it form one transaction unless they
// manage transactions themselves.
CommandResult PrivateServer::Psql(const std::string& sql, const std::string& db, const Env& env) const
{
    Env all = fEnv;
    all["PGSSLMODE"] = "";
    all["PGPASSWORD"] = "";
    // The caller's values go in last, so a test can set PGSSLMODE or PGPASSWORD again.
    for (const auto& [k, v] : env)
        all[k] = v;
    return Run({"psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-d", db, "-c", sql}, all, 120s);
}

bool PrivateServer::Exec(const std::string& sql, const std::string& db) const
{
    CommandResult r = Psql(sql, db);
    if (r.status != 0)
        ADD_FAILURE() << "psql failed: " << r.err << "\nfor: " << sql.substr(0, 400);
    return r.status == 0;
}

// Only line ends at the very end are removed; a result of several rows keeps the ones between
// them. A failed query is added to the test's failures and whatever psql printed is returned.
std::string PrivateServer::Value(const std::string& sql, const std::string& db) const
{
    CommandResult r = Psql(sql, db);
    if (r.status != 0)
        ADD_FAILURE() << "psql failed: " << r.err;
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r'))
        r.out.pop_back();
    return r.out;
}

// fEnv tells the fault script which server is meant. Unlike Exec, these three only return false on
// failure, so the test has to check the result.
bool PrivateServer::Stop(const std::string& mode) const { return Run({FaultScript(), "stop", mode}, fEnv).status == 0; }

bool PrivateServer::Start() const { return Run({FaultScript(), "start"}, fEnv).status == 0; }

bool PrivateServer::Kill() const { return Run({FaultScript(), "kill"}, fEnv).status == 0; }

// Polls until some session waits for a lock. pg_stat_activity covers the whole server, so a waiter
// in another database counts even though the question is asked in postgres.
bool PrivateServer::WaitForLockWaiter(std::chrono::milliseconds timeout) const
{
    return WaitUntil(
        [&] {
            return Value("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'", "postgres") != "0";
        },
        timeout, 50ms);
}

// --- HeldSession --------------------------------------------------------------------

HeldSession::HeldSession(const PrivateServer& server, const std::string& statements)
{
    // Writing to a psql that has gone (its server was killed) must not end the test.
    signal(SIGPIPE, SIG_IGN);
    int inPipe[2];
    // No child may keep the write end: psql would then not see its input end when the destructor
    // closes it.
    if (pipe2(inPipe, O_CLOEXEC) != 0)
        return;
    Env env = server.Environment();
    env["PGSSLMODE"] = "";
    // psql reads the statements from a pipe that stays open, so the transaction
    // stays open until this object goes.
    fPsql = std::make_unique<Process>(
        std::vector<std::string>{"psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-d", "snort"}, env,
        inPipe[0]);
    close(inPipe[0]);
    fInput = inPipe[1];
    // The newline completes the last line for psql. The statements have to begin the transaction
    // themselves, as psql otherwise commits each one.
    std::string text = statements + "\n";
    // This only hands the text over. The constructor returns before psql has run it, so a test
    // that relies on a lock has to wait for its effect.
    ssize_t ignored = write(fInput, text.data(), text.size());
    (void)ignored;
}

// Closing the input comes first: psql ends at end of input, and the server rolls back what its
// session left open. The wait lets psql finish by itself before Process would kill it.
HeldSession::~HeldSession()
{
    if (fInput >= 0)
        close(fInput);
    if (fPsql)
        fPsql->Wait(10s);
}

// --- Images -----------------------------------------------------------------

namespace {

// Edges are inclusive, hence the -1. A rectangle wholly outside ends up with right below left (in
// an image 100 wide, 120..150 becomes 120..99), and the loops over it run zero times.
Rect Clip(const Image& img, Rect r)
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, img.width - 1);
    r.bottom = std::min(r.bottom, img.height - 1);
    return r;
}

} // namespace

// Counts exact matches only; a pixel blended by smoothed text is not counted.
int CountColour(const Image& img, Rect r, Image::Pixel c)
{
    r = Clip(img, r);
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            n += img.At(x, y) == c;
    return n;
}

// Screens of different size cannot be compared and give -1. Settled takes that as not settled, and
// WaitForChange as no change for a positive minPixels.
int CountDifferent(const Image& a, const Image& b, Rect r)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    r = Clip(a, r);
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            n += !(a.At(x, y) == b.At(x, y));
    return n;
}

// All three channels must be below the threshold, so a strong blue such as (0, 0, 255) is not
// dark.
int CountDark(const Image& img, Rect r, int threshold)
{
    r = Clip(img, r);
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            auto p = img.At(x, y);
            n += p.r < threshold && p.g < threshold && p.b < threshold;
        }
    return n;
}

// Length of the first run of c in row y, with toX included. With c at 5..9, a search from 0 to 20
// gives 5 and one from 7 gives 3. Later runs are ignored, and no match or a row outside the image
// gives 0.
int RunLength(const Image& img, int y, int fromX, int toX, Image::Pixel c)
{
    if (y < 0 || y >= img.height)
        return 0;
    toX = std::min(toX, img.width - 1);
    int x = std::max(fromX, 0);
    while (x <= toX && !(img.At(x, y) == c))
        ++x;
    int n = 0;
    while (x <= toX && img.At(x, y) == c) {
        ++x;
        ++n;
    }
    return n;
}

// Counts bands of pixel rows that hold something dark: dark rows 3..9 and 14..20 give 2. Lines
// without an empty pixel row between them count as one.
int CountTextLines(const Image& img, Rect r, int threshold)
{
    r = Clip(img, r);
    int lines = 0;
    bool inLine = false;
    for (int y = r.top; y <= r.bottom; ++y) {
        bool dark = CountDark(img, {r.left, y, r.right, y}, threshold) > 0;
        if (dark && !inLine)
            ++lines;
        inLine = dark;
    }
    return lines;
}

// --- XServer -----------------------------------------------------------------

XServer::XServer(int width, int height)
{
    // A plain pipe without O_CLOEXEC, because Xvfb must inherit the write end under the number
    // named in its arguments. Spawn closes everything above 2, so it cannot be used here.
    int fdPipe[2];
    if (pipe(fdPipe) != 0)
        return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb writes the display number it chose to the descriptor given by -displayfd. A key repeats
    // only after a minute held: on a busy machine xdotool can be held up between a key's press and
    // its release for longer than the usual repeat delay, and a repeated Return opens one more window.
    std::vector<std::string> argv = {
        "Xvfb",     "-displayfd", std::to_string(fdPipe[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
        "-ardelay", "60000"};
    std::vector<char*> args;
    // The pointers go into argv's strings, so argv must stay unchanged until exec.
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    fPid = fork();
    if (fPid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // In a group of its own, Xvfb gets no Ctrl+C typed at the test's terminal.
        setpgid(0, 0);
        close(fdPipe[0]);
        execvp(args[0], args.data());
        _exit(127);
    }
    // If Xvfb dies before it writes a number, closing this copy makes the read see end of file
    // instead of waiting out the deadline.
    close(fdPipe[1]);
    std::string number;
    pollfd p = {fdPipe[0], POLLIN, 0};
    auto deadline = Clock::now() + 30s;
    // Reads one character at a time up to the newline: "99\n" becomes display ":99". poll wakes at
    // least once a second, so the 30 s limit is looked at even when nothing arrives.
    while (Clock::now() < deadline && poll(&p, 1, 1000) >= 0) {
        char c;
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        if (read(fdPipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fdPipe[0]);
    if (number.empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return;
    }
    fDisplay = ":" + number;
}

// SIGTERM lets Xvfb remove its lock file and socket; SIGKILL follows only if it has not ended
// after 10 s. The child is reaped either way.
XServer::~XServer()
{
    if (fPid > 0) {
        kill(fPid, SIGTERM);
        int status;
        auto deadline = Clock::now() + 10s;
        while (waitpid(fPid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(fPid, SIGKILL);
                waitpid(fPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
}

CommandResult XServer::Xdo(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, {{"DISPLAY", fDisplay}}, 30s);
}

// xdotool prints one id per line. The pattern is a regular expression, and no match gives an empty
// list.
std::vector<std::string> XServer::Windows(const std::string& namePattern) const
{
    CommandResult r = Xdo({"search", "--onlyvisible", "--name", namePattern});
    std::vector<std::string> ids;
    std::istringstream in(r.out);
    std::string id;
    while (in >> id)
        ids.push_back(id);
    return ids;
}

// Polls until a visible window matches and returns the first found. With an owner given, the wait
// also stops as soon as that process has ended, so a crash does not cost the full time-out.
std::optional<std::string> XServer::FindWindow(const std::string& namePattern, std::chrono::milliseconds timeout,
                                               Process* owner) const
{
    std::optional<std::string> found;
    WaitUntil(
        [&] {
            auto ids = Windows(namePattern);
            if (!ids.empty())
                found = ids.front();
            return found.has_value() || (owner != nullptr && !owner->Running());
        },
        timeout, 50ms);
    return found;
}

// Compares text, so id has to be in the decimal form that xdotool prints and Windows returns.
bool XServer::WaitForFocus(const std::string& id, std::chrono::milliseconds timeout) const
{
    return WaitUntil([&] { return Xdo({"getwindowfocus"}).out == id + "\n"; }, timeout, 50ms);
}

std::string XServer::WindowName(const std::string& id) const
{
    std::string name = Xdo({"getwindowname", id}).out;
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

namespace {

// "X=12" gives X as 12. Lines without '=' are skipped, and a value that is no number becomes 0.
std::map<std::string, int> ShellValues(const std::string& text)
{
    std::map<std::string, int> v;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return v;
}

} // namespace

std::optional<std::pair<int, int>> XServer::WindowOrigin(const std::string& id) const
{
    auto v = ShellValues(Xdo({"getwindowgeometry", "--shell", id}).out);
    // Checked before the [] below, which would create a missing name as 0 and make a vanished
    // window look like one at the screen's corner.
    if (!v.count("X") || !v.count("Y"))
        return std::nullopt;
    return std::make_pair(v["X"], v["Y"]);
}

std::optional<std::pair<int, int>> XServer::WindowSize(const std::string& id) const
{
    auto v = ShellValues(Xdo({"getwindowgeometry", "--shell", id}).out);
    if (!v.count("WIDTH") || !v.count("HEIGHT"))
        return std::nullopt;
    return std::make_pair(v["WIDTH"], v["HEIGHT"]);
}

void XServer::Move(int x, int y) const
{
    // No --sync: it waits for the pointer to move, forever when it is already there.
    // The X server handles the test events in order, so the click lands where moved.
    Xdo({"mousemove", std::to_string(x), std::to_string(y)});
}

// Move and click go in one xdotool call, so they arrive in that order. With clicks 2 the 80 ms
// between them make a double click.
void XServer::Click(int x, int y, int button, int clicks) const
{
    Xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", std::to_string(clicks), "--delay",
         "80", std::to_string(button)});
}

void XServer::Type(const std::string& text) const { Xdo({"type", "--delay", "30", text}); }

// Empty when nothing owns the selection. The owner has to answer the request itself, so the call
// is limited to 10 s.
std::string XServer::Selection(const std::string& selection) const
{
    return Run({"xclip", "-o", "-selection", selection}, {{"DISPLAY", fDisplay}}, 10s).out;
}

void XServer::Key(const std::string& keys) const
{
    // xdotool takes one key (or chord) per argument.
    std::vector<std::string> args = {"key", "--delay", "30"};
    // Split at blanks: "Tab Return" presses two keys one after the other, "ctrl+a" is one chord.
    std::istringstream in(keys);
    std::string key;
    while (in >> key)
        args.push_back(key);
    Xdo(args);
}

Image XServer::Screenshot() const
{
    // ImageMagick writes a binary PPM: "P6\n<w> <h>\n255\n" and the RGB bytes.
    CommandResult r = Run({"import", "-window", "root", "-depth", "8", "ppm:-"}, {{"DISPLAY", fDisplay}}, 60s);
    Image img;
    if (r.status != 0) {
        ADD_FAILURE() << "import failed: " << r.err;
        return img;
    }
    std::istringstream in(r.out);
    std::string magic;
    int maxval = 0;
    in >> magic >> img.width >> img.height >> maxval;
    // Exactly one byte separates the header from the pixels. Skipping all white space would be
    // wrong, as the first pixel bytes may have the values of blanks.
    in.get();
    if (magic != "P6" || maxval != 255 || img.width <= 0 || img.height <= 0) {
        ADD_FAILURE() << "unexpected screenshot format";
        return {};
    }
    // For "P6\n800 600\n255\n" the offset is 15, and 800 * 600 * 3 = 1440000 bytes have to follow.
    size_t offset = static_cast<size_t>(in.tellg());
    size_t bytes = static_cast<size_t>(img.width) * img.height * 3;
    if (r.out.size() < offset + bytes) {
        ADD_FAILURE() << "short screenshot";
        return {};
    }
    img.rgb.assign(r.out.begin() + offset, r.out.begin() + offset + bytes);
    return img;
}

// ImageMagick picks the format by the file's suffix. A failed save is not reported, so it does not
// change a test's result.
void XServer::SavePng(const std::string& path) const
{
    Run({"import", "-window", "root", path}, {{"DISPLAY", fDisplay}}, 60s);
}

// Compares each new screenshot with the same earlier one, so slow changes add up until minPixels
// is reached.
bool XServer::WaitForChange(const Image& before, Rect r, std::chrono::milliseconds timeout, int minPixels) const
{
    return WaitUntil([&] { return CountDifferent(before, Screenshot(), r) >= minPixels; }, timeout, 50ms);
}

// Waits for two screenshots in a row that agree within r; the rest of the screen may still be
// changing. The last one is returned even if the time ran out, so the caller is not told that the
// area never came to rest.
Image XServer::Settled(Rect r, std::chrono::milliseconds timeout) const
{
    Image last = Screenshot();
    WaitUntil(
        [&] {
            Image now = Screenshot();
            bool same = CountDifferent(last, now, r) == 0;
            // Replaced whether or not they agreed, so the next comparison is with the latest
            // picture, not the first.
            last = std::move(now);
            return same;
        },
        timeout, 50ms);
    return last;
}

} // namespace e2e

namespace e2e {

// Starts the program and returns once its main window exists and has been drawn. Each failure on
// the way is added to the test's failures, with the program's standard error where it ran.
Brisvane::Brisvane(const XServer& x, const Env& env, const std::vector<std::string>& launcher) : fX(x)
{
    if (ProgramPath().empty()) {
        ADD_FAILURE() << "the program is not built";
        return;
    }
    Env all = env;
    // Set after env is copied, so the program lands on this screen whatever the test passes.
    all["DISPLAY"] = x.Display();
    all["BRISVANE_DISPLAY"] = "sdl";
    all["SDL_VIDEODRIVER"] = "x11";
    // Text that is no number reads as 0 and is raised to 1, as are zero and negative values.
    if (auto scale = env.find("BRISVANE_SCALE"); scale != env.end())
        fScale = std::max(1, std::atoi(scale->second.c_str()));
    // The desktop's scale of whoever runs the tests stays out of them.
    all.emplace("GDK_SCALE", "");
    // Our main window is the one that was not there before we started the program
    // (a test may run two copies side by side).
    auto before = x.Windows("^Brisvane 0\\.05");
    // launcher holds a command to run the program under, with its arguments; empty, the program is
    // started directly.
    std::vector<std::string> argv = launcher;
    argv.push_back(ProgramPath());
    fProc = std::make_unique<Process>(argv, all);
    WaitUntil(
        [&] {
            // Only the exact title is taken here, while the list made before the start also holds
            // windows with longer titles.
            for (const auto& id : x.Windows("^Brisvane 0\\.05$"))
                if (std::find(before.begin(), before.end(), id) == before.end())
                    fWindow = id;
            return fWindow.has_value() || !fProc->Running();
        },
        // Generous: under the thread sanitizer on a busy machine the first window can take long.
        90s, 50ms);
    if (!fWindow) {
        ADD_FAILURE() << "no main window; stderr: " << fProc->Text(Process::Err);
        return;
    }
    if (auto origin = x.WindowOrigin(*fWindow))
        fOrigin = *origin;
    // The first frame is drawn once the window is mapped; wait until its status
    // line area shows the panel, not the X server's black.
    Rect probe = Area(layout::kMenuBar);
    // An undrawn window leaves every pixel of the probe dark; a drawn one has only its lettering
    // dark. The limit is four full rows: for a probe 700 wide, fewer than 2800 dark pixels.
    if (!WaitUntil([&] { return CountDark(Shot(), probe, 30) < (probe.right - probe.left) * 4; }, 20s, 50ms)) {
        std::string png = ArtifactDir() + "/never-drawn-" + std::to_string(fProc->Pid()) + ".png";
        x.SavePng(png);
        ADD_FAILURE() << "the main window was never drawn (screen: " << png << "); running: " << fProc->Running()
                      << "; stderr: " << fProc->Text(Process::Err);
    }
}

Brisvane::~Brisvane()
{
    if (!fProc)
        return;
    // A sanitizer build of the program reports on its standard error (and, with
    // halt_on_error, ends); whatever the test checked, that is a failure.
    std::string err = fProc->Text(Process::Err);
    // The program is killed only when fProc goes, after this body. A report made at exit, as
    // LeakSanitizer's is, shows up here only if the test let the program quit first.
    for (const char* marker :
         {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer", "runtime error:"}) {
        auto at = err.find(marker);
        if (at != std::string::npos)
            ADD_FAILURE() << "the program reported: " << err.substr(at, 4000);
    }
}

// Builds SQL for counts[h] alerts h hours before 20:59 UTC, one second apart. For {20, 10, 5, 3,
// 2} that is 40 events, the first 20 from 20:58:59 back to 20:58:40. Every tenth cid gets
// signature 2 (4 events), the other multiples of 5 signature 3 (4), the rest signature 1 (32).
// Multiples of 5 are UDP, the others TCP. A count of 0 adds nothing, but counts itself must not be
// empty, as VALUES needs a row. Above 3540, an hour's alerts would run into the hour before.
std::string AlertFixture(const std::vector<int>& counts)
{
    std::string values;
    for (size_t h = 0; h < counts.size(); ++h)
        values += (h ? ", (" : "(") + std::to_string(h) + ", " + std::to_string(counts[h]) + ")";
    return "INSERT INTO sensor (sid, hostname, interface, last_cid) VALUES (1, 'ids-1', 'eth0', 0), "
           "(2, 'ids-2', 'eth1', 0);\n"
           "INSERT INTO signature (sig_id, sig_name, sig_class_id) VALUES (1, 'WEB-IIS cmd.exe access', 1), "
           "(2, 'SCAN nmap XMAS', NULL), (3, 'DNS zone transfer', 2);\n"
           "WITH hours (h, c) AS (VALUES " +
           values +
           "),\n"
           "     n AS (SELECT row_number() OVER (ORDER BY h, g) AS cid, h, g FROM hours, generate_series(1, c) g)\n"
           "INSERT INTO event (sid, cid, signature, timestamp)\n"
           "  SELECT 1 + (cid % 2)::int, cid, CASE WHEN cid % 10 = 0 THEN 2 WHEN cid % 5 = 0 THEN 3 ELSE 1 END,\n"
           "         timestamptz '2026-12-01 20:59:00+00' - h * interval '1 hour' - g * interval '1 second'\n"
           "  FROM n;\n"
           "INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto)\n"
           "  SELECT sid, cid, 3232235776 + cid % 7, 167772161, CASE WHEN cid % 5 = 0 THEN 17 ELSE 6 END FROM event;\n"
           "INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_flags)\n"
           "  SELECT sid, cid, 1024 + cid, 80, 2 FROM event WHERE cid % 5 <> 0;\n"
           "INSERT INTO udphdr (sid, cid, udp_sport, udp_dport) SELECT sid, cid, 5353, 53 FROM event WHERE cid % 5 = "
           "0;\n";
}

namespace journey {

// A failed ASSERT here makes gtest skip the test body. The added UPDATE gives signature 1 the
// numbers that AlertFixture leaves out; the counts make 109 events.
void Journey::SetUp()
{
    ASSERT_TRUE(x.Ok());
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    ASSERT_TRUE(db.Exec(AlertFixture({50, 30, 12, 5, 3, 9}) +
                        "UPDATE signature SET sig_gid = 1, sig_sid = 1002, sig_rev = 4 WHERE sig_id = 1;"));
}

// Brings the program to the state the journeys begin in: connected, refreshed and with a still
// picture. Returns null after adding a failure, so the caller must check before using it.
std::unique_ptr<Brisvane> Journey::StartConnected()
{
    namespace L = layout;
    Env env = db.Environment();
    // Shorter than the 20 s wait below, so libpq gives up on a dead connection before the test
    // does.
    env["PGCONNECT_TIMEOUT"] = "10";
    auto app = std::make_unique<Brisvane>(x, env);
    if (!app->Ok()) {
        ADD_FAILURE() << "the main window never came";
        return nullptr;
    }
    Process& p = app->Proc();
    app->Click(L::kConnect.first, L::kConnect.second);
    if (!p.WaitFor(Process::Out, "Connected ok \n", 20s)) {
        ADD_FAILURE() << "no connection: " << p.Text(Process::Err);
        return nullptr;
    }
    // Taken after the connection and before Refresh, as the picture that the change in the list is
    // measured against.
    const Image start = x.Settled(app->Area({0, 0, 786, 607}), 10s);
    // Marked before the click, so that a status message from connecting cannot pass for the end of
    // this refresh.
    const size_t out = p.Mark(Process::Out);
    app->Click(L::kRefresh.first, L::kRefresh.second);
    if (!p.WaitFor(Process::Out, "Finished updating status ok\n", 30s, out)) {
        ADD_FAILURE() << "no Refresh: " << p.Text(Process::Err);
        return nullptr;
    }
    // The message on standard output does not prove that the list has been painted, so the screen
    // is checked as well.
    if (!x.WaitForChange(start, app->Area(L::kTopList), 10s, 50)) {
        ADD_FAILURE() << "Top Detections never filled";
        return nullptr;
    }
    x.Settled(app->Area({0, 0, 786, 607}), 10s);
    return app;
}

// at counts from the window's corner. The origin is asked for on each call, so a moved window is
// still hit: at (100, 50), the point (20, 16) is clicked at (120, 66).
void Journey::ClickIn(const std::string& window, std::pair<int, int> at, int clicks, int button)
{
    auto origin = x.WindowOrigin(window);
    if (!origin) {
        ADD_FAILURE() << "no window " << window;
        return;
    }
    x.Click(origin->first + at.first, origin->second + at.second, button, clicks);
}

// Raises the window again on each try until the X server names it as the one under the pointer at
// this point. A click there then reaches it and not a window covering it.
bool Journey::RaiseUntilOnTop(const std::string& window, std::pair<int, int> at)
{
    return WaitUntil(
        [&] {
            auto origin = x.WindowOrigin(window);
            if (!origin)
                return false;
            x.Xdo({"windowraise", window});
            CommandResult r = x.Xdo({"mousemove", std::to_string(origin->first + at.first),
                                     std::to_string(origin->second + at.second), "getmouselocation", "--shell"});
            // The newline is part of the search, so that id 12 does not match "WINDOW=123".
            return r.status == 0 && r.out.find("WINDOW=" + window + "\n") != std::string::npos;
        },
        20s, 100ms);
}

// Waits for text at a row: more than 20 dark pixels in a box around the point. For a window at
// (200, 100) and the point (50, 100), the box is 220..320 by 192..208.
bool Journey::WaitForRow(const std::string& window, std::pair<int, int> at)
{
    return WaitUntil(
        [&] {
            auto origin = x.WindowOrigin(window);
            if (!origin)
                return false;
            const int left = origin->first + at.first - 30, top = origin->second + at.second - 8;
            return CountDark(x.Screenshot(), {left, top, left + 100, top + 16}) > 20;
        },
        20s, 100ms);
}

// Waits for the window and then for text at row, so the picture saved as shot shows a filled
// window. Returns the window's id, or an empty string after adding a failure; if only the rows are
// missing, the screen is saved under a "failed-" name.
std::string Journey::Opened(const std::string& title, std::pair<int, int> row, const std::string& shot)
{
    auto window = x.FindWindow(title, 20s);
    if (!window) {
        ADD_FAILURE() << "no window " << title;
        return {};
    }
    if (!WaitForRow(*window, row)) {
        x.SavePng(ArtifactDir() + "/failed-" + shot);
        ADD_FAILURE() << "the rows of " << title << " never came (failed-" << shot << ")";
        return {};
    }
    x.SavePng(ArtifactDir() + "/" + shot);
    return *window;
}

} // namespace journey

} // namespace e2e
