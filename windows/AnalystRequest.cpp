/*
 * Carries database questions from the analyst windows to the main window and the answers back, as
 * nested messages. AddQuery collects statements, and Post packs them with an id, the kind, the
 * context and the looper to answer. On the main window's thread AnswerAnalystRequest runs them in
 * order through RunOne, and Make packs the outcomes, which Read unpacks for the asker. Make and
 * Read must agree on the field names and on the flat, row-by-row layout of the cells.
 */
#include "AnalystRequest.h"

#include "Session.h"

#include <Looper.h>

#include <atomic>
#include <variant>

namespace {

// Each statement is one "query" message: "sql" and its "param" texts in order.
// Each result is one "result" message: "failure" (when it failed), "fields", and
// the cells row by row in "cell" with "null" beside each.
constexpr const char* kQueries = "query";
constexpr const char* kResults = "result";

// Starts at 1 because Post answers 0 for a request that was not posted; atomic because windows
// post from their own threads.
std::atomic<int64> gNextId{1};

// Turns one statement into plain copies, so nothing in the result depends on the database rows
// after the return. Without a connection, or when the statement fails, rows stays empty and
// failure holds the text.
AnalystResult RunOne(const alerts::Session& connection, const BMessage& query)
{
    AnalystResult result;
    if (connection == nullptr) {
        result.failure = "Not connected.";
        return result;
    }
    std::vector<std::string> params;
    std::string param;
    for (int32 i = 0; query.FindString("param", i, &param) == B_OK; ++i)
        params.push_back(param);
    alerts::QueryOutcome outcome = connection.runParams(query.GetString("sql", ""), params);
    if (auto* failure = std::get_if<alerts::FailureReport>(&outcome)) {
        std::string text = failure->status.value_or("PGRES_FATAL_ERROR");
        if (!failure->message.empty())
            text += ": " + failure->message;
        result.failure = text;
        return result;
    }
    const alerts::Rows& rows = std::get<alerts::Rows>(outcome);
    const int count = rows.count();
    const int fields = rows.fields();
    result.rows.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        alerts::FieldRow cells;
        cells.reserve(size_t(fields));
        for (int field = 0; field < fields; ++field) {
            if (rows.isNull(row, field))
                cells.emplace_back(std::nullopt);
            else
                cells.emplace_back(rows.text(row, field));
        }
        result.rows.push_back(std::move(cells));
    }
    return result;
}

} // namespace

AnalystRequest::AnalystRequest(int32 kind) : fKind(kind) {}

void AnalystRequest::AddQuery(const char* sql, const std::vector<std::string>& params)
{
    BMessage query;
    query.AddString("sql", sql);
    for (const std::string& param : params)
        query.AddString("param", param);
    fQueries.AddMessage(kQueries, &query);
}

// The looper travels as a bare address, so the message has meaning only inside this process, and
// the receiver must check the address before using it.
BMessage AnalystRequest::Message(int64 id, BLooper* replyTo) const
{
    BMessage message(kAnalystRequest);
    message.AddInt64("id", id);
    message.AddInt32("kind", fKind);
    message.AddPointer("reply-to", replyTo);
    message.AddMessage("context", &fContext);
    BMessage query;
    for (int32 i = 0; fQueries.FindMessage(kQueries, i, &query) == B_OK; ++i)
        message.AddMessage(kQueries, &query);
    return message;
}

int64 AnalystRequest::Post(BLooper* mainWindow, BLooper* replyTo)
{
    if (mainWindow == nullptr)
        return 0;
    // The id is taken before posting, so a failed post uses one up: ids are unique but may have
    // gaps.
    const int64 id = gNextId.fetch_add(1);
    BMessage message = Message(id, replyTo);
    return mainWindow->PostMessage(&message) == B_OK ? id : 0;
}

BMessage AnalystReply::Make(const BMessage& request, const std::vector<AnalystResult>& results)
{
    BMessage reply(kAnalystReply);
    reply.AddInt64("id", request.GetInt64("id", 0));
    reply.AddInt32("kind", request.GetInt32("kind", 0));
    BMessage context;
    request.FindMessage("context", &context);
    reply.AddMessage("context", &context);
    for (const AnalystResult& result : results) {
        BMessage part;
        if (result.failure)
            part.AddString("failure", *result.failure);
        // The first row sets the width for the whole result. No rows means 0 fields, so the column
        // count of an empty result is not passed on.
        const int32 fields = result.rows.empty() ? 0 : int32(result.rows.front().size());
        part.AddInt32("fields", fields);
        for (const alerts::FieldRow& row : result.rows) {
            for (int32 field = 0; field < fields; ++field) {
                // A row shorter than the first is padded with nulls and a longer one is cut, so
                // that cell n and null n stay paired and Read can split the cells by the field
                // count.
                const alerts::Field& cell = size_t(field) < row.size() ? row[size_t(field)] : alerts::Field();
                part.AddString("cell", cell.value_or(""));
                part.AddBool("null", !cell.has_value());
            }
        }
        reply.AddMessage(kResults, &part);
    }
    return reply;
}

// Resets the fields of reply, so one object can be used again; a message of another kind leaves it
// untouched.
bool AnalystReply::Read(const BMessage& message, AnalystReply* reply)
{
    if (message.what != kAnalystReply || reply == nullptr)
        return false;
    reply->id = message.GetInt64("id", 0);
    reply->kind = message.GetInt32("kind", 0);
    reply->context = BMessage();
    message.FindMessage("context", &reply->context);
    reply->results.clear();
    BMessage part;
    for (int32 i = 0; message.FindMessage(kResults, i, &part) == B_OK; ++i) {
        AnalystResult result;
        if (const char* failure = part.GetString("failure"))
            result.failure = failure;
        const int32 fields = part.GetInt32("fields", 0);
        int32 cells = 0;
        type_code type;
        if (part.GetInfo("cell", &type, &cells) != B_OK)
            cells = 0;
        // Six cells with 3 fields give rows starting at 0 and 3; a seventh cell would be dropped
        // as an incomplete row. The test on fields also stops a width of 0 from looping forever.
        for (int32 start = 0; fields > 0 && start + fields <= cells; start += fields) {
            alerts::FieldRow row;
            row.reserve(size_t(fields));
            for (int32 field = 0; field < fields; ++field) {
                std::string text;
                bool null = false;
                part.FindString("cell", start + field, &text);
                part.FindBool("null", start + field, &null);
                if (null)
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(std::move(text));
            }
            result.rows.push_back(std::move(row));
        }
        reply->results.push_back(std::move(result));
    }
    return true;
}

std::vector<AnalystResult> RunAnalystQueries(const alerts::Session& connection, const BMessage& request)
{
    std::vector<AnalystResult> results;
    BMessage query;
    for (int32 i = 0; request.FindMessage(kQueries, i, &query) == B_OK; ++i)
        results.push_back(RunOne(connection, query));
    return results;
}

void AnswerAnalystRequest(const alerts::Session& connection, const BMessage* request)
{
    if (request == nullptr)
        return;
    auto* replyTo = static_cast<BLooper*>(request->GetPointer("reply-to"));
    // Checked before the queries run, so no database work is done for a window that has already
    // gone.
    if (replyTo == nullptr || !BLooper::IsValid(replyTo))
        return;
    BMessage reply = AnalystReply::Make(*request, RunAnalystQueries(connection, *request));
    // Fails quietly when the asker has closed meanwhile.
    replyTo->PostMessage(&reply);
}
