/*
 * Shows the alerts of a time range as a timeline and as lists by group, loaded in stages: the
 * bounds and timeline, then the lists, then the distinct counts of a dragged span. fAsking records
 * which stage is under way, so that Answered() and ShowFailure() know what a reply belongs to; it
 * is set before the matching Ask(). fTables holds what was read for the whole range and fShown the
 * entries on display, whole or narrowed to fSpan. The rows refer to fShown by index, so a change
 * there has to be followed by _Fill().
 */
#include "wSummary.h"

#include "Layout.h"
#include "PivotRow.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TTextControl.h"
#include "TimelineView.h"
#include "wAddress.h"
#include "wFind.h"
#include "wSignature.h"

#include <AddressLookup.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <Message.h>
#include <StringView.h>
#include <TabView.h>

#include <charconv>
#include <cstring>

namespace {

using alerts::SummaryGroup;

constexpr rgb_color kPanel = {216, 216, 216, 0};
constexpr rgb_color kControlGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
// A row of a list was invoked; "group" tells which list.
constexpr uint32 kOpenRow = 'smOR';

// The column widths of the window's lists by title.
float ColumnWidth(const char* title)
{
    struct {
        const char* title;
        float width;
    } widths[] = {{"Signature", 195},   {"Class", 115},    {"Priority", 45}, {"Source", 110},
                  {"Destination", 110}, {"Port", 60},      {"Protocol", 60}, {"Host", 160},
                  {"Interface", 90},    {"First", 122},    {"Last", 122},    {"Last alert", 122},
                  {"Destinations", 75}, {"Signatures", 70}};
    // Titles are compared whole, so "Signatures" gets 70 and not the 195 of "Signature".
    for (const auto& w : widths)
        if (std::strcmp(w.title, title) == 0)
            return w.width;
    return 60; // the counts
}

// A row of a summary list: its texts and which entry of the shown list it is.
class SummaryRow : public CLVEasyItem {
public:
    SummaryRow(const std::vector<std::string>& texts, size_t entry) : CLVEasyItem(0, false, false, 20.0f), entry(entry)
    {
        for (size_t column = 0; column < texts.size(); ++column)
            SetColumnContent(int32(column), texts[column].c_str(), true, false);
    }
    // Kept in the row because the row's place in the list changes when the user sorts by a column,
    // while the index into fShown does not.
    size_t entry;
};

// The first part of a load: the bounds first, and from them the timeline's counts (the lists follow
// in a second request with the same bounds, so a range relative to now is the same instant for
// both). Without a range (no alert) it stops after the bounds.
class SummaryRequest : public AnalystRequest {
public:
    // Hands over just the bounds statement; the timeline's depends on its result, so Run() makes
    // it.
    SummaryRequest(alerts::Statement bounds, BMessenger replyTo) : AnalystRequest({std::move(bounds)}, replyTo) {}

    void Run(const alerts::Session& connection) override
    {
        if (!RunStatement(connection, fStatements.front()))
            return;
        const alerts::Rows& rows = fAnswer.rows.front();
        // The shape is tested before the four fields are read. A return here leaves the answer
        // with the bounds alone, which _Loaded() tells by its having fewer than two sets of rows.
        if (rows.count() != 1 || rows.fields() < alerts::kBoundsFields)
            return;
        auto bounds = alerts::readSummaryBounds(rows.text(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3));
        if (!bounds)
            return;
        // Tested between the two statements, so a cancel during the first spares the server the
        // second.
        if (!Cancelled())
            RunStatement(connection, alerts::summaryTimelineStatement(*bounds));
    }
};

} // namespace

TwSummary::TwSummary(const BMessenger& mainWindow)
    : TAnalystWindow(mainWindow, BRect(90, 60, 989, 699), "Summary", B_DOCUMENT_WINDOW_LOOK)
{
    View->SetViewColor(kPanel);
    View->SetFontSize(10);
    const BFont font10 = PlainFont(10);
    const float width = Bounds().Width();
    const float height = Bounds().Height();

    struct Button {
        TButton<TwSummary>*& member;
        const char* name;
        const char* label;
        float left, right;
        void (TwSummary::*handler)();
    };
    const Button buttons[] = {
        {cbLastHour, "cbLastHour", "Last hour", 10, 80, &TwSummary::cbLastHourInvoked},
        {cbLast24Hours, "cbLast24Hours", "Last 24 hours", 86, 176, &TwSummary::cbLast24HoursInvoked},
        {cbLast7Days, "cbLast7Days", "Last 7 days", 182, 262, &TwSummary::cbLast7DaysInvoked},
        {cbLast30Days, "cbLast30Days", "Last 30 days", 268, 353, &TwSummary::cbLast30DaysInvoked},
        {cbAll, "cbAll", "All", 359, 399, &TwSummary::cbAllInvoked},
    };
    // Sets the class's pointer through the reference; the range buttons and Show share it.
    auto addButton = [&](TButton<TwSummary>*& member, const char* name, const char* label, BRect frame,
                         void (TwSummary::*handler)(), uint32 mode) {
        member = new TButton<TwSummary>(frame, name, label, nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags, this);
        View->AddChild(member);
        SetViewVisible(member, true);
        member->SetFlags(kControlFlags);
        member->SetViewColor(kControlGrey);
        member->SetHighColor(kBlack);
        member->SetFont(&font10, B_FONT_ALL);
        member->SetEnabled(true);
        member->SetLabel(label);
        member->SetResizingMode(mode);
        member->OnInvoked = handler;
    };
    for (const Button& b : buttons)
        addButton(b.member, b.name, b.label, BRect(b.left, 8, b.right, 32), b.handler, B_FOLLOW_LEFT | B_FOLLOW_TOP);
    tcFrom = AddField(this, BRect(415, 10, 610, 30), "tcFrom", "From", "", 35);
    tcTo = AddField(this, BRect(620, 10, 805, 30), "tcTo", "To", "", 25);
    addButton(cbShow, "cbShow", "Show", BRect(815, 8, width - 10, 32), &TwSummary::cbShowInvoked,
              B_FOLLOW_LEFT | B_FOLLOW_TOP);

    vTimeline = new TTimelineView(BRect(10, 40, width - 10, 190), "vTimeline", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    View->AddChild(vTimeline);

    tvGroups = new BTabView(BRect(10, 198, width - 10, height - 28), "tvGroups", B_WIDTH_FROM_LABEL, B_FOLLOW_ALL);
    tvGroups->SetFont(&font10, B_FONT_ALL);
    View->AddChild(tvGroups);
    for (SummaryGroup g : alerts::kAllSummaryGroups) {
        const alerts::SummaryGroupShape& shape = alerts::summaryGroupShape(g);
        auto* holder = new BView(BRect(0, 0, 10, 10), shape.tab, B_FOLLOW_ALL, 0);
        holder->SetViewColor(kControlGrey);
        tvGroups->AddTab(holder);
        std::vector<alerts::ColumnSpec> columns;
        // The shape's column titles end with a null pointer.
        for (size_t c = 0; shape.columns[c] != nullptr; ++c)
            columns.push_back({shape.columns[c], ColumnWidth(shape.columns[c])});
        const BRect area = holder->Bounds();
        // Inside the border and the scroll bars, which the container adds around the area.
        ColumnListView* list = AddList(BRect(area.left + 4, area.top + 4, area.right - 20, area.bottom - 20),
                                       B_FOLLOW_ALL, columns, holder);
        // The lists send the same kOpenRow, so the group goes along for _OpenRow(). The group's
        // value is also the index into fLists, fTables and fShown, so the groups must run from 0
        // to kSummaryGroups - 1.
        auto* invoked = new BMessage(kOpenRow);
        invoked->AddInt32("group", int32(g));
        list->SetInvocationMessage(invoked);
        fLists[size_t(g)] = list;
    }
    // The context menu and an invoked row both describe a row through _Describe(), so they agree
    // on what it stands for.
    ContextMenu().SetDescriber(
        [this](ColumnListView* list, int32 index, int32 column) { return _Describe(list, index, column); });

    AddStatusLine(BRect(10, height - 22, width - 10, height - 6), "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
}

TwSummary::~TwSummary() = default;

void TwSummary::Start() { _Choose(alerts::SummaryRange::Last24Hours); }

void TwSummary::cbLastHourInvoked() { _Choose(alerts::SummaryRange::LastHour); }
void TwSummary::cbLast24HoursInvoked() { _Choose(alerts::SummaryRange::Last24Hours); }
void TwSummary::cbLast7DaysInvoked() { _Choose(alerts::SummaryRange::Last7Days); }
void TwSummary::cbLast30DaysInvoked() { _Choose(alerts::SummaryRange::Last30Days); }
void TwSummary::cbAllInvoked() { _Choose(alerts::SummaryRange::All); }

void TwSummary::_Choose(alerts::SummaryRange range)
{
    // A preset replaces what From and To held.
    tcFrom->SetText("");
    tcTo->SetText("");
    _Load({range});
}

void TwSummary::cbShowInvoked()
{
    // The preset passed on is never Typed: after Last7Days it is Last7Days, after a typed range it
    // is Last24Hours.
    auto read = alerts::readSummaryRange(fSpec.range == alerts::SummaryRange::Typed ? alerts::SummaryRange::Last24Hours
                                                                                    : fSpec.range,
                                         tcFrom->Text(), tcTo->Text());
    if (auto* error = std::get_if<alerts::FindError>(&read)) {
        // A load still under way would overwrite the error when it ends.
        CancelRequest();
        fAsking = Asking::Nothing;
        ShowStatus(error->text);
        (error->field == alerts::FindField::To ? tcTo : tcFrom)->MakeFocus(true);
        return;
    }
    _Load(std::get<alerts::SummaryRangeSpec>(read));
}

void TwSummary::_Load(const alerts::SummaryRangeSpec& spec)
{
    fSpec = spec;
    // What belongs to the old range goes before the request does. With fBounds empty,
    // _SpanChanged() ignores drags until _Loaded() has set the new bounds.
    fBounds.reset();
    fSpan.reset();
    fTotal = 0;
    for (auto& table : fTables)
        table = {};
    for (auto& shown : fShown)
        shown.clear();
    EmptyLists();
    vTimeline->SetTimeline({});
    vTimeline->SetEmptyText("Reading\u2026");
    fAsking = Asking::Load;
    // Read again in _RestLoaded(), so the time shown covers both requests of the load.
    fAsked = system_time();
    Ask(std::make_shared<SummaryRequest>(alerts::summaryBoundsStatement(spec), ReplyTo()),
        "Reading the summary of " + _RangeText() + "\u2026");
}

std::string TwSummary::_RangeText() const
{
    if (fSpec.range != alerts::SummaryRange::Typed)
        return alerts::summaryRangeName(fSpec.range);
    std::string text;
    if (fSpec.from)
        text += "from " + fSpec.from->text;
    // The space is for the case with both ends: "from A to B", but "to B" when `from` is absent.
    if (fSpec.to)
        text += std::string(text.empty() ? "" : " ") + "to " + fSpec.to->text;
    return text;
}

void TwSummary::ShowFailure(const alerts::QueryFailure& failure)
{
    // The stage that failed decides what remains on screen: a failed span count keeps the narrowed
    // lists, failed lists keep the timeline, and after a failed first part neither is left.
    const Asking was = fAsking;
    fAsking = Asking::Nothing;
    if (was == Asking::Span) {
        ShowStatus("The span's distinct counts could not be read: " + FailureText(failure));
        return;
    }
    if (was == Asking::Rest) {
        // The timeline stays.
        ShowStatus("The lists could not be read: " + FailureText(failure));
        return;
    }
    vTimeline->SetEmptyText("");
    EmptyLists();
    ShowStatus("The summary could not be read: " + FailureText(failure));
}

void TwSummary::Answered(AnalystAnswer& answer)
{
    const Asking was = fAsking;
    // Cleared before the handler runs, not after: _Loaded() and _RestLoaded() may start the next
    // request and set fAsking for it, which a later reset would wipe out.
    fAsking = Asking::Nothing;
    switch (was) {
    case Asking::Span: _SpanCounted(answer); break;
    case Asking::Rest: _RestLoaded(answer); break;
    case Asking::Load:
    case Asking::Nothing: _Loaded(answer); break;
    }
}

void TwSummary::_Loaded(AnalystAnswer& answer)
{
    std::optional<alerts::SummaryBounds> bounds;
    if (!answer.rows.empty()) {
        const alerts::Rows& b = answer.rows.front();
        if (b.count() == 1 && b.fields() >= alerts::kBoundsFields)
            bounds = alerts::readSummaryBounds(b.text(0, 0), b.text(0, 1), b.text(0, 2), b.text(0, 3));
    }
    // Without bounds the range holds no alert; with bounds but one set of rows the timeline is
    // missing. The status tells the two apart.
    if (!bounds || answer.rows.size() < 2) {
        vTimeline->SetEmptyText("No alerts.");
        ShowStatus(bounds ? "The summary could not be read." : "No alerts in " + _RangeText() + ".");
        return;
    }
    fBounds = bounds;
    vTimeline->SetEmptyText("");
    vTimeline->SetTimeline(alerts::SummaryTimeline(*fBounds, answer.rows[1]));
    // The total is the sum of the bars, so it needs no query of its own. It and fBounds must be
    // set before _WholeLine(), which uses both.
    int64 total = 0;
    for (size_t i = 0; i < vTimeline->Timeline().intervals(); ++i)
        total += vTimeline->Timeline().total(i);
    fTotal = total;
    // The timeline first; the lists follow.
    fAsking = Asking::Rest;
    Ask({alerts::summaryStatement(*fBounds)}, _WholeLine() + "; reading the lists\u2026");
}

std::string TwSummary::_WholeLine() const
{
    const int64 total = fTotal;
    const int64 width = fBounds->width;
    // The width is in seconds. A day is what remains after 60, 900 and 3600.
    const std::string interval = width == 60     ? "a minute"
                                 : width == 900  ? "15 minutes"
                                 : width == 3600 ? "an hour"
                                                 : "a day";
    return alerts::summaryCount(total) + (total == 1 ? " alert" : " alerts") + ", " + _RangeText() + " (" +
           alerts::summaryTimeText(fBounds->localFrom).substr(0, 16) + " to " +
           alerts::summaryTimeText(fBounds->localTo).substr(0, 16) + "), bars of " + interval;
}

void TwSummary::_RestLoaded(AnalystAnswer& answer)
{
    if (!fBounds || answer.rows.empty()) {
        ShowStatus("The lists could not be read.");
        return;
    }
    // One result holds the rows of all the groups; each table picks out its own.
    for (SummaryGroup g : alerts::kAllSummaryGroups)
        fTables[size_t(g)] = alerts::SummaryTable::read(g, answer.rows.front());
    answer.rows.clear(); // what the window keeps is in the tables
    char took[32];
    // system_time() counts microseconds: 1234567 becomes "1235".
    std::snprintf(took, sizeof took, "%.0f", double(system_time() - fAsked) / 1000.0);
    // Stored even if a span is set, because widening the span later shows it.
    fWholeStatus = _WholeLine() + "; read in " + took + " ms.";
    if (fSpan) {
        // A span dragged while the lists came: they follow it now.
        _Narrow();
        return;
    }
    for (size_t i = 0; i < alerts::kSummaryGroups; ++i)
        fShown[i] = fTables[i].entries();
    _Fill();
    ShowStatus(fWholeStatus);
}

// Rebuilds the lists from fShown, so call it after a change there: a row's entry is an index into
// fShown, and rows left from before would point at other entries.
void TwSummary::_Fill()
{
    EmptyLists();
    for (SummaryGroup g : alerts::kAllSummaryGroups) {
        const size_t i = size_t(g);
        ColumnListView* list = fLists[i];
        for (size_t e = 0; e < fShown[i].size(); ++e) {
            auto* row = new SummaryRow(fTables[i].texts(fShown[i][e]), e);
            // A refused row was not taken over by the list, so it is freed here.
            if (!list->AddItem(row))
                delete row;
        }
        // The rows come largest count first: a sort the user chose is kept.
        if (list->SortKey() >= 0)
            list->SetSortKey(list->SortKey(), list->SortDescending());
        // Selected after the sort, so that the top row as displayed is marked.
        if (list->CountItems() > 0)
            list->Select(0);
    }
}

void TwSummary::_SpanChanged(BMessage* message)
{
    if (!fBounds)
        return;
    // Noted before fAsking can change below; while the lists are on their way the status line
    // belongs to that request.
    const bool listsComing = fAsking == Asking::Rest;
    if (message->GetBool("wide", false)) {
        if (!fSpan)
            return;
        fSpan.reset();
        // The count under way is for a span that no longer exists; dropping it also keeps its
        // failure out of the status line.
        if (fAsking == Asking::Span) {
            CancelRequest();
            fAsking = Asking::Nothing;
        }
        for (size_t i = 0; i < alerts::kSummaryGroups; ++i)
            fShown[i] = fTables[i].entries();
        _Fill();
        if (!listsComing)
            ShowStatus(fWholeStatus);
        return;
    }
    // first and last are bar numbers counted from local second 0, both included: with bars of
    // 3600, bars 10 to 11 run from 36000 up to 43200.
    fSpan = alerts::SummarySpan{message->GetInt64("first", 0), message->GetInt64("last", 0)};
    // fAsking must stay Rest here, so that the answer still reaches _RestLoaded(), which sees
    // fSpan and calls _Narrow().
    if (listsComing) {
        // What is held follows now; the rest, and the span's distinct counts, when the lists come.
        for (size_t i = 0; i < alerts::kSummaryGroups; ++i)
            fShown[i] = fTables[i].narrowed(*fSpan);
        _Fill();
        return;
    }
    _Narrow();
}

void TwSummary::_Narrow()
{
    const alerts::SummarySpan span = *fSpan;
    for (size_t i = 0; i < alerts::kSummaryGroups; ++i)
        fShown[i] = fTables[i].narrowed(span);
    _Fill();
    // The distinct counts of the span come from the server. Local and epoch seconds differ by the
    // offset at the range's start.
    // FIXME: a change of the time zone's offset inside the range (summer time) shifts the span's
    // bounds by the change for these counts.
    const int64 offset = fBounds->from - fBounds->localFrom;
    // The outer bars may reach past the loaded range, so both ends are held inside it.
    const int64 from = std::max(fBounds->from, span.first * fBounds->width + offset);
    const int64 to = std::min(fBounds->to, (span.last + 1) * fBounds->width + offset);
    // Every alert is in one signature's row (without a signature row: "unknown signature N").
    int64 total = 0;
    for (const alerts::SummaryEntry& e : fShown[size_t(SummaryGroup::Signatures)])
        total += e.alerts;
    const auto [localFrom, localTo] = _ShownLocal();
    const std::string line = alerts::summaryCount(total) + (total == 1 ? " alert" : " alerts") + " from " +
                             alerts::summaryTimeText(localFrom).substr(0, 16) + " to " +
                             alerts::summaryTimeText(localTo).substr(0, 16) + " (Escape widens)";
    fAsking = Asking::Span;
    Ask({alerts::summarySpanStatement(from, to)}, line + "; counting its distinct addresses\u2026");
    // Shown by _SpanCounted() in place of the line that says the count is running.
    fSpanStatus = line + ".";
}

void TwSummary::_SpanCounted(AnalystAnswer& answer)
{
    // The span may have been widened before its count came in; the lists then show the whole range
    // and need no merge.
    if (!fSpan || answer.rows.empty())
        return;
    for (size_t i = 0; i < alerts::kSummaryGroups; ++i)
        fTables[i].mergeDistincts(fShown[i], answer.rows.front());
    // The rows hold texts made before the merge, so they are built anew.
    _Fill();
    ShowStatus(fSpanStatus);
}

std::pair<int64, int64> TwSummary::_ShownLocal() const
{
    if (!fBounds)
        return {0, 0};
    if (!fSpan)
        return {fBounds->localFrom, fBounds->localTo};
    // In local seconds, for texts; _Narrow() turns the same span into epoch seconds for the query.
    // With bars of 3600, bars 10 to 11 and a range starting at 37000, the result starts at 37000
    // and not 36000.
    return {std::max(fBounds->localFrom, fSpan->first * fBounds->width),
            std::min(fBounds->localTo, (fSpan->last + 1) * fBounds->width)};
}

RowSubject TwSummary::_Describe(ColumnListView* list, int32 index, int32 column) const
{
    RowSubject subject = DescribeRow(list, index, column);
    size_t g = 0;
    while (g < alerts::kSummaryGroups && fLists[g] != list)
        ++g;
    auto* row = dynamic_cast<SummaryRow*>(list->ItemAt(index));
    // An unknown list, an index without a row (the cast gives null) and an entry beyond what is
    // shown all keep DescribeRow()'s plain subject.
    if (g >= alerts::kSummaryGroups || row == nullptr || row->entry >= fShown[g].size())
        return subject;
    const alerts::SummaryEntry& entry = fShown[g][row->entry];
    const std::string name = entry.names.empty() ? std::string() : entry.names.front();
    // An address or a signature opens its own window; Find is filled with the row and the range or
    // span shown.
    FindFill& fill = subject.like;
    const auto [from, to] = _ShownLocal();
    fill.from = alerts::summaryTimeText(from);
    fill.to = alerts::summaryTimeText(to);
    switch (SummaryGroup(g)) {
    case SummaryGroup::Sources:
    case SummaryGroup::Destinations: {
        alerts::Pivot pivot;
        pivot.kind = alerts::Pivot::Kind::Address;
        pivot.role = SummaryGroup(g) == SummaryGroup::Sources ? alerts::Role::Source : alerts::Role::Destination;
        pivot.address = name;
        subject.pivots.push_back(pivot);
        (pivot.role == alerts::Role::Source ? fill.source : fill.destination) = name;
        // The pivot is added for whatever name the row has, but the address list takes only a
        // dotted quad.
        if (alerts::parseDottedQuad(name))
            subject.addresses.push_back(name);
        break;
    }
    case SummaryGroup::Signatures: {
        int64_t id = 0;
        const char* end = entry.key.data() + entry.key.size();
        // The whole key must be a number: "42" gives id 42, while "42x" stops early and an empty
        // key is an error. Such a row gets no pivot here, and _OpenRow() turns to Find when there
        // is none.
        if (auto [at, error] = std::from_chars(entry.key.data(), end, id); error == std::errc() && at == end) {
            alerts::Pivot pivot;
            pivot.kind = alerts::Pivot::Kind::Signature;
            pivot.signature = alerts::SignatureKey{.id = id};
            subject.pivots.push_back(pivot);
            subject.signatureName = name;
        }
        // An alert without a signature row has no name to find it by: the range alone.
        if (name.rfind("unknown signature ", 0) != 0)
            fill.signature = name;
        break;
    }
    case SummaryGroup::DestinationPorts: fill.port = name; break;
    case SummaryGroup::Protocols: fill.protocol = name; break;
    // The sensor's number: host names may repeat.
    case SummaryGroup::Sensors: fill.sensor = entry.key; break;
    case SummaryGroup::Classes: break; // Find has no class field: the range alone
    }
    return subject;
}

void TwSummary::_OpenRow(BMessage* message)
{
    // A missing group gives -1, which becomes the largest size_t and fails the test below.
    const size_t g = size_t(message->GetInt32("group", -1));
    if (g >= alerts::kSummaryGroups)
        return;
    const RowSubject subject = _Describe(fLists[g], message->GetInt32("index", -1), -1);
    // A window of its own comes first; a row without a pivot opens Find, filled with what the row
    // says.
    if (!subject.pivots.empty())
        OpenPivot(MainWindow(), subject.pivots.front());
    else if (!subject.like.Empty())
        OpenFilledFind(MainWindow(), subject.like, true);
}

void TwSummary::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kTimelineSpan: _SpanChanged(message); return;
    case kOpenRow: _OpenRow(message); return;
    default: TAnalystWindow::MessageReceived(message);
    }
}

void TwSummary::DispatchMessage(BMessage* message, BHandler* target)
{
    // While a menu is open it takes the keys (Escape closes the menu, not the span).
    if (message->what == B_KEY_DOWN && _KeyGrab() == nullptr) {
        const char* bytes = nullptr;
        const uint32 mods = uint32(message->GetInt32("modifiers", 0));
        // Shift is not in the mask, so Shift with Enter or Escape works the same.
        if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr &&
            (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
            // While the user types, the focus is the text view inside the control, hence the
            // Parent() tests below; the control itself is tested as well.
            BView* focus = CurrentFocus();
            // Escape anywhere widens a span back.
            if (bytes[0] == B_ESCAPE && bytes[1] == '\0' && fSpan) {
                // Widening goes through the timeline so that bars and lists stay together; fSpan
                // itself is cleared in _SpanChanged(). Without a span, Escape is passed on as
                // usual.
                vTimeline->Widen();
                return;
            }
            // Enter in From or To shows that range, as the Show button would.
            if (std::strcmp(bytes, "\n") == 0 && focus != nullptr &&
                (focus->Parent() == tcFrom || focus->Parent() == tcTo || focus == tcFrom || focus == tcTo)) {
                cbShow->Invoke();
                return;
            }
        }
    }
    TForm::DispatchMessage(message, target);
}
