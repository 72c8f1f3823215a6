#include "LoaderQuery.h"

#include "Session.h"
#include "Trace.h"

#include <CLVListItem.h>
#include <ColumnListView.h>
#include <TextView.h>
#include <Window.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

size_t gLoaderRowBudget = SIZE_MAX;

namespace {

// The status line names the query about to be sent: show it before the wait.
void showBeforeSending(const std::optional<std::string>& sql, BTextView* status)
{
    if (sql && status != nullptr && status->Window() != nullptr)
        status->Window()->UpdateIfNeeded();
}

} // namespace

namespace {
// The first failure since beginRefresh; the main window's thread alone uses it.
std::optional<std::string> gRefreshFailure;
} // namespace

void beginRefresh() { gRefreshFailure.reset(); }

std::optional<std::string> refreshFailure() { return gRefreshFailure; }

namespace {
// Reports a loader's failure and keeps the first of a Refresh for its status line.
void noteFailure(const std::optional<std::string>& sql, BTextView* status, const alerts::FailureReport& failure)
{
    reportFailure(status, failure);
    if (gRefreshFailure)
        return;
    if (!sql)
        gRefreshFailure = "Last must be a whole number from 0 to 2147483647";
    else
        gRefreshFailure = failure.status.value_or("") + (failure.message.empty() ? "" : ": " + failure.message);
}
} // namespace

std::optional<alerts::Rows> runLoaderQuery(const alerts::Session& connection, const std::optional<std::string>& sql,
                                           BTextView* status)
{
    if (connection == nullptr)
        return std::nullopt;
    showBeforeSending(sql, status);
    alerts::QueryOutcome outcome = connection.run(sql);
    if (auto* failure = std::get_if<alerts::FailureReport>(&outcome)) {
        noteFailure(sql, status, *failure);
        return std::nullopt;
    }
    return std::get<alerts::Rows>(std::move(outcome));
}

namespace {

// Takes back the rows a failed load appended, after `keep` rows, and releases them.
void dropRowsAfter(ColumnListView* list, int32 keep)
{
    const int32 count = list->CountItems() - keep;
    if (count <= 0)
        return;
    std::vector<BListItem*> rows;
    try {
        rows.reserve(size_t(count));
    } catch (const std::bad_alloc&) {
        // No room for the list of rows: release them from the end, one by one.
        for (int32 i = list->CountItems() - 1; i >= keep; --i)
            delete list->RemoveItem(i);
        return;
    }
    for (int32 i = keep; i < list->CountItems(); ++i)
        rows.push_back(list->ItemAt(i));
    list->RemoveItems(keep, count);
    for (BListItem* row : rows)
        delete row;
}

} // namespace

bool loadRows(const alerts::Session& connection, const std::optional<std::string>& sql, BTextView* status,
              ColumnListView* list, const RowMaker& makeRow)
{
    if (connection == nullptr)
        return false;
    showBeforeSending(sql, status);
    const int32 before = list->CountItems();
    bool held = true;
    std::optional<alerts::FailureReport> failure = connection.stream(sql, [&](const alerts::Rows& result) {
        CLVListItem* row = nullptr;
        try {
            if (gLoaderRowBudget == 0)
                throw std::bad_alloc();
            --gLoaderRowBudget;
            row = makeRow(result);
            if (!list->AddItem(row))
                delete row;
            return true;
        } catch (const std::bad_alloc&) {
            delete row;
            held = false;
            return false;
        }
    });
    if (!failure && !held) {
        failure = alerts::selectFailure("PGRES_FATAL_ERROR");
        failure->message = "out of memory while the rows were made";
    }
    if (failure) {
        dropRowsAfter(list, before);
        noteFailure(sql, status, *failure);
        return false;
    }
    return true;
}
