#include "QueryTicket.h"

#include "Session.h"

namespace alerts {

void QueryTicket::cancel()
{
    // Held while the cancel request goes out, so the statement cannot end and the session go on to
    // another before the server has it: the server then cancels this statement or finds none.
    std::lock_guard<std::mutex> lock(fLock);
    fCancelled = true;
    if (fRunning != nullptr)
        fRunning->cancelStatement();
}

bool QueryTicket::cancelled() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fCancelled;
}

bool QueryTicket::begin(const Session* session)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fCancelled)
        return false;
    fRunning = session;
    return true;
}

void QueryTicket::end()
{
    std::lock_guard<std::mutex> lock(fLock);
    fRunning = nullptr;
}

} // namespace alerts
