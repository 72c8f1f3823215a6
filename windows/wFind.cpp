/*
 * Builds the search form, turns its fields into a request and lists the rows that come back. The
 * constructor runs _formInit before FormCreate, because FormCreate gives the focus to a field that
 * _formInit makes. cbFindInvoked has the fields read, then either reports an error at its field or
 * posts a FindRequest, which ends in Answered or ShowFailure. fLimit and fAsked are set before the
 * request is posted, and Answered uses them for the result line.
 */
#include "wFind.h"

#include "FindQuery.h"
#include "FindRequest.h"
#include "FindStatus.h"
#include "Layout.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TStringView.h"
#include "TTextControl.h"

#include <ColumnListView.h>
#include <Message.h>
#include <StringView.h>

#include <cstring>
#include <vector>

namespace {

constexpr rgb_color kPanel = {216, 216, 216, 0};
constexpr rgb_color kControlGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 kInitialMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;

} // namespace

TwFind::TwFind(const BMessenger& mainWindow)
    : TAnalystWindow(mainWindow, BRect(120, 110, 919, 669), "Find Alerts", B_DOCUMENT_WINDOW_LOOK)
{
    View->SetViewColor(kPanel);
    View->SetFontSize(10);
    _formInit();
    // During construction a virtual call reaches TwFind's own version, even in a class derived
    // from it. The same holds for FormDestroy in the destructor.
    FormCreate();
}

TwFind::~TwFind() { FormDestroy(); }

void TwFind::_formInit()
{
    const BFont font10 = PlainFont(10);

    // The fields, in their Tab order (which is the order they are added in).
    struct Field {
        // A reference to the window's member pointer, so that the loop over the table can store
        // each new control in its member.
        TTextControl<TwFind>*& member;
        BRect frame;
        const char* name;
        const char* label;
        const char* text;
        float divider;
    };
    const Field fieldsBeforeBoxes[] = {
        {tcFindSignature, BRect(10, 10, 520, 30), "tcFindSignature", "Signature", "", 65},
        {tcFindSource, BRect(10, 36, 250, 56), "tcFindSource", "Source", "", 65},
        {tcFindDestination, BRect(260, 36, 520, 56), "tcFindDestination", "Destination", "", 65},
        {tcFindPort, BRect(530, 36, 650, 56), "tcFindPort", "Port", "", 40},
        {tcFindSensor, BRect(10, 62, 250, 82), "tcFindSensor", "Sensor", "", 65},
        {tcFindFrom, BRect(260, 62, 520, 82), "tcFindFrom", "From", "", 65},
        {tcFindTo, BRect(530, 62, 780, 82), "tcFindTo", "To", "", 40},
    };
    // A const Field still allows this assignment: being const does not extend to what a reference
    // member refers to.
    auto addField = [&](const Field& f) { f.member = AddField(this, f.frame, f.name, f.label, f.text, f.divider); };
    for (const Field& f : fieldsBeforeBoxes)
        addField(f);

    svFindProtocols = new TStringView<TwFind>(BRect(10, 90, 70, 106), "svFindProtocols", "Protocols", kInitialMode,
                                              B_WILL_DRAW, this);
    View->AddChild(svFindProtocols);
    SetViewVisible(svFindProtocols, true);
    svFindProtocols->SetViewColor(kPanel);
    svFindProtocols->SetHighColor(kBlack);
    svFindProtocols->SetFont(&font10, B_FONT_ALL);

    struct Check {
        TCheckBox<TwFind>*& member;
        BRect frame;
        const char* name;
        const char* label;
    };
    const Check checks[] = {
        {cboxFindTCP, BRect(75, 89, 125, 107), "cboxFindTCP", "TCP"},
        {cboxFindUDP, BRect(135, 89, 185, 107), "cboxFindUDP", "UDP"},
        {cboxFindICMP, BRect(195, 89, 250, 107), "cboxFindICMP", "ICMP"},
        {cboxFindOther, BRect(260, 89, 320, 107), "cboxFindOther", "Other"},
    };
    for (const Check& c : checks) {
        auto* box = new TCheckBox<TwFind>(c.frame, c.name, c.label, nullptr, kInitialMode, kControlFlags, this);
        c.member = box;
        View->AddChild(box);
        SetViewVisible(box, true);
        box->SetFlags(kControlFlags);
        box->SetViewColor(kPanel);
        box->SetHighColor(kBlack);
        box->SetFont(&font10, B_FONT_ALL);
        box->SetEnabled(true);
        box->SetLabel(c.label);
        box->SetResizingMode(B_FOLLOW_NONE);
        // All four start checked, so an untouched form reports all four protocols in fields().
        box->SetValue(B_CONTROL_ON);
    }

    // Added after the boxes and not with the other fields, so that Tab goes through the protocols
    // before it reaches the limit.
    addField({tcFindLimit, BRect(530, 88, 650, 108), "tcFindLimit", "Limit",
              std::to_string(alerts::kDefaultFindLimit).c_str(), 40});

    cbFind = new TButton<TwFind>(BRect(700, 86, 780, 110), "cbFind", "Find", nullptr, kInitialMode, kControlFlags,
                                 this);
    View->AddChild(cbFind);
    SetViewVisible(cbFind, true);
    cbFind->SetFlags(kControlFlags);
    cbFind->SetViewColor(kControlGrey);
    cbFind->SetHighColor(kBlack);
    cbFind->SetFont(&font10, B_FONT_ALL);
    cbFind->SetEnabled(true);
    cbFind->SetLabel("Find");
    // Replaces the left-hand mode given at construction: the button keeps its distance from the
    // right edge when the window is widened.
    cbFind->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP);
    cbFind->SetDefault(true);
    // Both a click and the Enter key caught in DispatchMessage run the search through this
    // handler.
    cbFind->OnInvoked = &TwFind::cbFindInvoked;
}

void TwFind::FormCreate()
{
    // The alert list's eight columns, then the sensor's host name.
    clvFind = AddAlertList(BRect(10, 122, 773, 514), B_FOLLOW_ALL, 20, {{"Sensor", 90}});
    svFindStatus = AddStatusLine(BRect(10, 532, 789, 550), "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    svFindStatus->SetViewColor(kPanel);
    svFindStatus->SetHighColor(kBlack);
    const BFont font10 = PlainFont(10);
    svFindStatus->SetFont(&font10, B_FONT_ALL);
    svFindStatus->SetAlignment(B_ALIGN_LEFT);

    // Typing can start at once in the signature field. Answered moves the focus to the list when
    // there are rows to show.
    tcFindSignature->MakeFocus(true);
}

void TwFind::FormDestroy() {}

alerts::FindFields TwFind::fields() const
{
    alerts::FindFields f;
    f.signature = tcFindSignature->Text();
    f.source = tcFindSource->Text();
    f.destination = tcFindDestination->Text();
    f.port = tcFindPort->Text();
    f.sensor = tcFindSensor->Text();
    f.from = tcFindFrom->Text();
    f.to = tcFindTo->Text();
    f.limit = tcFindLimit->Text();
    f.protocols.tcp = cboxFindTCP->Value() == B_CONTROL_ON;
    f.protocols.udp = cboxFindUDP->Value() == B_CONTROL_ON;
    f.protocols.icmp = cboxFindICMP->Value() == B_CONTROL_ON;
    f.protocols.other = cboxFindOther->Value() == B_CONTROL_ON;
    return f;
}

BView* TwFind::fieldView(alerts::FindField field) const
{
    // There is no default case, so a compiler can warn when a FindField is added without a
    // control. The return after the switch serves a value outside the enumeration.
    switch (field) {
    case alerts::FindField::Signature: return tcFindSignature;
    case alerts::FindField::Source: return tcFindSource;
    case alerts::FindField::Destination: return tcFindDestination;
    case alerts::FindField::Port: return tcFindPort;
    case alerts::FindField::Sensor: return tcFindSensor;
    case alerts::FindField::From: return tcFindFrom;
    case alerts::FindField::To: return tcFindTo;
    case alerts::FindField::Protocols: return cboxFindTCP;
    case alerts::FindField::Limit: return tcFindLimit;
    }
    return tcFindSignature;
}

std::string TwFind::statusText() const { return StatusText(); }

void TwFind::cbFindInvoked()
{
    // The result holds either an error or the criteria. The error branch returns, so the std::get
    // further down finds the criteria and does not throw.
    auto read = alerts::readFindFields(fields());
    if (const auto* error = std::get_if<alerts::FindError>(&read)) {
        // A search still under way would overwrite the error when it ends.
        CancelRequest();
        ShowStatus(error->text);
        fieldView(error->field)->MakeFocus(true);
        return;
    }
    const auto& criteria = std::get<alerts::FindCriteria>(read);
    // Kept from the criteria sent, so that the answer is measured against the limit it was asked
    // with, even if the field has been edited since.
    fLimit = criteria.limit;
    // The old rows go before the request does, so they do not stand under "Searching" as if they
    // were its result.
    EmptyLists();
    // Taken before the request is posted, so the time shown includes any wait before the search
    // runs.
    fAsked = system_time();
    if (!Ask(std::make_shared<FindRequest>(criteria, ReplyTo()), "Searching\u2026"))
        ShowStatus(alerts::kFindNotConnectedLine); // the main window is gone
}

void TwFind::ShowFailure(const alerts::QueryFailure& failure)
{
    // These two kinds have wording of their own for a search. Cancelled and OutOfMemory leave the
    // switch and get the base window's treatment.
    switch (failure.kind) {
    case alerts::FailureKind::NotConnected: ShowStatus(alerts::kFindNotConnectedLine); return;
    case alerts::FailureKind::Server: ShowStatus(alerts::findFailureLine(failure.status, failure.message)); return;
    case alerts::FailureKind::Cancelled:
    case alerts::FailureKind::OutOfMemory: break;
    }
    TAnalystWindow::ShowFailure(failure);
}

void TwFind::Answered(AnalystAnswer& answer)
{
    // system_time counts microseconds, so 250000 becomes 250.0 ms. It is read before the rows are
    // added, which keeps the filling of the list out of the figure.
    const double ms = double(system_time() - fAsked) / 1000.0;
    // Emptied here as well, because an answer can be handed in without cbFindInvoked having run.
    EmptyLists();
    // No result set at all is reported as a failure. A set with zero rows is a valid answer and
    // goes on to the result line.
    if (answer.rows.empty()) {
        ShowStatus(alerts::findFailureLine("PGRES_FATAL_ERROR", ""));
        return;
    }
    const alerts::Rows& rows = answer.rows.front();
    // The number listed can be lower than the number received. The list gets the first shown rows,
    // while the result line is given the full count and the limit.
    const int64 shown = alerts::findShownRows(rows.count(), fLimit);
    AddAlertRows(clvFind, rows, 1, size_t(shown));
    ShowStatus(alerts::findResultLine(rows.count(), fLimit, ms));
    // Selecting row 0 needs a row to exist. Once the list has the focus, Enter belongs to it and
    // no longer starts a search, as DispatchMessage leaves that view out.
    if (shown > 0) {
        clvFind->Select(0);
        clvFind->ScrollToSelection();
        clvFind->MakeFocus(true);
    }
}

void TwFind::DispatchMessage(BMessage* message, BHandler* target)
{
    // While a menu is open it takes the keys.
    if (message->what == B_KEY_DOWN && _KeyGrab() == nullptr) {
        const char* bytes = nullptr;
        const uint32 mods = uint32(message->GetInt32("modifiers", 0));
        BView* focus = CurrentFocus();
        // Enter arrives as the single byte "\n". With Command, Control or Option held it is passed
        // on, but Shift is not tested, so Shift+Enter also searches. The focus may be a text view
        // inside a field's control, so the test names the two views to leave out and not the
        // fields to accept.
        if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr && std::strcmp(bytes, "\n") == 0 &&
            (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0 && focus != nullptr &&
            focus != static_cast<BView*>(cbFind) && focus != clvFind) {
            // A field's text view or a protocol box: the search runs as from the button.
            cbFind->Invoke();
            // The key ends here, so the field or box that has the focus does not act on it as
            // well.
            return;
        }
    }
    TForm::DispatchMessage(message, target);
}
