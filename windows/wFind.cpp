/*
 * Lays out a search form, turns what was typed into one SQL statement, has the main window run it
 * and lists the rows that come back. cbFindInvoked reads and checks the fields, _AskMainWindow
 * posts the statement, and _Answered, reached through MessageReceived, fills the list and the
 * status line. fPending ties an answer to the newest request, and fLimit and fAsked describe that
 * same request. _formInit has to run before FormCreate, which gives the focus to a field made
 * there. Invoking a row opens a separate details window.
 */
#include "wFind.h"

#include "AnalystRequest.h"
#include "FindItem.h"
#include "FindQuery.h"
#include "FindStatus.h"
#include "Layout.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TStringView.h"
#include "TTextControl.h"
#include "wAlertDetails.h"

#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <Message.h>

#include <cstring>
#include <vector>

namespace {

constexpr rgb_color kPanel = {216, 216, 216, 0};
constexpr rgb_color kControlGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 kListFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;
constexpr uint32 kInitialMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;

// The list's invocation (Enter or a double click on a row).
constexpr uint32 kOpenDetails = 'fdOp';
// The tag of the window's requests to the main window.
constexpr int32 kFindRequestKind = 'find';

// The status line for a failed statement: the main window's text is the status
// name and the server's whole message, or its own "Not connected.".
std::string FailureLine(const std::string& failure)
{
    // The comparison needs the exact text; with any other wording the failure goes on to the split
    // below.
    if (failure == "Not connected.")
        return alerts::kFindNotConnectedLine;
    // Only the first ": " splits the text, so colons in the server's message survive:
    // "PGRES_FATAL_ERROR: ERROR: no table" is cut at 17 into "PGRES_FATAL_ERROR" and "ERROR: no
    // table". Without a separator the whole text counts as the status name.
    const size_t colon = failure.find(": ");
    if (colon == std::string::npos)
        return alerts::findFailureLine(failure, "");
    return alerts::findFailureLine(std::string_view(failure).substr(0, colon),
                                   std::string_view(failure).substr(colon + 2));
}

} // namespace

// FormCreate is virtual but is called while the object is still being constructed, so TwFind's own
// version runs, even for a derived class. The destructor's call of FormDestroy behaves the same
// way.
TwFind::TwFind(BLooper* mainWindow)
    : TForm(BRect(120, 110, 919, 669), "Find Alerts", B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
            B_CURRENT_WORKSPACE, false),
      fMainWindow(mainWindow)
{
    View = new TwFindView(this, "wFindView");
    View->SetViewColor(kPanel);
    View->SetHighColor(kBlack);
    View->SetFont(be_plain_font, B_FONT_ALL);
    View->SetFontSize(10);
    _formInit();
    FormCreate();
}

TwFind::~TwFind()
{
    FormDestroy();
    // The list does not delete its rows, and the window is about to delete the list.
    if (clvFind != nullptr)
        EmptyAndRelease(clvFind);
}

void TwFind::_formInit()
{
    const BFont font10 = PlainFont(10);

    // The fields, in their Tab order (which is the order they are added in).
    struct Field {
        // A reference to the window's own pointer: storing the new control through it sets the
        // member that the table row names.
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
    // Makes one control from a table row and stores it in the row's member. The resizing mode set
    // near the end replaces the one given to the constructor. The divider is the label's share of
    // the width: the signature field is 510 wide, so 65 for the label leaves 445 for the text.
    auto addField = [&](const Field& f) {
        auto* control = new TTextControl<TwFind>(f.frame, f.name, f.label, f.text, nullptr, kInitialMode, kControlFlags,
                                                 this);
        f.member = control;
        View->AddChild(control);
        SetViewVisible(control, true);
        control->SetFlags(kControlFlags);
        control->SetViewColor(kPanel);
        control->SetHighColor(kBlack);
        control->SetFont(&font10, B_FONT_ALL);
        control->SetEnabled(true);
        control->SetLabel(f.label);
        control->SetResizingMode(B_FOLLOW_NONE);
        control->SetText(f.text);
        control->SetDivider(f.divider);
        AlignTextControl(control, B_ALIGN_LEFT, B_ALIGN_LEFT);
    };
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
    // Added after the first seven fields and before the limit, so Tab reaches the boxes between
    // them.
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
        // With all four boxes on at the start, fields() reports each protocol as wanted until the
        // user clears one.
        box->SetValue(B_CONTROL_ON);
    }

    // The string made by to_string lives only until this statement ends, so addField must not keep
    // the pointer; it hands the text to the control and is done with it.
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
    cbFind->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP);
    cbFind->SetDefault(true);
    // A pointer to a member function; the window given to the constructor as the last argument is
    // the object to call it on.
    cbFind->OnInvoked = &TwFind::cbFindInvoked;
}

void TwFind::FormCreate()
{
    // The alert list's eight columns, then the sensor's host name.
    CLVContainerView* container = nullptr;
    // The constructor also makes the scrolling container around the list and returns it through
    // the second argument. The container, not the list, is what gets added to the view.
    clvFind = new ColumnListView(BRect(10, 122, 773, 514), &container, nullptr, B_FOLLOW_ALL, kListFlags,
                                 B_SINGLE_SELECTION_LIST, true, true, true, true, B_FANCY_BORDER, be_plain_font);
    struct Column {
        const char* label;
        float width;
    };
    const Column columns[] = {{"SID", 25},    {"Description", 170}, {"Type", 40},
                              {"Source", 90}, {"Port", 40},         {"Destination", 90},
                              {"Port", 40},   {"Date/Time", 140},   {"Sensor", 90}};
    for (const Column& c : columns)
        clvFind->AddColumn(new CLVColumn(c.label, c.width, 0x801, 20));
    clvFind->SetSortFunction(CLVEasyItem::CompareItems);
    // The list owns this message from here on. Invoking a row sends a copy to the window, where
    // MessageReceived turns it into _OpenSelected.
    clvFind->SetInvocationMessage(new BMessage(kOpenDetails));
    clvFind->SetTarget(this);
    View->AddChild(container);

    svFindStatus = new TStringView<TwFind>(BRect(10, 532, 789, 550), "svFindStatus", "",
                                           B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW, this);
    View->AddChild(svFindStatus);
    SetViewVisible(svFindStatus, true);
    svFindStatus->SetViewColor(kPanel);
    svFindStatus->SetHighColor(kBlack);
    const BFont font10 = PlainFont(10);
    svFindStatus->SetFont(&font10, B_FONT_ALL);
    svFindStatus->SetAlignment(B_ALIGN_LEFT);

    tcFindSignature->MakeFocus(true);
}

void TwFind::FormDestroy() {}

// Only collects the controls' contents; checking and conversion are left to readFindFields. It
// reads live views, so the window must be locked, as it is while it handles a message.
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
    // There is no default case, so a compiler can point out a FindField added without a control.
    // The return after the switch covers a value outside the enumeration.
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

void TwFind::_OpenSelected()
{
    // With nothing selected, CurrentSelection is negative, ItemAt gives null and the cast stays
    // null, so no window opens. The new window belongs to no one here: it deletes itself when it
    // quits.
    auto* item = dynamic_cast<FindItem*>(clvFind->ItemAt(clvFind->CurrentSelection()));
    if (item == nullptr)
        return;
    (new TwAlertDetails(fMainWindow, item->sid, item->cid))->Show();
}

std::string TwFind::statusText() const { return svFindStatus->Text(); }

void TwFind::_ShowStatus(const std::string& text) { svFindStatus->SetText(text.c_str()); }

void TwFind::_EmptyResults() { EmptyAndRelease(clvFind); }

void TwFind::cbFindInvoked()
{
    // The result holds either an error or the criteria. On an error the method returns before
    // fLimit changes, so a search still under way keeps the limit it was asked with.
    auto read = alerts::readFindFields(fields());
    if (const auto* error = std::get_if<alerts::FindError>(&read)) {
        _ShowStatus(error->text);
        fieldView(error->field)->MakeFocus(true);
        return;
    }
    const auto& criteria = std::get<alerts::FindCriteria>(read);
    fLimit = criteria.limit;
    _AskMainWindow(alerts::findStatement(criteria));
}

void TwFind::_AskMainWindow(const alerts::FindStatement& statement)
{
    AnalystRequest request(kFindRequestKind);
    request.AddQuery(statement.sql.c_str(), statement.params);
    // Taken before the post, so the time shown later covers the wait in the main window's queue as
    // well as the query itself.
    fAsked = system_time();
    // Overwriting the id makes an earlier search stale: _Answered will no longer accept its reply.
    fPending = request.Post(fMainWindow, this);
    if (fPending == 0)
        _ShowStatus(alerts::kFindNotConnectedLine); // the main window is gone
}

void TwFind::_Answered(BMessage* message)
{
    AnalystReply reply;
    // Drops a message that is not a readable reply, or that answers an older request or one of
    // another kind; the list and the status line then stay as they are.
    if (!AnalystReply::Read(*message, &reply) || reply.id != fPending || reply.kind != kFindRequestKind)
        return;
    fPending = 0;
    // system_time counts microseconds, so 12500 becomes 12.5 milliseconds.
    const double ms = double(system_time() - fAsked) / 1000.0;
    if (reply.results.empty()) {
        _ShowStatus(alerts::findFailureLine("PGRES_FATAL_ERROR", ""));
        return;
    }
    const AnalystResult& result = reply.results.front();
    if (result.failure) {
        _ShowStatus(FailureLine(*result.failure));
        return;
    }
    // The old rows go only now, once the query is known to have succeeded; after a failure the
    // earlier results stay in the list.
    _EmptyResults();
    // The number of rows to list follows from the rows received and the limit. findResultLine gets
    // the same two numbers, so the status line and the list describe the same search.
    const int64 shown = alerts::findShownRows(int64(result.rows.size()), fLimit);
    for (int64 i = 0; i < shown; ++i) {
        const alerts::FieldRow& fieldRow = result.rows[size_t(i)];
        // The pointers refer to strings inside the reply, so they are good only while it lives. A
        // null field or one past the row's end becomes an empty string: in a row of five fields,
        // index 5 fails the size test and gives "".
        const char* values[alerts::kFindResultColumns];
        for (int c = 0; c < alerts::kFindResultColumns; ++c)
            values[c] = size_t(c) < fieldRow.size() && fieldRow[size_t(c)] ? fieldRow[size_t(c)]->c_str() : "";
        clvFind->AddItem(new FindItem(alerts::findRow(values)));
    }
    _ShowStatus(alerts::findResultLine(int64(result.rows.size()), fLimit, ms));
    // With rows to show, the focus moves to the list, where Enter opens the selected alert. With
    // none it stays where it was, ready for another try.
    if (shown > 0) {
        clvFind->Select(0);
        clvFind->ScrollToSelection();
        clvFind->MakeFocus(true);
    }
}

// Catches Enter before the focused view sees it. The Find button and the list are left out because
// Enter has its own meaning there: pressing the button and opening a row. Command, Control or
// Option lets the key through to its usual handling, while Shift makes no difference.
void TwFind::DispatchMessage(BMessage* message, BHandler* target)
{
    if (message->what == B_KEY_DOWN) {
        const char* bytes = nullptr;
        const uint32 mods = uint32(message->GetInt32("modifiers", 0));
        BView* focus = CurrentFocus();
        if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr && std::strcmp(bytes, "\n") == 0 &&
            (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0 && focus != nullptr &&
            focus != static_cast<BView*>(cbFind) && focus != clvFind) {
            // A field's text view or a protocol box: the search runs as from the button.
            cbFind->Invoke();
            return;
        }
    }
    TForm::DispatchMessage(message, target);
}

void TwFind::MessageReceived(BMessage* message)
{
    if (message->what == kOpenDetails) {
        _OpenSelected();
        return;
    }
    if (message->what == kAnalystReply) {
        _Answered(message);
        return;
    }
    BWindow::MessageReceived(message);
}
