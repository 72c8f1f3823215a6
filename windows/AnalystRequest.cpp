/*
 * Moves one shared request object from the asking window to the main window's thread and back.
 * Post sends it out; AnswerAnalystRequest takes it from the message, runs its statements on the
 * connection and replies with the same object, now holding the answer. Run fills fAnswer before
 * Reply posts it, so the asker takes the answer after the writing is done.
 */
#include "AnalystRequest.h"

#include <Looper.h>
#include <Message.h>
#include <Session.h>

#include <new>
#include <variant>

namespace {

constexpr const char* kRequestField = "request";

} // namespace

AnalystRequest::AnalystRequest(std::vector<alerts::Statement> statements, BMessenger replyTo)
    : fStatements(std::move(statements)), fReplyTo(replyTo)
{}

bool AnalystRequest::Post(const std::shared_ptr<AnalystRequest>& request, const BMessenger& mainWindow)
{
    BMessage message(kAnalystRequest);
    message.AddShared(kRequestField, request);
    return mainWindow.SendMessage(&message) == B_OK;
}

std::shared_ptr<AnalystRequest> AnalystRequest::Of(const BMessage* message)
{
    if (message == nullptr || (message->what != kAnalystRequest && message->what != kAnalystReply))
        return nullptr;
    return message->FindShared<AnalystRequest>(kRequestField);
}

bool AnalystRequest::RunStatement(const alerts::Session& connection, const alerts::Statement& statement)
{
    // The request's one ticket goes with each statement, so a single Cancel reaches whichever is
    // running.
    std::variant<alerts::Rows, alerts::QueryFailure> outcome = connection.runStatement(statement, &fTicket);
    if (auto* failure = std::get_if<alerts::QueryFailure>(&outcome)) {
        fAnswer.failure = std::move(*failure);
        return false;
    }
    // Storing the rows can itself run out of memory; caught here, that becomes an ordinary failure
    // instead of escaping into the main window's thread.
    try {
        fAnswer.rows.push_back(std::get<alerts::Rows>(std::move(outcome)));
    } catch (const std::bad_alloc&) {
        fAnswer.failure = alerts::QueryFailure{alerts::FailureKind::OutOfMemory, "PGRES_FATAL_ERROR", {}};
        return false;
    }
    return true;
}

void AnalystRequest::Run(const alerts::Session& connection)
{
    // With three statements and a failure in the second, rows holds one result and the third is
    // not run.
    for (const alerts::Statement& statement : fStatements)
        if (!RunStatement(connection, statement))
            return;
}

void AnalystRequest::Reply(const std::shared_ptr<AnalystRequest>& self)
{
    BMessage reply(kAnalystReply);
    reply.AddShared(kRequestField, self);
    // Fails when the asker has closed meanwhile; the request goes with the message.
    fReplyTo.SendMessage(&reply);
}

void AnswerAnalystRequest(const alerts::Session& connection, const BMessage* message)
{
    std::shared_ptr<AnalystRequest> request = AnalystRequest::Of(message);
    if (request == nullptr || request->Cancelled() || request->AskerGone())
        return;
    request->Run(connection);
    request->Reply(request);
}
