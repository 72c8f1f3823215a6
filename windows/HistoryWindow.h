// THistoryWindow: the base of the windows that show one subject's history (an address in its role,
// a signature): its total and first and last alert time in the status line, its latest alerts
// (invoking one opens its details) and a row of tallies, each a count of one part of its alerts,
// largest first, whose rows open what they name (PivotRow). A derived window may put its own part
// above the alerts, read by statements asked with the latest alerts (Leading, ShowLeading). Asked
// when the window is first shown, in two requests: the own part and the latest alerts, which come
// at once whatever the database holds; then the totals and the counts, which read every alert of
// the subject (Waiting() until they have come).
#pragma once

#include "AnalystWindow.h"

#include <History.h>

#include <optional>
#include <string>
#include <vector>

class BStringView;
class ColumnListView;

class THistoryWindow : public TAnalystWindow {
public:
    // subject: nullopt when the window's name could not be read (`name` is then said); `what` names
    // the subject in the window's messages ("source", "signature"); `top`: the height kept above the
    // alerts for the derived window's own part.
    THistoryWindow(const BMessenger& mainWindow, const std::string& title, std::optional<alerts::Subject> subject,
                   std::string name, std::string what, std::vector<alerts::Tally> tallies, float top);

    void MessageReceived(BMessage* message) override;
    // Shows a request's rows (tests hand in their own): first the leading statements' rows and the
    // latest alerts (then the counts are asked for), then the totals and the tallies in order.
    void Answered(AnalystAnswer& answer) override;

    // The list of a tally the window shows (null for another).
    ColumnListView* TallyList(alerts::Tally tally) const;

    ColumnListView* clvAlerts = nullptr;
    // What the window has read, or why it has not.
    BStringView* svStatus = nullptr;

protected:
    void Start() override;
    void ShowFailure(const alerts::QueryFailure& failure) override;
    // The statements asked before the totals, and their rows once answered.
    virtual std::vector<alerts::Statement> Leading() const { return {}; }
    virtual void ShowLeading(const std::vector<alerts::Rows>& rows) { (void)rows; }

private:
    void _ShowLatest(AnalystAnswer& answer);
    void _ShowCounts(AnalystAnswer& answer);

    std::optional<alerts::Subject> fSubject;
    std::string fName;
    std::string fWhat;
    std::vector<alerts::Tally> fTallies;
    std::vector<ColumnListView*> fTallyLists;
    float fTop;
    bool fCounting = false; // the latest alerts are shown, the counts asked for
};
