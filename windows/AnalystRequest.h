// The analyst windows' path to the database. Only the main window's thread touches the one
// connection, so a window that needs rows does not query: it posts a request to the main window,
// whose thread runs the request's read-only statements (PQexecParams, never a value pasted into SQL)
// and posts the answer back. Nothing of this prints on standard output or standard error.
//
// A request is one object shared by the asker and the main window, carried by the two messages
// (BMessage::AddShared), never a raw pointer:
// - the answer goes to the asker through a BMessenger, so it reaches that window or nobody: a window
//   that has closed is never answered, and the request is released with the undelivered message;
// - the asker cancels it (its window closes, or it asks anew) from its own thread: a statement not
//   yet run is not run, the one running is cancelled on the server, and the main window is free at
//   once for the next message;
// - the answer is an owned value: every statement's rows as the server gave them (the lists make
//   their rows from them: one copy), or the first failure, with its kind.
//
// Windows do not use this directly: TAnalystWindow (AnalystWindow.h) holds the protocol.
#pragma once

#include <Messenger.h>
#include <QueryFailure.h>
#include <QueryTicket.h>
#include <Rows.h>
#include <Statement.h>
#include <SupportDefs.h>

#include <memory>
#include <optional>
#include <vector>

class BLooper;
class BMessage;
namespace alerts {
class Session;
}

// The two message codes; each carries the request as the shared field "request".
enum : uint32 {
    kAnalystRequest = 'anRq',
    kAnalystReply = 'anRp',
};

// What a request gave: the rows of every statement, in order, or the first failure (then the
// statements after it were not run and `rows` holds those before it).
struct AnalystAnswer {
    std::optional<alerts::QueryFailure> failure;
    std::vector<alerts::Rows> rows;
};

class AnalystRequest {
public:
    AnalystRequest(std::vector<alerts::Statement> statements, BMessenger replyTo);
    virtual ~AnalystRequest() = default;

    // Posts the request to the main window; false when it is gone.
    static bool Post(const std::shared_ptr<AnalystRequest>& request, const BMessenger& mainWindow);
    // The request a kAnalystRequest or kAnalystReply message carries; null for any other message.
    static std::shared_ptr<AnalystRequest> Of(const BMessage* message);

    // Any thread: the asker no longer wants the answer.
    void Cancel() { fTicket.cancel(); }
    bool Cancelled() const { return fTicket.cancelled(); }
    // Whether the asking window has closed.
    bool AskerGone() const { return !fReplyTo.IsValid(); }

    // The main window's thread: runs the statements on the connection, in order, stopping at the first
    // failure or once cancelled, and keeps the answer. Derived requests may run statements that depend
    // on earlier rows.
    virtual void Run(const alerts::Session& connection);
    // The main window's thread, after Run: posts the answer to the asker (a closed asker: nobody).
    void Reply(const std::shared_ptr<AnalystRequest>& self);

    // The asker's thread, once the reply has come: the answer, taken out of the request.
    AnalystAnswer TakeAnswer() { return std::move(fAnswer); }
    // What the request asks, and an answer set by a stand-in for the main window (tests).
    const std::vector<alerts::Statement>& Statements() const { return fStatements; }
    void SetAnswer(AnalystAnswer answer) { fAnswer = std::move(answer); }

protected:
    // Runs one statement for this request; false (and the failure kept) when it gave no rows.
    bool RunStatement(const alerts::Session& connection, const alerts::Statement& statement);

    std::vector<alerts::Statement> fStatements;
    AnalystAnswer fAnswer;

private:
    BMessenger fReplyTo;
    alerts::QueryTicket fTicket;
};

// The main window's handler for kAnalystRequest: runs the request unless its asker has cancelled
// it or closed, and answers.
void AnswerAnalystRequest(const alerts::Session& connection, const BMessage* message);
