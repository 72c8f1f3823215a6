#include "FailureReport.h"

namespace alerts {

FailureReport selectFailure(const std::string& statusName)
{
    return {"SELECT command failed\n", statusName, "The message was " + statusName + " ok\n"};
}

FailureReport connectFailure(const char* dbName, const char* reason)
{
    return {std::string("Connection to database '") + (dbName != nullptr ? dbName : "") + "' failed.\n"
                + (reason != nullptr ? reason : ""),
            std::nullopt, ""};
}

}  // namespace alerts
