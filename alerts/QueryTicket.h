// QueryTicket: a request's hold on the statements it has the connection run, shared by the one who
// asked, who may cancel it from any thread, and the session that runs them. Cancelling marks the
// ticket, so that a statement of it not yet sent never is, and asks the server to cancel the one of
// its statements that is running now, if any (libpq's cancel request; the connection stays usable).
// A statement of another ticket, or of none, is never cancelled by it.
#pragma once

#include <mutex>

namespace alerts {

class Session;

class QueryTicket {
public:
    QueryTicket() = default;
    QueryTicket(const QueryTicket&) = delete;
    QueryTicket& operator=(const QueryTicket&) = delete;

    // Any thread, any number of times.
    void cancel();
    bool cancelled() const;

private:
    friend class Session;
    // The session is about to send a statement of this ticket: false (send nothing) once cancelled.
    bool begin(const Session* session);
    // Its result has come.
    void end();

    mutable std::mutex fLock;
    bool fCancelled = false;
    const Session* fRunning = nullptr; // the session running one of its statements now
};

} // namespace alerts
