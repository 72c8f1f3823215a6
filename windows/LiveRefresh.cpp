// Refresh and Live: the main window keeps a model of what it has shown (alerts/ConsoleModel) and,
// after the first full load, reads only what changed: each sensor's new events, merged into the
// lists and bars. Whatever the model cannot follow makes the Refresh a full one. Every step reads
// in one read-only snapshot, so that what the checks saw and what the statements read agree.
// Live is the same step on a timer of the platform (BMessageRunner), every two seconds.
#include "Form1.h"
#include "FreeMemory.h"

#include "Layout.h"
#include "LoaderQuery.h"
#include "MainItems.h"
#include "QueryText.h"
#include "TCheckBox.h"
#include "TMenuItem.h"
#include "TTextControl.h"
#include "TTextView.h"
#include "Trace.h"

#include <ColumnListView.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <StringView.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr bigtime_t kLiveInterval = 2000000;
const char* const kBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

bool isChecked(const BControl* box) { return box != nullptr && box->Value() == 1; }

// The protocols whose boxes are checked, as buildSQL reads them.
alerts::ProtocolSet checkedProtocols(const TForm1* form)
{
    return {isChecked(form->cboxTCP), isChecked(form->cboxUDP), isChecked(form->cboxICMP),
            isChecked(form->cboxPortScans)};
}

// The checks: each sensor's highest event numbers and the tables' identities. Nothing when either
// fails; they report nothing (a failure shows in the statements that follow).
std::optional<alerts::DatabaseMarks> readMarks()
{
    alerts::QueryOutcome sensors = conn.run(alerts::sensorMarksQuery());
    if (!std::holds_alternative<alerts::Rows>(sensors))
        return std::nullopt;
    alerts::QueryOutcome tables = conn.run(alerts::tableMarksQuery());
    if (!std::holds_alternative<alerts::Rows>(tables))
        return std::nullopt;
    return alerts::readMarks(std::get<alerts::Rows>(sensors), std::get<alerts::Rows>(tables));
}

} // namespace

void TForm1::cbRefreshInvoked() { refresh(false); }

void TForm1::refresh(bool live)
{
    if (conn == nullptr) {
        tvStatus->SetText("Not connected.", nullptr);
        if (live)
            stopLive("Not connected.");
        return;
    }
    const alerts::ProtocolSet protocols = checkedProtocols(this);
    const std::optional<int32_t> limit = alerts::parseRowLimit(tcRows->Text() != nullptr ? tcRows->Text() : "");
    if (fModelGeneration != conn.generation())
        fModel.reset();

    // The model follows only what it can list: a valid Last and at least one box. Until then Live
    // waits; Refresh loads as without the model.
    const bool followable = limit && !protocols.empty();
    if (live && !followable)
        return;
    bool inSnapshot = followable && conn.command(kBegin);
    // Without a model the Refresh is a full one: its statements come first (the snapshot is the
    // same for every statement after BEGIN), and the checks after them.
    std::optional<alerts::DatabaseMarks> marks;
    if (inSnapshot && fModel.loaded())
        marks = readMarks();
    if (live && !marks && fModel.loaded()) {
        // The checks failed: Live cannot go on.
        if (inSnapshot)
            conn.command("ROLLBACK");
        beginRefresh();
        std::optional<alerts::Rows> probe = runLoaderQuery(conn, alerts::sensorMarksQuery(), tvStatus);
        const std::optional<std::string> failure = refreshFailure();
        stopLive(failure ? failure->c_str() : "the checks failed");
        return;
    }
    const alerts::ConsoleModel::Decision decision = marks ? fModel.decide(*marks, protocols, *limit)
                                                          : alerts::ConsoleModel::Decision::Full;
    if (live && decision == alerts::ConsoleModel::Decision::Unchanged) {
        // Nothing changed: nothing is read, shown or printed.
        conn.command("COMMIT");
        return;
    }

    beginRefresh();
    bool stepped = false;
    if (decision != alerts::ConsoleModel::Decision::Full)
        stepped = loadStep(*marks, inSnapshot);
    if (!stepped)
        loadAll(marks, inSnapshot);
    if (inSnapshot)
        conn.command("COMMIT");
    // The released results leave free memory below the new rows, which the
    // allocator does not give back on its own: after a million rows the
    // process would stay about three times the size of what it holds.
    GiveBackFreeMemory();
    const std::optional<std::string> failure = refreshFailure();
    if (failure && live) {
        stopLive(failure->c_str());
        return;
    }
    if (live && fModelUnreadable) {
        // Rows the model cannot read (time stamps in another style than ISO): every check would
        // load everything again.
        stopLive("the alerts' time stamps are not in the ISO style; Refresh shows new alerts.");
        return;
    }
    // A failed query is said here too, not only on the standard streams.
    if (failure)
        tvStatus->SetText(failure->c_str(), nullptr);
    else
        showReady();
}

void TForm1::showReady() { tvStatus->SetText(IsLive() ? "Ready. Live is on." : "Ready.", nullptr); }

void TForm1::loadAll(std::optional<alerts::DatabaseMarks> marks, bool& inSnapshot)
{
    fModel.reset();
    fModelUnreadable = false;
    EmptyAndRelease(clvTop);
    EmptyAndRelease(clvAlerts);
    setNewAlerts(0);
    fCapture = inSnapshot;
    fTopRows.reset();
    fHourRows.reset();
    fListRows.clear();
    fListRowsRead = true;
    // A statement that fails ends the snapshot (the server refuses the rest of it): the next
    // loaders run on their own, as without the model, and the model stays empty.
    auto afterLoader = [&] {
        if (inSnapshot && refreshFailure()) {
            conn.command("ROLLBACK");
            inSnapshot = false;
            fCapture = false;
        }
    };
    topDetections();
    afterLoader();
    calculateHourly();
    afterLoader();
    AddBigCLVItems(clvAlerts);
    afterLoader();
    if (fCapture && inSnapshot && !marks)
        marks = readMarks();
    if (fCapture && inSnapshot && !fListRowsRead)
        fModelUnreadable = true;
    if (fCapture && inSnapshot && marks && fTopRows && fHourRows && fListRowsRead) {
        alerts::QueryOutcome recent = conn.run(alerts::recentEventsQuery(alerts::ConsoleModel::marginRanges(*marks)));
        const alerts::ProtocolSet protocols = checkedProtocols(this);
        // The model keeps 24 bytes a row: no room left over from the rows' growth.
        fListRows.shrink_to_fit();
        if (auto* rows = std::get_if<alerts::Rows>(&recent)) {
            fModelUnreadable = !fModel.load(std::move(fListRows), *fTopRows, *fHourRows, *rows, *marks, protocols,
                                            *alerts::parseRowLimit(tcRows->Text()));
            if (!fModelUnreadable)
                fModelGeneration = conn.generation();
        }
    }
    fCapture = false;
    fTopRows.reset();
    fHourRows.reset();
    fListRows = {};
}

bool TForm1::loadStep(const alerts::DatabaseMarks& marks, bool& inSnapshot)
{
    const std::vector<alerts::EventRange> ranges = fModel.ranges(marks);
    const alerts::ProtocolSet protocols = checkedProtocols(this);
    const int32_t limit = *alerts::parseRowLimit(tcRows->Text());
    // The status lines and the trace line of a full load, with the statements of a step.
    tvStatus->SetText("Compiling SQL for Top Detections");
    std::optional<alerts::Rows> top = runLoaderQuery(conn, alerts::topDetectionsStepQuery(ranges), tvStatus);
    std::optional<alerts::Rows> hours;
    if (top) {
        tvStatus->SetText("Compiling SQL for Hourly Detections");
        hours = runLoaderQuery(conn, alerts::hourlyStepQuery(ranges), tvStatus);
    }
    std::optional<alerts::Rows> list;
    if (hours) {
        for (alerts::Protocol p : alerts::kProtocols)
            if (protocols.has(p))
                tvStatus->SetText(alerts::compilingLine(p));
        const std::optional<std::string> sql = alerts::alertListQuery(protocols, limit, ranges);
        traceLine("The SQL was %s ok\n", sql->c_str());
        list = runLoaderQuery(conn, sql, tvStatus);
    }
    std::optional<alerts::ConsoleModel::ListChange> change;
    if (list)
        change = fModel.step(*list, *top, *hours, marks);
    if (!change) {
        // A failed statement ended the snapshot; a row the model cannot read leaves it usable.
        fModel.reset();
        if (refreshFailure()) {
            conn.command("ROLLBACK");
            inSnapshot = false;
            beginRefresh();
        }
        return false;
    }
    showTopFromModel();
    std::vector<std::vector<std::optional<std::string>>> hourTexts;
    for (const alerts::ConsoleModel::HourRow& h : fModel.hours())
        hourTexts.push_back({h.hour, std::to_string(h.count), h.date});
    showHourly(alerts::Rows::fromTexts(3, hourTexts));
    showListChange(*change, *list);
    return true;
}

void TForm1::showListChange(const alerts::ConsoleModel::ListChange& change, const alerts::Rows& rows)
{
    ColumnListView* list = clvAlerts;
    if (change.added.empty() && change.dropped == 0)
        return;
    // The row the user reads stays where it is on screen: the selected row when it is in view,
    // else the top row in view once the list is scrolled away from its top. A list at its top
    // with no selection in view shows the new rows.
    const BRect bounds = list->Bounds();
    const int32 selected = list->CurrentSelection();
    BListItem* anchor = nullptr;
    if (selected >= 0 && list->ItemFrame(selected).Intersects(bounds))
        anchor = list->ItemAt(selected);
    else if (bounds.top > 0)
        anchor = list->ItemAt(list->IndexOf(BPoint(bounds.left, bounds.top)));
    const float offset = anchor != nullptr ? list->ItemFrame(list->IndexOf(anchor)).top - bounds.top : 0;

    int32 above = 0;
    if (list->SortKey() >= 0) {
        // Sorted by a column: the rows stand in the model's order, as a full load puts them.
        std::map<std::pair<std::pair<int32_t, int64_t>, std::string>, BListItem*> held;
        for (int32 i = 0; i < list->CountItems(); ++i) {
            auto* item = static_cast<MainItems*>(list->ItemAt(i));
            held[{{item->key.sensor, item->key.event}, item->GetColumnContentText(2)}] = item;
        }
        std::map<int32_t, int32_t> added(change.added.begin(), change.added.end());
        std::vector<BListItem*> items;
        const std::vector<alerts::ConsoleModel::ListRow>& rowsNow = fModel.list();
        for (int32 i = 0; i < int32(rowsNow.size()); ++i) {
            auto it = added.find(i);
            if (it != added.end()) {
                const char* values[alerts::kAlertRowFields];
                rows.texts(it->second, values);
                items.push_back(new MainItems(values));
                continue;
            }
            auto h = held.find({{rowsNow[size_t(i)].sensor, rowsNow[size_t(i)].event},
                                alerts::ConsoleModel::typeText(rowsNow[size_t(i)].type)});
            if (h == held.end())
                continue; // cannot happen: every row kept was listed
            items.push_back(h->second);
            held.erase(h);
        }
        const int32 anchorIndex = anchor != nullptr ? list->IndexOf(anchor) : -1;
        list->MakeEmpty();
        for (auto& [key, item] : held) {
            if (item == anchor)
                anchor = nullptr;
            delete item;
        }
        list->AddList(items, 0);
        if (anchor != nullptr) {
            const int32 at = list->IndexOf(anchor);
            above = std::max<int32>(at - anchorIndex, 0);
            if (anchorIndex == selected)
                list->Select(at);
        }
    } else {
        // Rows that left the list at its end.
        if (change.dropped > 0) {
            const int32 from = std::max<int32>(list->CountItems() - change.dropped, 0);
            std::vector<BListItem*> gone;
            for (int32 i = from; i < list->CountItems(); ++i)
                gone.push_back(list->ItemAt(i));
            list->RemoveItems(from, change.dropped);
            for (BListItem* item : gone) {
                if (item == anchor)
                    anchor = nullptr;
                delete item;
            }
        }
        // New rows, in runs of consecutive places: each run goes in at once.
        for (size_t i = 0; i < change.added.size();) {
            size_t j = i;
            std::vector<BListItem*> run;
            while (j < change.added.size() && change.added[j].first == change.added[i].first + int32(j - i)) {
                const char* values[alerts::kAlertRowFields];
                rows.texts(change.added[j].second, values);
                run.push_back(new MainItems(values));
                ++j;
            }
            const int32 at = change.added[i].first;
            if (anchor != nullptr && at <= list->IndexOf(anchor))
                above += int32(run.size());
            list->AddList(run, at);
            i = j;
        }
    }
    if (anchor != nullptr) {
        const float top = list->ItemFrame(list->IndexOf(anchor)).top - offset;
        list->ScrollTo(BPoint(bounds.left, std::max(top, 0.0f)));
    }
    if (list->Bounds().top > 0)
        setNewAlerts(fNewAlerts + above);
    else
        setNewAlerts(0);
}

void TForm1::setNewAlerts(int32 count)
{
    fNewAlerts = count;
    if (svNewAlerts == nullptr)
        return;
    const std::string text = count == 1 ? "1 new alert" : std::to_string(count) + " new alerts";
    svNewAlerts->SetText(count > 0 ? text.c_str() : "");
}

void TForm1::mLiveInvoked()
{
    if (IsLive())
        stopLive(nullptr);
    else
        startLive();
}

void TForm1::startLive()
{
    BMessage tick(kLiveTick);
    fLiveRunner = std::make_unique<BMessageRunner>(BMessenger(this), &tick, kLiveInterval);
    if (fLiveRunner->InitCheck() != B_OK) {
        fLiveRunner.reset();
        tvStatus->SetText("Live could not start.");
        return;
    }
    mLive->SetMarked(true);
    if (conn == nullptr)
        tvStatus->SetText("Live is on: Connect to see new alerts.");
    else
        tvStatus->SetText("Live is on.");
}

void TForm1::stopLive(const char* why)
{
    fLiveRunner.reset();
    if (mLive != nullptr)
        mLive->SetMarked(false);
    if (why == nullptr)
        tvStatus->SetText("Live is off.");
    else
        tvStatus->SetText((std::string("Live stopped: ") + why).c_str());
}

void TForm1::liveCheck()
{
    if (!IsLive())
        return;
    // Ticks that waited while the window was busy (a Refresh, an analyst's query) come together:
    // one check answers them all.
    const bigtime_t now = system_time();
    if (now - fLastCheck < kLiveInterval / 2)
        return;
    if (conn == nullptr) {
        tvStatus->SetText("Live is on: Connect to see new alerts.");
        fLastCheck = system_time();
        return;
    }
    refresh(true);
    fLastCheck = system_time();
    if (clvAlerts->Bounds().top <= 0)
        setNewAlerts(0);
}
