// Requests of the analyst windows (alert details, source history, find) to the main
// window, and the rows it posts back. Only the main window's thread touches the one
// connection, so a window that needs data does not query: it posts a request, the
// main window runs the request's read-only statements with their text parameters
// (PQexecParams, never a value pasted into SQL) and posts a reply that holds plain
// copies of the rows; the asking window shows them on its own thread. Nothing of this
// prints on standard output or standard error.
//
// Asking (in the analyst window, any thread):
//
//     AnalystRequest request(kWhatIAsk);                 // the asker's own tag
//     request.AddQuery(alerts::kAlertSql, {sid, cid});   // one or more statements
//     fPending = request.Post(fMainWindow, this);        // the request's id; 0: not posted
//
// Answering (the main window's MessageReceived, for kAnalystRequest):
//
//     AnswerAnalystRequest(conn, message);
//
// Receiving (the analyst window's MessageReceived, for kAnalystReply):
//
//     AnalystReply reply;
//     if (AnalystReply::Read(*message, &reply) && reply.id == fPending)
//         ... reply.results[i].rows, or reply.results[i].failure ...
//
// Posting to a window that has closed in the meantime fails quietly (the kit's loopers
// refuse posts once gone), so either side may go first; an asker checks the id, so a
// late reply meant for an earlier request is ignored.
#pragma once

#include "AlertDetails.h"

#include <Message.h>
#include <SupportDefs.h>

#include <optional>
#include <string>
#include <vector>

class BLooper;
namespace alerts {
class Session;
}

// The two message codes.
enum : uint32 {
    kAnalystRequest = 'anRq',
    kAnalystReply = 'anRp',
};

class AnalystRequest {
public:
    explicit AnalystRequest(int32 kind);

    // Appends a statement and the texts of its parameters $1, $2, ...
    void AddQuery(const char* sql, const std::vector<std::string>& params);
    // Fields the asker wants back unchanged in the reply (AnalystReply::context).
    BMessage& Context() { return fContext; }

    // Posts the request to mainWindow, naming replyTo as the looper to answer. Answers
    // the request's id (unique in the process), or 0 when the main window is gone.
    int64 Post(BLooper* mainWindow, BLooper* replyTo);

    // The request as a message, with the id given (for tests and for Post).
    BMessage Message(int64 id, BLooper* replyTo) const;

private:
    int32 fKind;
    BMessage fQueries;
    BMessage fContext;
};

// The outcome of one statement: its rows, or the failure as the window says it
// ("PGRES_FATAL_ERROR: ERROR:  relation ..." or "Not connected.").
struct AnalystResult {
    std::optional<std::string> failure;
    alerts::FieldRows rows;
};

struct AnalystReply {
    int64 id = 0;
    int32 kind = 0;
    BMessage context;
    std::vector<AnalystResult> results; // one per statement, in the order added

    // Reads a kAnalystReply message; false for any other message.
    static bool Read(const BMessage& message, AnalystReply* reply);
    // The reply message for a request message and its results (for tests and the main window).
    static BMessage Make(const BMessage& request, const std::vector<AnalystResult>& results);
};

// Runs the statements of a request message on the connection, in order, and answers
// their outcomes. Before any Connect every statement fails with "Not connected.".
std::vector<AnalystResult> RunAnalystQueries(const alerts::Session& connection, const BMessage& request);

// The main window's handler: runs the request and posts the reply to its asker.
void AnswerAnalystRequest(const alerts::Session& connection, const BMessage* request);
