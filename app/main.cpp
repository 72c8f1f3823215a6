#include "Brisvane.h"
#include "CommandLine.h"
#include "ProcessGuard.h"
#include "WindowIcon.h"

#include <string>

namespace {

constexpr const char* kName = "brisvane";
constexpr const char* kUsage =
    "usage: brisvane [--help | --version]\n"
    "Brisvane shows the alerts that Snort writes into its PostgreSQL database \"snort\": the latest\n"
    "alerts by protocol, the alert counts of the last five hours and the sources with the most\n"
    "alerts. Type the server's host name into Server, press Connect, then Refresh. It only reads.\n"
    "\n"
    "Windows: the main window; File > About; Edit > Preferences;\n"
    "Edit > Find Alerts (Ctrl+F) searches the whole database; a double click or Enter on an alert\n"
    "opens its details, on a Top Detections row that source's history.\n"
    "\n"
    "Keys: F5, Ctrl+R or Ctrl+Enter Refresh; Enter in Server connects; Ctrl+Q quits; Ctrl+F finds;\n"
    "F10 opens the menus (arrows walk them, Enter picks, Escape closes); Escape or Ctrl+W closes any\n"
    "window but the main one; Tab and Shift+Tab move the focus; a double click on a column's header\n"
    "edge fits the column; a cut text shows whole when the pointer rests on it.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the name and version and exit\n"
    "\n"
    "Environment:\n"
    "  BRISVANE_DISPLAY   the display: sdl (the default: windows on X11 or Wayland) or headless\n"
    "  BRISVANE_SCALE     the windows' scale, 1 to 4 (default: the desktop's)\n"
    "  BRISVANE_OPENER    the program that opens links (default: xdg-open)\n"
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (std::optional<int> status = options ? cli::AnswerStandardOption(arg, kName, kUsage) : std::nullopt)
            return *status;
        const bool option = options && arg.size() > 1 && arg[0] == '-';
        return cli::UsageError(kName, (option ? "unknown option " : "unexpected argument ") + arg, kUsage);
    }

    // Before any thread starts, so that every thread inherits the blocked signals.
    QuitSignals quitSignals;
    TBrisvane application;
    SetWindowIconFromResources(application);
    quitSignals.Start();
    application.Run();
    quitSignals.Stop(); // while be_app is still there to post to
    return 0;
}
