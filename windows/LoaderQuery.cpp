#include "LoaderQuery.h"

#include "Session.h"
#include "Trace.h"

#include <utility>

namespace {
// The first failure since beginRefresh; the main window's thread alone uses it.
std::optional<std::string> gRefreshFailure;
}

void beginRefresh() { gRefreshFailure.reset(); }

std::optional<std::string> refreshFailure() { return gRefreshFailure; }

std::optional<alerts::Rows> runLoaderQuery(const alerts::Session& connection, const std::optional<std::string>& sql,
                                           BTextView* status)
{
    if (connection == nullptr)
        return std::nullopt;
    alerts::QueryOutcome outcome = connection.run(sql);
    if (auto* failure = std::get_if<alerts::FailureReport>(&outcome)) {
        reportFailure(status, *failure);
        if (!gRefreshFailure) {
            if (!sql)
                gRefreshFailure = "Last must be a whole number from 0 to 2147483647";
            else
                gRefreshFailure = failure->status.value_or("") + (failure->message.empty() ? "" : ": " + failure->message);
        }
        return std::nullopt;
    }
    return std::get<alerts::Rows>(std::move(outcome));
}
