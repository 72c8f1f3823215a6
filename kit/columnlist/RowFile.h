// Writing a list's rows to a file as CSV (RFC 4180: UTF-8, a header line with
// the column names, lines ended by CRLF, fields quoted where needed) or as
// tab-separated text (one line per row ended by a newline), each field made
// safe as FieldText says. Pure apart from the file it writes.
//
// The rows go to a temporary file beside the final one, which is flushed to
// the disk and then renamed over the final name: the final name holds either
// what it held before or the whole new file, never part of one. Any failure
// (no permission, disk full, a folder that is not there) comes back as a
// value with a sentence to show; the temporary file is removed.
#pragma once

#include <FieldText.h>

#include <SupportDefs.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ColumnListView;

namespace kit {

struct RowFileResult {
    status_t status = B_OK; // B_OK, or the failure (an errno-like code)
    std::string message;    // what failed, for the window; empty on success
    size_t rows = 0;        // rows written
    bool ok() const { return status == B_OK; }
};

// The table to write: the column titles, the number of rows, and each cell's text.
struct RowTable {
    std::vector<std::string> titles;
    size_t rows = 0;
    std::function<std::string_view(size_t row, size_t column)> cell;
};

// The format a name asks for: tab-separated for .tsv, .tab and .txt, CSV otherwise.
FieldFormat FormatForName(std::string_view name);

// Writes `table` to `path`. `progress` (optional) is called now and then with
// rows done and rows in all; answering false stops the writing (B_CANCELED,
// nothing written under `path`).
RowFileResult WriteRowFile(const std::string& path, FieldFormat format, const RowTable& table,
                           const std::function<bool(size_t done, size_t total)>& progress = {});

// A column list's table: its selected rows in the list's order, or all rows
// when one or none is selected. The list must stay unchanged while the table is used.
RowTable ListTable(const ColumnListView* list);

} // namespace kit
