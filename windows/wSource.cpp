/*
 * Shows what the database holds about one source address: its latest alerts, and below them its
 * destinations and signatures with their counts. FormShow posts three queries to the main window,
 * and MessageReceived takes the answer on this window's thread and passes it to ShowReply, which
 * refills the lists and the status line. Invoking an alert row opens a details window that asks
 * the main window for its own data. The lists do not own their rows, so both ShowReply and the
 * destructor release them explicitly.
 */
#include "wSource.h"

#include "AnalystRequest.h"
#include "Layout.h"
#include "MainItems.h"
#include "SourceHistory.h"
#include "wAlertDetails.h"

#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <StringView.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr rgb_color kPanelGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr int32 kSourceKind = 'aSrc';
constexpr uint32 kOpenAlert = 'sOpA';

struct ColumnSpec {
    const char* label;
    float width;
};

// Makes a single-selection list with sortable columns and adds it to the parent inside the
// container that the constructor hands back. The caller gets the list itself, for adding rows and,
// in the end, releasing them.
ColumnListView* MakeList(BView* parent, BRect frame, uint32 resizingMode, const std::vector<ColumnSpec>& columns)
{
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(frame, &container, nullptr, resizingMode,
                                    B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true,
                                    true, true, B_FANCY_BORDER, be_plain_font);
    for (const ColumnSpec& c : columns)
        list->AddColumn(new CLVColumn(c.label, c.width, 0x801, 20));
    list->SetSortFunction(CLVEasyItem::CompareItems);
    parent->AddChild(container);
    return list;
}

// A row of plain texts for the two lists of counts: the text at index 0 goes to the first column,
// and so on.
class TextRow : public CLVEasyItem {
public:
    explicit TextRow(const std::vector<std::string>& texts) : CLVEasyItem(0, false, false, 20.0f)
    {
        for (size_t column = 0; column < texts.size(); ++column)
            SetColumnContent(int32(column), texts[column].c_str(), true, false);
    }
};

// The parent owns the caption once it is added; the returned pointer is only for further changes.
BStringView* Caption(BView* parent, BRect frame, const char* text, uint32 resizingMode)
{
    auto* caption = new BStringView(frame, nullptr, text, resizingMode);
    BFont bold(be_bold_font);
    bold.SetSize(11);
    caption->SetFont(&bold);
    parent->AddChild(caption);
    return caption;
}

} // namespace

TwSource::TwSource(BLooper* mainWindow, const std::string& address)
    : TForm(BRect(100, 70, 900, 650), alerts::sourceTitle(address).c_str(), B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
            0, B_CURRENT_WORKSPACE, false),
      fMain(mainWindow),
      fAddress(address)
{
    View = new TwSourceView(this, "wSourceView");
    View->SetViewColor(kPanelGrey);
    View->SetHighColor(kBlack);
    View->SetFont(be_plain_font, B_FONT_ALL);

    // The window opens 800 wide and 580 high. Half is then 400, so the destinations list runs from
    // x 10 to 374 and the signatures list from 410 to 774, both from y 342 to 536.
    const float width = Bounds().Width();
    const float height = Bounds().Height();
    const uint32 leftRight = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
    Caption(View, BRect(8, 6, width - 8, 22), "Latest alerts", leftRight);
    clvAlerts = MakeList(View, BRect(10, 26, width - 26, 300), B_FOLLOW_ALL,
                         {{"SID", 30},
                          {"Description", 220},
                          {"Type", 40},
                          {"Source", 95},
                          {"Port", 40},
                          {"Destination", 95},
                          {"Port", 40},
                          {"Date/Time", 140}});
    clvAlerts->SetInvocationMessage(new BMessage(kOpenAlert));

    // When the window grows, the alerts list takes the extra height and the two lower lists move
    // down with the bottom edge. Of those two only the signatures list widens; the destinations
    // list keeps its width.
    const float half = width / 2;
    const uint32 bottomLeft = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
    const uint32 bottomRight = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM;
    Caption(View, BRect(8, 322, half - 8, 338), "Destinations", bottomLeft);
    clvDestinations = MakeList(View, BRect(10, 342, half - 26, height - 44), bottomLeft,
                               {{"Destination", 200}, {"Alerts", 80}});
    Caption(View, BRect(half + 8, 322, width - 8, 338), "Signatures", bottomRight);
    clvSignatures = MakeList(View, BRect(half + 10, 342, width - 26, height - 44), bottomRight,
                             {{"Signature", 270}, {"Alerts", 60}});

    svStatus = new BStringView(BRect(8, height - 20, width - 8, height - 4), "svStatus",
                               "Reading the source's alerts from the database.", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    View->AddChild(svStatus);
}

TwSource::~TwSource()
{
    // This has to happen here, while the lists still exist: the window deletes its views after
    // this body has run.
    for (ColumnListView* list : {clvAlerts, clvDestinations, clvSignatures})
        EmptyAndRelease(list);
}

void TwSource::FormShow()
{
    // Show runs on the thread that opened this window while this window's own thread may already
    // take the reply: the request and its number are set with the window locked.
    if (!Lock())
        return;
    _Request();
    Unlock();
}

void TwSource::_Request()
{
    // The id is kept after the answer, so the data is asked for once. After a bad address or a
    // failed post it is still 0, and a later showing tries again.
    if (fPending != 0)
        return;
    std::optional<std::string> param = alerts::sourceParam(fAddress);
    if (!param) {
        svStatus->SetText(("Not an address: " + fAddress).c_str());
        return;
    }
    AnalystRequest request(kSourceKind);
    // ShowReply reads the results by this order: alerts 0, destinations 1, signatures 2.
    request.AddQuery(alerts::kSourceAlertsSql, {*param});
    request.AddQuery(alerts::kSourceDestinationsSql, {*param});
    request.AddQuery(alerts::kSourceSignaturesSql, {*param});
    fPending = request.Post(fMain, this);
    if (fPending == 0)
        svStatus->SetText("The main window has closed: the source cannot be read.");
}

void TwSource::MessageReceived(BMessage* message)
{
    if (message == nullptr) {
        TForm::MessageReceived(message);
        return;
    }
    AnalystReply reply;
    if (AnalystReply::Read(*message, &reply)) {
        // The window was locked while the id was stored, so even a very quick answer finds
        // fPending already set. Replies that do not match are dropped here.
        if (reply.id == fPending && reply.kind == kSourceKind)
            ShowReply(reply);
        return;
    }
    if (message->what == kOpenAlert) {
        // The list puts the invoked row's position in "index". Without it, -1 names no row, the
        // cast gives null and nothing opens.
        auto* row = dynamic_cast<MainItems*>(clvAlerts->ItemAt(message->GetInt32("index", -1)));
        if (row != nullptr)
            (new TwAlertDetails(fMain, row->sensor, row->event))->Show();
        return;
    }
    TForm::MessageReceived(message);
}

void TwSource::ShowReply(const AnalystReply& reply)
{
    fLoaded = true;
    // Cleared before the failures are checked, so an error message never stands beside rows from
    // an earlier reply.
    for (ColumnListView* list : {clvAlerts, clvDestinations, clvSignatures})
        EmptyAndRelease(list);
    for (const AnalystResult& result : reply.results) {
        if (result.failure) {
            svStatus->SetText(("The source could not be read: " + *result.failure).c_str());
            return;
        }
    }
    // The indices 0 to 2 below need all three results.
    if (reply.results.size() < 3)
        return;
    for (const alerts::FieldRow& row : reply.results[0].rows) {
        alerts::SourceAlert alert = alerts::sourceAlert(row);
        // Makes sure that indices 0 to 7 exist: a row that gave only five texts gets three empty
        // ones.
        alert.texts.resize(8);
        auto* item = new MainItems(0, false, false, alert.texts[0].c_str(), alert.texts[1].c_str(),
                                   alert.texts[2].c_str(), alert.texts[3].c_str(), alert.texts[4].c_str(),
                                   alert.texts[5].c_str(), alert.texts[6].c_str(), alert.texts[7].c_str());
        // The numbers are kept in the row for opening its details later; text without leading
        // digits gives 0.
        item->sensor = std::strtoll(alert.sid.c_str(), nullptr, 10);
        item->event = std::strtoll(alert.cid.c_str(), nullptr, 10);
        clvAlerts->AddItem(item);
    }
    for (const alerts::FieldRow& row : reply.results[1].rows)
        clvDestinations->AddItem(new TextRow(alerts::destinationTexts(row)));
    for (const alerts::FieldRow& row : reply.results[2].rows)
        clvSignatures->AddItem(new TextRow(alerts::signatureTexts(row)));
    const size_t alerts = reply.results[0].rows.size();
    std::string status = std::to_string(alerts) + (alerts == 1 ? " alert" : " alerts");
    // A full result means that older alerts may have been left out, hence the added words. The
    // local variable does not get in the way of the namespace of the same name, because a name
    // before "::" is looked up only among namespaces and types.
    if (alerts == size_t(alerts::kSourceAlertsLimit))
        status = "The latest " + status;
    status += ", " + std::to_string(reply.results[1].rows.size()) + " destinations, " +
              std::to_string(reply.results[2].rows.size()) + " signatures.";
    svStatus->SetText(status.c_str());
}
