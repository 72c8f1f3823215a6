#include "LoaderQuery.h"

#include "Session.h"
#include "Trace.h"

#include <utility>

std::optional<alerts::Rows> runLoaderQuery(const alerts::Session& connection, const std::optional<std::string>& sql,
                                           BTextView* status)
{
    if (connection == nullptr)
        return std::nullopt;
    alerts::QueryOutcome outcome = connection.run(sql);
    if (auto* failure = std::get_if<alerts::FailureReport>(&outcome)) {
        reportFailure(status, *failure);
        return std::nullopt;
    }
    return std::get<alerts::Rows>(std::move(outcome));
}
