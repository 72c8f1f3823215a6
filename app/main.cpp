/*
 * Starts the desktop program, or answers a command-line option and ends without opening a window.
 * The arguments are settled first, while there is neither an application object nor a second
 * thread, so each early return leaves nothing to shut down. After that the order matters: the quit
 * signals are blocked, the application is built (its constructor shows the main window), the
 * signal thread is started, and the message loop runs until a quit request ends it. The signal
 * thread posts to the application, so it is joined before the application is destroyed.
 */
#include "Brisvane.h"
#include "CommandLine.h"
#include "ProcessGuard.h"
#include "WindowIcon.h"

#include <string>

namespace {

// Also the prefix of the error line, as in "brisvane: unknown option --foo".
constexpr const char* kName = "brisvane";
// Goes to standard output for --help and to standard error after a wrong argument. The pieces join
// into one string, so a line ends only where a \n stands: the piece ending in "header " runs on
// into the next.
constexpr const char* kUsage =
    "usage: brisvane [--help | --version]\n"
    "Brisvane shows the alerts that Snort writes into its PostgreSQL database \"snort\": the latest\n"
    "alerts by protocol, the alert counts of the last five hours and the sources with the most\n"
    "alerts. Type the server's host name into Server, press Connect, then Refresh. It only reads.\n"
    "\n"
    "Windows: the main window; File > About; Edit > Preferences (the server to start with, the\n"
    "look-up address); Edit > Find Alerts (Ctrl+F) searches the whole database; View > Summary\n"
    "(Ctrl+U) counts what happens over a time range with a timeline to drag across; View > Live\n"
    "(Ctrl+L) shows new alerts every two seconds. A double click or Enter on an alert opens its\n"
    "details (its Alert menu: Save Packets, Look Up the source or destination, Resolve Names), on a\n"
    "Top Detections row that source's window; every count row opens what it names (a Source,\n"
    "Destination or Signature window, or Find). A Source or Destination window's Address menu looks\n"
    "its address up and resolves its name.\n"
    "\n"
    "Context menu: a right click on any row (or Shift+F10, or the Menu key, for the focused row)\n"
    "lists what the row opens: Alert Details, Source, Destination, Signature, a port's or sensor's\n"
    "search, Find Alerts Like This (Find filled with the row, not yet searched), Look Up an address,\n"
    "Resolve Names (in the details and address windows), Copy Row and Copy (the cell clicked).\n"
    "\n"
    "Keys: F5, Ctrl+R or Ctrl+Enter Refresh; Enter in Server connects; Ctrl+Q quits; Ctrl+F finds;\n"
    "Ctrl+S saves the focused list's rows (CSV or tab-separated), Ctrl+Shift+S the alerts' packets\n"
    "(pcap); F10 or Alt and a menu's first letter opens the menus (arrows walk them, Enter picks,\n"
    "Escape closes); Escape or Ctrl+W closes any window but the main one; Tab and Shift+Tab move the\n"
    "focus; in a list Shift+click, Shift+arrows, Ctrl+click and Ctrl+A select rows, Ctrl+C copies\n"
    "them; in the details Ctrl+L and Ctrl+Shift+L look the source and destination up, Ctrl+Shift+R\n"
    "resolves their names (in an address window Ctrl+L and Ctrl+Shift+R its own); a double click on a column's header "
    "edge fits the column; a cut text\n"
    "shows whole when the pointer rests on it.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the name and version and exit\n"
    "\n"
    "Environment:\n"
    "  BRISVANE_DISPLAY   the display: sdl (the default: windows on X11 or Wayland) or headless\n"
    "  BRISVANE_SCALE     the windows' scale, 1 to 4 (default: the desktop's)\n"
    "  BRISVANE_OPENER    the program that opens links (default: xdg-open)\n"
    "  BRISVANE_LOOKUP    the address Look Up opens, {address} standing for the address\n"
    "                     (default https://rdap.org/ip/{address}; also lookup= in the settings)\n"
    "  XDG_CONFIG_HOME    settings are kept in $XDG_CONFIG_HOME/brisvane/settings.conf\n"
    "                     (default ~/.config/brisvane/settings.conf)\n"
    "  PGPORT, PGUSER, PGPASSWORD, PGPASSFILE, PGSSLMODE, PGOPTIONS and libpq's other PG* variables\n"
    "                     everything of the connection but the server (the Server field) and the\n"
    "                     database (\"snort\"), as for psql; passwords also from ~/.pgpass\n"
    "  PGCONNECT_TIMEOUT  seconds Connect waits for the server (without it a host that does not\n"
    "                     answer can hold the window for minutes)\n"
    "  BRISVANE_ALLOW_CORE_DUMPS  1 lets the process leave a core dump (which may hold the\n"
    "                     password); by default it makes itself non-dumpable\n"
    "See brisvane(1).\n";

} // namespace

int main(int argc, char** argv)
{
    RefuseCoreDumpsUnlessAllowed();
    // The options are answered before the application exists, so without a display. The program
    // takes no other argument.
    bool options = true;
    // At most one "--" is skipped; whatever else comes first ends the program. "brisvane --"
    // therefore opens the window, while "brisvane -- --help" reports an unexpected argument and
    // ends with 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // The test is whether a status is present, not its value, so the 0 of a successful --help
        // returns here too.
        if (std::optional<int> status = options ? cli::AnswerStandardOption(arg, kName, kUsage) : std::nullopt)
            return *status;
        // A lone "-" counts as an argument, not an option, hence the size check; so does
        // everything after "--".
        const bool option = options && arg.size() > 1 && arg[0] == '-';
        return cli::UsageError(kName, (option ? "unknown option " : "unexpected argument ") + arg, kUsage);
    }

    // Before any thread starts, so that every thread inherits the blocked signals.
    QuitSignals quitSignals;
    TBrisvane application;
    // The answer is ignored: without a readable icon the program still runs.
    SetWindowIconFromResources(application);
    // A quit signal that arrived since the blocking has stayed pending, and the new thread's
    // sigwait picks it up.
    quitSignals.Start();
    application.Run();
    // Locals are destroyed in reverse order, the application before quitSignals, so leaving this
    // to the destructor would be too late. The destructor's own Stop then finds no thread to join
    // and returns.
    quitSignals.Stop(); // while be_app is still there to post to
    return 0;
}
