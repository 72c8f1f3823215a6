// TwSummary: the "Summary" window: what is happening over a time range. A row of range choices
// (Last hour, Last 24 hours, Last 7 days, Last 30 days, All) and From/To fields read as Find reads
// them; a timeline of the alerts per interval, stacked by priority, that narrows every list below
// to the span dragged across it (Escape or a click outside the span widens back); and tabs of lists
// grouped by signature, source, destination, destination port, protocol, sensor and class, largest
// count first. A row opens a Find window filled with what it names and the range shown.
//
// A first request reads the range's bounds and the timeline's counts; a second every grouping, per
// interval and in total, in one statement (so the timeline comes first). A span narrows the lists
// in memory at once; the distinct counts of the span (sources, destinations, ...) follow from the
// server. Made anew by each choice of "Summary…"; closing it cancels what it asked for.
#pragma once

#include "AnalystWindow.h"

#include <SummaryQuery.h>
#include <SummaryTable.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

class BTabView;
class ColumnListView;
class TTimelineView;
template <class T> class TButton;
template <class T> class TTextControl;

class TwSummary : public TAnalystWindow {
public:
    explicit TwSummary(const BMessenger& mainWindow);
    ~TwSummary() override;

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* target) override;

    // The range buttons, and Show (also Enter in From or To).
    virtual void cbLastHourInvoked();
    virtual void cbLast24HoursInvoked();
    virtual void cbLast7DaysInvoked();
    virtual void cbLast30DaysInvoked();
    virtual void cbAllInvoked();
    virtual void cbShowInvoked();

    // The range shown (or being read).
    alerts::SummaryRange Range() const { return fSpec.range; }
    // The lists, in the order of the tabs.
    ColumnListView* List(alerts::SummaryGroup group) const { return fLists[size_t(group)]; }
    const std::vector<alerts::SummaryEntry>& Shown(alerts::SummaryGroup group) const { return fShown[size_t(group)]; }

    TButton<TwSummary>* cbLastHour = nullptr;
    TButton<TwSummary>* cbLast24Hours = nullptr;
    TButton<TwSummary>* cbLast7Days = nullptr;
    TButton<TwSummary>* cbLast30Days = nullptr;
    TButton<TwSummary>* cbAll = nullptr;
    TTextControl<TwSummary>* tcFrom = nullptr;
    TTextControl<TwSummary>* tcTo = nullptr;
    TButton<TwSummary>* cbShow = nullptr;
    TTimelineView* vTimeline = nullptr;
    BTabView* tvGroups = nullptr;

protected:
    void Start() override;
    void Answered(AnalystAnswer& answer) override;
    void ShowFailure(const alerts::QueryFailure& failure) override;

private:
    // What the request waiting asks: the bounds and the timeline, the lists, or a span's distinct
    // counts.
    enum class Asking { Nothing, Load, Rest, Span };

    void _Load(const alerts::SummaryRangeSpec& spec);
    void _Choose(alerts::SummaryRange range);
    void _Loaded(AnalystAnswer& answer);
    void _RestLoaded(AnalystAnswer& answer);
    std::string _WholeLine() const;
    void _Narrow();
    void _SpanCounted(AnalystAnswer& answer);
    void _SpanChanged(BMessage* message);
    void _Fill();
    void _OpenRow(BMessage* message);
    // What a row opens and its menu offers: an address's or a signature's window, and Find filled
    // with the row and the range or span shown.
    RowSubject _Describe(ColumnListView* list, int32 index, int32 column) const;
    std::string _RangeText() const;
    // The span's or the whole range's bounds in local seconds.
    std::pair<int64, int64> _ShownLocal() const;

    alerts::SummaryRangeSpec fSpec;
    std::optional<alerts::SummaryBounds> fBounds;
    std::array<alerts::SummaryTable, alerts::kSummaryGroups> fTables;
    std::array<std::vector<alerts::SummaryEntry>, alerts::kSummaryGroups> fShown;
    std::array<ColumnListView*, alerts::kSummaryGroups> fLists{};
    std::optional<alerts::SummarySpan> fSpan;
    Asking fAsking = Asking::Nothing;
    bigtime_t fAsked = 0;
    int64 fTotal = 0;         // the range's alerts, from the timeline
    std::string fWholeStatus; // the status line of the whole range
    std::string fSpanStatus;  // and of the span
};
