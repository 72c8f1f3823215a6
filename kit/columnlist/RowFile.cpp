/*
 * Turns a column list into a table of titles and cell texts, and writes such a table to disk as
 * CSV or tab-separated text. ListTable decides which rows take part and gives back a callback that
 * looks cells up in the live list, so no text is copied until WriteRowFile asks for it.
 * WriteRowFile gathers lines in a buffer, writes it out in large pieces and asks the progress
 * callback after each whether to go on. The new content takes the final name at Commit, and a
 * failure comes back as a RowFileResult.
 */
#include "RowFile.h"

#include "CLVColumn.h"
#include "CLVEasyItem.h"
#include "CLVListItem.h"
#include "ColumnListView.h"

#include <ReplacingFile.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit {

namespace {

// Codes without a case of their own, such as ENOSPC for a full disk, become B_IO_ERROR; Failure
// keeps the exact reason in the message through strerror.
status_t StatusFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return B_PERMISSION_DENIED;
    case ENOENT:
    case ENOTDIR: return B_ENTRY_NOT_FOUND;
    default: return B_IO_ERROR;
    }
}

RowFileResult Failure(int error, const char* what, const std::string& path)
{
    RowFileResult result;
    result.status = StatusFor(error);
    result.message = std::string(what) + " " + path + ": " + std::strerror(error);
    return result;
}

// Writes all of `bytes`; false with errno set.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied here; callers read errno after
            // false.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace

FieldFormat FormatForName(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return FieldFormat::kCsv;
    // The last dot decides and case does not matter: "a.b.TSV" gives "tsv". A name ending in a dot
    // gives an empty extension and so CSV.
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "tsv" || extension == "tab" || extension == "txt" ? FieldFormat::kTabSeparated
                                                                          : FieldFormat::kCsv;
}

RowFileResult WriteRowFile(const std::string& path, FieldFormat format, const RowTable& table,
                           const std::function<bool(size_t done, size_t total)>& progress)
{
    ReplacingFile file(path);
    if (file.Fd() < 0)
        return Failure(file.Error(), "Cannot write", path);
    const int fd = file.Fd();

    const char separator = format == FieldFormat::kCsv ? ',' : '\t';
    const char* const lineEnd = format == FieldFormat::kCsv ? "\r\n" : "\n";
    constexpr size_t kBuffer = 1 << 20;
    std::string buffer;
    // The buffer is checked after a whole row, so it may pass kBuffer; the spare 4096 bytes let an
    // ordinary last row fit without a reallocation.
    buffer.reserve(kBuffer + 4096);
    int error = 0;
    bool canceled = false;
    auto line = [&](auto&& field, size_t columns) {
        for (size_t c = 0; c < columns; ++c) {
            if (c > 0)
                buffer.push_back(separator);
            AppendField(&buffer, field(c), format);
        }
        buffer.append(lineEnd);
    };
    const size_t columns = table.titles.size();
    line([&](size_t c) { return std::string_view(table.titles[c]); }, columns);
    size_t row = 0;
    for (; row < table.rows && error == 0; ++row) {
        line([&](size_t c) { return table.cell(row, c); }, columns);
        if (buffer.size() >= kBuffer) {
            if (!WriteAll(fd, buffer))
                error = errno;
            buffer.clear();
            if (progress && !progress(row + 1, table.rows)) {
                canceled = true;
                break;
            }
        }
    }
    // Writes what is left below kBuffer. A table without rows gets here with its title line alone.
    if (error == 0 && !canceled && !WriteAll(fd, buffer))
        error = errno;
    // Returning without Commit leaves whatever the final name held before.
    if (canceled) {
        RowFileResult result;
        result.status = B_CANCELED;
        result.message = "Saving " + path + " was stopped";
        return result;
    }
    if (error != 0)
        file.Fail(error);
    if (const int failed = file.Commit(); failed != 0)
        return Failure(failed, "Cannot write", path);
    if (progress)
        progress(table.rows, table.rows);
    RowFileResult result;
    result.rows = table.rows;
    return result;
}

RowTable ListTable(const ColumnListView* list)
{
    RowTable table;
    for (int32 c = 0; c < list->CountColumns(); ++c) {
        const char* title = list->ColumnAt(c)->GetLabel();
        table.titles.emplace_back(title != nullptr ? title : "");
    }
    // Selected rows as runs, so that the row of index k is found without a walk.
    std::vector<int32> rows;
    // A single selected row counts as no selection, so the table then covers the whole list.
    if (list->CountSelected() > 1) {
        rows.reserve(size_t(list->CountSelected()));
        list->EachSelectedRun([&](int32 from, int32 to) {
            // Both ends of a run belong to it: 3 to 5 adds three rows.
            for (int32 i = from; i <= to; ++i)
                rows.push_back(i);
        });
    }
    const bool all = rows.empty();
    table.rows = all ? size_t(list->CountItems()) : rows.size();
    // The indices move into the callback, so the row count above has to be taken first.
    table.cell = [list, all, rows = std::move(rows)](size_t row, size_t column) -> std::string_view {
        // Without a selection the table's row is the list's index; otherwise rows maps it, so with
        // 2, 5 and 6 selected, row 1 is item 5.
        const auto* item = static_cast<const CLVListItem*>(list->ItemAt(all ? int32(row) : rows[row]));
        // The cast below holds only for text rows. Others keep their line in the file, with empty
        // cells.
        if (item == nullptr || !item->IsTextRow())
            return std::string_view();
        return static_cast<const CLVEasyItem*>(item)->ColumnText(int32(column));
    };
    return table;
}

} // namespace kit
