/*
 * Lays out an alert list above a row of tally lists and fills them in two rounds. Start asks for
 * the leading statements and the latest alerts; Answered hands that answer to _ShowLatest, which
 * sets fCounting and asks for the counts, so the next answer goes to _ShowCounts. fCounting alone
 * tells which round an answer or a failure belongs to. fTallies and fTallyLists run in parallel:
 * one index finds a tally, its list and the "list" number in the invocation message, and a counted
 * row's part number is that index plus one.
 */
#include "HistoryWindow.h"

#include "Layout.h"
#include "PivotRow.h"

#include <CLVColumn.h>
#include <ColumnListView.h>
#include <Message.h>
#include <StringView.h>

#include <cmath>

namespace {

// A row of the tally list "list" was invoked.
constexpr uint32 kOpenPivot = 'hsPv';
constexpr float kMargin = 8;
constexpr float kTallyHeight = 200;

// Collects pointers only; the text is not copied here, so the result is for use while rows is
// alive.
std::vector<const char*> FieldsOf(const alerts::Rows& rows, int row)
{
    std::vector<const char*> fields(size_t(rows.fields()));
    for (int field = 0; field < rows.fields(); ++field)
        fields[size_t(field)] = rows.text(row, field);
    return fields;
}

} // namespace

THistoryWindow::THistoryWindow(const BMessenger& mainWindow, const std::string& title,
                               std::optional<alerts::Subject> subject, std::string name, std::string what,
                               std::vector<alerts::Tally> tallies, float top)
    : TAnalystWindow(mainWindow, BRect(100, 60, 1100, 720), title.c_str(), B_TITLED_WINDOW_LOOK),
      fSubject(std::move(subject)),
      fName(std::move(name)),
      fWhat(std::move(what)),
      fTallies(std::move(tallies)),
      fTop(top)
{
    const float width = Bounds().Width();
    const float height = Bounds().Height();
    const float alertsTop = fTop + 6;
    // Measured up from the bottom edge: at a height of 660 the tallies run from 416 to 616, and
    // the alert list above them ends at 374.
    const float tallyTop = height - 44 - kTallyHeight;
    AddCaption(BRect(kMargin, alertsTop, width - kMargin, alertsTop + 16), "Latest alerts",
               B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    // The alert list's columns, Description wider for the window's width.
    clvAlerts = AddAlertList(BRect(10, alertsTop + 20, width - 26, tallyTop - 42), B_FOLLOW_ALL, 160);
    clvAlerts->ColumnAt(alerts::kAlertListColumnCount - 1)->SetWidth(200);

    // The tallies side by side under their captions, which stand below the alert list's border; the
    // last one takes what the window gains in width. Whole pixels: a border on a half pixel would be
    // drawn across two.
    const float each = std::floor((width - 2) / float(fTallies.size() > 0 ? fTallies.size() : 1));
    // With three tallies at width 1000, each is floor(998 / 3) = 332, so the columns start at 2,
    // 334 and 666.
    for (size_t i = 0; i < fTallies.size(); ++i) {
        const float left = 2 + each * float(i);
        const bool last = i + 1 == fTallies.size();
        const uint32 mode = last ? B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM : B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
        const std::vector<alerts::ColumnSpec> columns = alerts::tallyColumns(fTallies[i]);
        AddCaption(BRect(left + 6, tallyTop - 20, left + each - 6, tallyTop - 4), columns.front().label, mode);
        ColumnListView* list = AddList(BRect(left + 8, tallyTop, left + each - 24, height - 44), mode, columns);
        // The list owns this message once it is set, and adds the invoked row's "index" when it
        // sends it.
        auto* invoked = new BMessage(kOpenPivot);
        invoked->AddInt32("list", int32(i));
        list->SetInvocationMessage(invoked);
        fTallyLists.push_back(list);
    }
    svStatus = AddStatusLine(BRect(kMargin, height - 20, width - kMargin, height - 4), "",
                             B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
}

ColumnListView* THistoryWindow::TallyList(alerts::Tally tally) const
{
    for (size_t i = 0; i < fTallies.size(); ++i)
        if (fTallies[i] == tally)
            return fTallyLists[i];
    return nullptr;
}

void THistoryWindow::Start()
{
    // Nothing is asked without a subject, because the statements of both rounds dereference
    // fSubject.
    if (!fSubject) {
        ShowStatus("Not an address: " + fName);
        return;
    }
    fCounting = false;
    // The latest alerts go last: _ShowLatest finds their rows at the index that equals the number
    // of leading statements.
    std::vector<alerts::Statement> statements = Leading();
    statements.push_back(alerts::latestAlertsStatement(*fSubject));
    Ask(std::move(statements), "Reading the " + fWhat + "'s latest alerts from the database.");
}

void THistoryWindow::ShowFailure(const alerts::QueryFailure& failure)
{
    // The latest alerts stay when only their counting failed.
    if (fCounting) {
        for (ColumnListView* list : fTallyLists)
            EmptyAndRelease(list);
    } else {
        EmptyLists();
    }
    ShowStatus("The " + fWhat + " could not be read: " + FailureText(failure));
}

void THistoryWindow::Answered(AnalystAnswer& answer)
{
    if (!fCounting)
        _ShowLatest(answer);
    else
        _ShowCounts(answer);
}

void THistoryWindow::_ShowLatest(AnalystAnswer& answer)
{
    EmptyLists();
    // Leading() must give as many statements here as it did in Start. With two of them, rows 0 and
    // 1 go to ShowLeading and row set 2 fills the alert list. A shorter answer leaves the lists
    // empty and the counts unasked.
    const size_t leading = Leading().size();
    if (answer.rows.size() < leading + 1)
        return;
    ShowLeading(std::vector<alerts::Rows>(std::make_move_iterator(answer.rows.begin()),
                                          std::make_move_iterator(answer.rows.begin() + long(leading))));
    AddAlertRows(clvAlerts, answer.rows[leading]);
    // The latest alerts are the first screen; the counts, which read every alert of the subject,
    // follow in a request of their own.
    fCounting = true;
    // fCounting is already set at this point, so whatever comes back from this request, failure
    // included, is taken as the counts' and leaves the latest alerts standing.
    Ask({alerts::countsStatement(*fSubject, fTallies)}, "Counting the " + fWhat + "'s alerts in the database.");
}

void THistoryWindow::_ShowCounts(AnalystAnswer& answer)
{
    for (ColumnListView* list : fTallyLists)
        EmptyAndRelease(list);
    if (answer.rows.empty())
        return;
    // One statement's rows: the totals' row, then each tally's rows.
    const alerts::Rows& rows = answer.rows[0];
    std::vector<const char*> totals;
    for (int row = 0; row < rows.count(); ++row) {
        alerts::CountsRow counted = alerts::countsRow(fTallies, FieldsOf(rows, row));
        // Part 0 is the totals' row and parts from 1 up are tallies: part 2 belongs to fTallies[1]
        // and fTallyLists[1]. A negative part is skipped.
        if (counted.part == 0) {
            totals = std::move(counted.fields);
        } else if (counted.part > 0) {
            const alerts::Tally tally = fTallies[size_t(counted.part - 1)];
            auto* item = new PivotRow(alerts::tallyTexts(tally, counted.fields),
                                      alerts::tallyPivot(tally, counted.fields));
            // A list that refuses the item does not own it, so it is deleted here.
            if (!fTallyLists[size_t(counted.part - 1)]->AddItem(item))
                delete item;
        }
    }
    // Without a totals' row of three fields the status line keeps its text.
    if (totals.size() == 3)
        ShowStatus(alerts::totalsText(totals[0], totals[1], totals[2]));
}

void THistoryWindow::MessageReceived(BMessage* message)
{
    if (message != nullptr && message->what == kOpenPivot) {
        // A missing "list" gives -1, which as size_t is the largest value and so fails the range
        // check below. A missing or stale "index" makes ItemAt return null, and the cast then
        // yields null too.
        const size_t which = size_t(message->GetInt32("list", -1));
        if (which >= fTallyLists.size())
            return;
        if (auto* row = dynamic_cast<PivotRow*>(fTallyLists[which]->ItemAt(message->GetInt32("index", -1))))
            OpenPivot(MainWindow(), row->pivot);
        return;
    }
    TAnalystWindow::MessageReceived(message);
}
