// brisvane-screenshot: runs Brisvane on the headless display against a Snort database and plays a
// short session as a user would, with real clicks and keys: Connect, Refresh, the other protocol
// boxes, a smaller number in "Last", the About window, an alert's details, a source's window and
// the windows it leads to. After each step it writes the windows as PNG files into the output folder:
//   main-1-start.png  main-2-connected.png  main-3-refresh.png  main-4-protocols.png
//   main-5-last.png   about.png   alert-details.png   source.png   destination.png
//   signature.png   find.png   summary.png   summary-span.png
// (alert-details and source: a double click on the first alert row, Enter on the first Top
// Detections row; destination: a double click on the source's busiest destination; signature:
// Enter on that destination's busiest signature; find: a Find window opened with Ctrl+F and a
// search done; summary: a Summary window opened with Ctrl+U, then with a span dragged across its
// timeline).
//   brisvane-screenshot [--server NAME] [--last N] <folder>   (see --help)
// The server's port and user come from libpq's environment (PGPORT, PGUSER, ...), as for the
// program itself. Exits with 1 when a step does not do what it should (no connection, an empty
// alert list), so that an empty window is never taken for a screenshot of data.
#include "Brisvane.h"
#include "CommandLine.h"
#include "Form1.h"
#include "MainItems.h"
#include "PivotRow.h"
#include "TimelineView.h"
#include "wAddress.h"
#include "wAlertDetails.h"
#include "wFind.h"
#include "wSignature.h"
#include "wSummary.h"

#include <Button.h>
#include <CLVEasyItem.h>
#include <CheckBox.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <ListView.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "TButton.h"
#include "TCheckBox.h"
#include "TStringView.h"
#include "TTextControl.h"

using namespace kit::headless;

namespace {

// Database work runs on the window's thread; a query on a large database may take a while.
constexpr bigtime_t kStepTimeout = 120000000;

struct Options {
    std::string server = "localhost";
    std::string last = "25";
    std::string folder;
};

constexpr const char* kName = "brisvane-screenshot";
constexpr const char* kUsage =
    "usage: brisvane-screenshot [--server NAME] [--last N] <folder>\n"
    "Runs Brisvane on the headless display against the Snort database \"snort\", plays Connect,\n"
    "Refresh, the protocol boxes, N in \"Last\" and the About window with real clicks and keys, and\n"
    "writes the windows after each step as PNG files into <folder> (main-1-start.png to\n"
    "main-5-last.png, about.png, alert-details.png, source.png, find.png). The server's port and user come from "
    "PGPORT, PGUSER, ...\n"
    "  --server NAME   typed into Server before Connect (default localhost)\n"
    "  --last N        typed into \"Last\" for main-5-last.png (default 25)\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the name and version and exit\n";

// Parses argv; on a wrong use writes the fault into *error and returns false. "--help", "-h" and
// "--version" return false with an empty error, the option in *standard.
bool ParseArgs(int argc, char** argv, Options* o, std::string* error, std::string* standard)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--server" || a == "--last") && i + 1 < argc) {
            (a == "--server" ? o->server : o->last) = argv[++i];
        } else if (cli::IsStandardOption(a)) {
            *standard = a;
            return false;
        } else if (!a.empty() && a[0] != '-' && o->folder.empty()) {
            o->folder = a;
        } else {
            *error = a == "--server" || a == "--last" ? a + " needs a value"
                     : !a.empty() && a[0] == '-'      ? "unknown option " + a
                                                      : "unexpected argument " + a;
            return false;
        }
    }
    if (o->last.empty() || o->last.find_first_not_of("0123456789") != std::string::npos)
        *error = "--last " + o->last + ": not a whole number";
    else if (o->server.empty())
        *error = "--server: the name is empty";
    else if (o->folder.empty())
        *error = "no folder given";
    return error->empty();
}

// The middle of a view in its window's coordinates.
BPoint Middle(BWindow* window, BView* view)
{
    return RunLocked(window, [&] {
        BRect r = view->Bounds();
        BPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        for (BView* v = view; v != nullptr; v = v->Parent())
            p = v->ConvertToParent(p);
        return p;
    });
}

class Session {
public:
    Session(TForm1* form, std::string folder) : fForm(form), fFolder(std::move(folder)) {}

    bool Shot(BWindow* window, const char* name)
    {
        const std::string path = fFolder + "/" + name;
        if (!WaitIdle(window, kStepTimeout) || Snapshot(window, path.c_str()) != B_OK) {
            std::fprintf(stderr, "brisvane-screenshot: cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        return true;
    }

    void ClickOn(BView* view)
    {
        Click(fForm, Middle(fForm, view));
        WaitIdle(fForm, kStepTimeout);
    }

    void SetBox(BCheckBox* box, bool on)
    {
        if (RunLocked(fForm, [&] { return box->Value() == B_CONTROL_ON; }) != on)
            ClickOn(box);
    }

    // Replaces the text of a text control by typing, as a user would.
    void TypeInto(BTextControl* control, const std::string& text)
    {
        ClickOn(control->TextView());
        const int32 length = RunLocked(fForm, [&] { return int32(std::string(control->Text()).size()); });
        Key(fForm, B_END);
        for (int32 i = 0; i < length; ++i)
            Key(fForm, B_BACKSPACE);
        TypeText(fForm, text.c_str());
        WaitIdle(fForm, kStepTimeout);
    }

    // The middle of a list's row in its window's coordinates (the main window's by default).
    BPoint RowMiddle(ColumnListView* list, int32 index, BWindow* window = nullptr)
    {
        return RunLocked(window != nullptr ? window : fForm, [&] {
            BRect r = list->ItemFrame(index);
            BPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            for (BView* v = list; v != nullptr; v = v->Parent())
                p = v->ConvertToParent(p);
            return p;
        });
    }

    // Waits until a window of that title has opened and shown its data (no request still waiting).
    template <class W> W* WaitLoaded(const std::string& title)
    {
        for (int i = 0; i < 2000; ++i) {
            WaitAppIdle();
            WaitIdle(fForm, kStepTimeout);
            if (auto* w = dynamic_cast<W*>(FindWindow(title.c_str()))) {
                WaitIdle(w, kStepTimeout);
                if (RunLocked(w, [w] { return w->Loaded() && !w->Waiting(); }))
                    return w;
            }
        }
        return nullptr;
    }

    int32 AlertRows()
    {
        return RunLocked(fForm, [&] { return fForm->clvAlerts->CountItems(); });
    }
    int32 TopRows()
    {
        return RunLocked(fForm, [&] { return fForm->clvTop->CountItems(); });
    }

    TForm1* fForm;
    std::string fFolder;
};

// A Find window opened with Ctrl+F, a search typed and run with Enter, as find.png: the WEB-IIS
// alerts against the home network 192.168.1.0/24 (both in the demo data).
bool ShootFind(Session& s)
{
    TForm1* form = s.fForm;
    Key(form, "f", B_COMMAND_KEY | B_CONTROL_KEY);
    WaitIdle(form, kStepTimeout);
    TwFind* find = nullptr;
    for (int i = 0; i < 500 && find == nullptr; ++i) {
        WaitAppIdle();
        find = dynamic_cast<TwFind*>(FindWindow("Find Alerts"));
    }
    if (find == nullptr) {
        std::fprintf(stderr, "brisvane-screenshot: Ctrl+F opened no Find window\n");
        return false;
    }
    WaitIdle(find, kStepTimeout);
    TypeText(find, "WEB-IIS");
    Key(find, B_TAB);
    Key(find, B_TAB);
    TypeText(find, "192.168.1.0/24");
    Key(find, B_ENTER);
    // The answer comes from the main window's thread; the status says "Searching…" until it has.
    for (int i = 0; i < 2000 && !RunLocked(find, [&] { return find->Loaded(); }); ++i) {
        WaitIdle(form, kStepTimeout);
        WaitIdle(find, kStepTimeout);
    }
    const std::string status = RunLocked(find, [&] { return find->statusText(); });
    const int32 rows = RunLocked(find, [&] { return find->clvFind->CountItems(); });
    if (rows == 0) {
        std::fprintf(stderr, "brisvane-screenshot: the search found nothing: %s\n", status.c_str());
        return false;
    }
    std::printf("find: %s\n", status.c_str());
    return s.Shot(find, "find.png");
}

// A Summary window opened with Ctrl+U over the last 24 hours, as summary.png; then a drag across
// the middle third of its timeline, as summary-span.png.
bool ShootSummary(Session& s)
{
    TForm1* form = s.fForm;
    Key(form, "u", B_COMMAND_KEY | B_CONTROL_KEY);
    auto* summary = s.WaitLoaded<TwSummary>("Summary");
    if (summary == nullptr) {
        std::fprintf(stderr, "brisvane-screenshot: Ctrl+U opened no Summary window\n");
        return false;
    }
    // The timeline and the signatures come first; the other lists follow.
    for (int i = 0; i < 2000; ++i) {
        WaitIdle(form, kStepTimeout);
        WaitIdle(summary, kStepTimeout);
        if (RunLocked(summary, [&] { return !summary->Waiting(); }))
            break;
    }
    std::printf("summary: %s\n", RunLocked(summary, [&] { return summary->StatusText(); }).c_str());
    if (!s.Shot(summary, "summary.png"))
        return false;
    const BRect plot = RunLocked(summary,
                                 [&] { return summary->vTimeline->ConvertToWindow(summary->vTimeline->PlotFrame()); });
    const float y = (plot.top + plot.bottom) / 2;
    MouseDown(summary, BPoint(plot.left + plot.Width() / 3, y));
    MouseMove(summary, BPoint(plot.left + plot.Width() / 2, y));
    MouseMove(summary, BPoint(plot.left + plot.Width() * 2 / 3, y));
    MouseUp(summary, BPoint(plot.left + plot.Width() * 2 / 3, y));
    for (int i = 0; i < 2000; ++i) {
        WaitIdle(form, kStepTimeout);
        WaitIdle(summary, kStepTimeout);
        if (RunLocked(summary, [&] { return !summary->Waiting(); }))
            break;
    }
    std::printf("summary span: %s\n", RunLocked(summary, [&] { return summary->StatusText(); }).c_str());
    return s.Shot(summary, "summary-span.png");
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string error, standard;
    if (!ParseArgs(argc, argv, &o, &error, &standard)) {
        if (error.empty())
            return *cli::AnswerStandardOption(standard, kName, kUsage);
        return cli::UsageError(kName, error, kUsage);
    }
    mkdir(o.folder.c_str(), 0755);

    TestApp app([] { return new TBrisvane; });
    TForm1* form = nullptr;
    for (BWindow* w : Windows()) {
        if ((form = dynamic_cast<TForm1*>(w)) != nullptr)
            break;
    }
    if (form == nullptr) {
        std::fprintf(stderr, "brisvane-screenshot: the main window did not open\n");
        return 1;
    }
    Session s(form, o.folder);
    if (!s.Shot(form, "main-1-start.png"))
        return 1;

    if (o.server != "localhost")
        s.TypeInto(form->tcServerName, o.server);
    s.ClickOn(form->cbConnect);
    if (conn == nullptr || PQstatus(conn.handle()) != CONNECTION_OK) {
        std::fprintf(stderr, "brisvane-screenshot: Connect did not connect to %s: %s\n", o.server.c_str(),
                     conn != nullptr ? PQerrorMessage(conn.handle()) : "no connection");
        return 1;
    }
    if (!s.Shot(form, "main-2-connected.png"))
        return 1;

    s.ClickOn(form->cbRefresh);
    if (s.AlertRows() == 0 || s.TopRows() == 0) {
        std::fprintf(stderr, "brisvane-screenshot: Refresh showed no alerts (%d alert rows, %d sources)\n",
                     int(s.AlertRows()), int(s.TopRows()));
        return 1;
    }
    if (!s.Shot(form, "main-3-refresh.png"))
        return 1;

    s.SetBox(form->cboxUDP, true);
    s.SetBox(form->cboxICMP, true);
    s.SetBox(form->cboxPortScans, true);
    s.ClickOn(form->cbRefresh);
    if (!s.Shot(form, "main-4-protocols.png"))
        return 1;

    s.TypeInto(form->tcRows, o.last);
    s.ClickOn(form->cbRefresh);
    if (!s.Shot(form, "main-5-last.png"))
        return 1;
    std::printf("alert rows %d, sources %d\n", int(s.AlertRows()), int(s.TopRows()));

    // About, as the File menu's item calls it.
    RunLockedVoid(form, [form] { form->mAboutInvoked(); });
    BWindow* aboutWindow = nullptr;
    for (int i = 0; i < 500 && aboutWindow == nullptr; ++i) {
        WaitAppIdle();
        WaitIdle(form);
        aboutWindow = FindWindow("About Brisvane");
    }
    if (aboutWindow == nullptr || !s.Shot(aboutWindow, "about.png")) {
        std::fprintf(stderr, "brisvane-screenshot: the About window did not open\n");
        return 1;
    }

    // The first alert's details: a double click on its row.
    const std::string alertTitle = RunLocked(form, [form] {
        auto* row = static_cast<MainItems*>(form->clvAlerts->ItemAt(0));
        return "Alert " + std::to_string(row->key.sensor) + ":" + std::to_string(row->key.event);
    });
    DoubleClick(form, s.RowMiddle(form->clvAlerts, 0));
    auto* details = s.WaitLoaded<TwAlertDetails>(alertTitle);
    if (details == nullptr || !s.Shot(details, "alert-details.png")) {
        std::fprintf(stderr, "brisvane-screenshot: the window \"%s\" did not open\n", alertTitle.c_str());
        return 1;
    }

    // The busiest source: its row selected, then Enter.
    const std::string sourceTitle = RunLocked(form, [form] {
        return "Source " + std::string(static_cast<CLVEasyItem*>(form->clvTop->ItemAt(0))->ColumnText(0));
    });
    Click(form, s.RowMiddle(form->clvTop, 0));
    Key(form, B_ENTER);
    auto* source = s.WaitLoaded<TwAddress>(sourceTitle);
    if (source == nullptr || !s.Shot(source, "source.png")) {
        std::fprintf(stderr, "brisvane-screenshot: the window \"%s\" did not open\n", sourceTitle.c_str());
        return 1;
    }

    // Its busiest destination (a double click), and that destination's busiest signature (Enter).
    const std::string destinationTitle = RunLocked(source, [source] {
        auto* row = static_cast<PivotRow*>(source->Counterparts()->ItemAt(0));
        return row != nullptr ? alerts::addressTitle(alerts::Role::Destination, row->pivot.address) : std::string();
    });
    DoubleClick(source, s.RowMiddle(source->Counterparts(), 0, source));
    auto* destination = s.WaitLoaded<TwAddress>(destinationTitle);
    if (destination == nullptr || !s.Shot(destination, "destination.png")) {
        std::fprintf(stderr, "brisvane-screenshot: the window \"%s\" did not open\n", destinationTitle.c_str());
        return 1;
    }
    ColumnListView* signatures = destination->TallyList(alerts::Tally::Signatures);
    const std::string signatureTitle = RunLocked(destination, [signatures] {
        auto* row = static_cast<PivotRow*>(signatures->ItemAt(0));
        return row != nullptr ? alerts::signatureTitle(row->pivot.signature) : std::string();
    });
    Click(destination, s.RowMiddle(signatures, 0, destination));
    Key(destination, B_ENTER);
    auto* signature = s.WaitLoaded<TwSignature>(signatureTitle);
    if (signature == nullptr || !s.Shot(signature, "signature.png")) {
        std::fprintf(stderr, "brisvane-screenshot: the window \"%s\" did not open\n", signatureTitle.c_str());
        return 1;
    }

    if (!ShootFind(s) || !ShootSummary(s))
        return 1;
    return 0;
}
