// FindRequest: the Find window's search as a request to the main window (AnalystRequest.h). Its Run
// follows the search's plan (FindPlan, alerts/FindQuery.h): the look-up in the small tables, the
// bounded count of their alerts, then the one alert statement the plan chose, or none at all when
// no alert can match. Its answer is one result, the alert statement's rows (no rows when nothing
// matches), in the columns of findStatement.
#pragma once

#include "AnalystRequest.h"

#include <FindQuery.h>

class FindRequest : public AnalystRequest {
public:
    // bound: the plan's count bound (0: the plan's own, from the table's size).
    FindRequest(alerts::FindCriteria criteria, BMessenger replyTo, int64_t bound = 0);

    // The main window's thread.
    void Run(const alerts::Session& connection) override;

    // The plan, decided once Run has run (what the Find window's tests and stand-ins read).
    const alerts::FindPlan& Plan() const { return fPlan; }

private:
    alerts::FindPlan fPlan;
};
