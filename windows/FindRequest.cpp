#include "FindRequest.h"

#include <Rows.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The first row of a result as texts (nullopt for a null); empty for no row.
std::vector<std::optional<std::string>> firstRow(const alerts::Rows& rows)
{
    std::vector<std::optional<std::string>> row;
    if (rows.count() == 0)
        return row;
    for (int field = 0; field < rows.fields(); ++field)
        row.push_back(rows.isNull(0, field) ? std::nullopt : std::optional<std::string>(rows.text(0, field)));
    return row;
}

} // namespace

FindRequest::FindRequest(alerts::FindCriteria criteria, BMessenger replyTo, int64_t bound)
    : AnalystRequest({}, replyTo), fPlan(std::move(criteria), bound)
{}

void FindRequest::Run(const alerts::Session& connection)
{
    while (std::optional<alerts::Statement> statement = fPlan.next()) {
        const bool answer = fPlan.way() != alerts::FindPlan::Way::Deciding;
        if (!RunStatement(connection, *statement))
            return;
        if (answer)
            return; // the answer: the alert statement's rows, alone
        alerts::Rows rows = std::move(fAnswer.rows.back());
        fAnswer.rows.pop_back();
        fPlan.take(firstRow(rows));
    }
    // No alert can match: the answer is no rows, and the alert tables were not read.
    fAnswer.rows.push_back(alerts::Rows::fromTexts(alerts::kFindResultColumns, {}));
}
