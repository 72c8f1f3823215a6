// A program that uses connections in the static owners' way and ends: the connection
// of `held` is left open at exit, as the main window leaves its own when closed by its
// close box, and `late` makes one more attempt while the static destructors run. Both
// are made before libpq is first used, so they are destroyed after anything that the
// first use makes. Prints one line for each attempt.
#include "Session.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

namespace {

void Print(const char* when, alerts::Session& session)
{
    std::optional<alerts::FailureReport> failure = session.open(std::getenv("PGHOST"), "snort");
    std::string line = std::string(when) + ": ";
    if (failure) {
        line += failure->error;
    } else {
        alerts::QueryOutcome outcome = session.run(std::string("SELECT 'rows'"));
        auto* rows = std::get_if<alerts::Rows>(&outcome);
        line += std::string("connected, ") + (rows != nullptr && rows->count() == 1 ? rows->text(0, 0) : "no rows") +
                "\n";
    }
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

struct LateAttempt {
    ~LateAttempt()
    {
        alerts::Session session;
        Print("at exit", session);
    }
};

LateAttempt late;
constinit alerts::Session held;

} // namespace

int main()
{
    Print("in main", held);
    return 0;
}
