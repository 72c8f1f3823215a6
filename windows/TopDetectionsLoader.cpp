// topDetections / AddCLVItems: loads the source addresses with the most
// alerts, and their counts, into the top-detections list.
#include "AddressText.h"
#include "Connection.h"
#include "DemoItem.h"
#include "Form1.h"
#include "Layout.h"
#include "LoaderQuery.h"
#include "QueryText.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <ColumnListView.h>

#include <string>
#include <vector>

void TForm1::topDetections() { AddCLVItems(clvTop); }

namespace {

// The address buffer is the caller's and is overwritten for each row. It is emptied first, so a
// result without fields doesn't show the previous row's address.
CLVListItem* makeTopItem(const alerts::Rows& result, int row, char (&address)[alerts::kDottedQuadSize])
{
    const int fields = result.fields();
    address[0] = '\0';
    const char* count = "";
    if (fields > 0)
        alerts::formatDottedQuad(result.text(row, 0), address);
    if (fields > 1)
        count = result.text(row, 1);
    return new DemoItem(0, false, false, address, count);
}

} // namespace

// While capturing, the full result is fetched and kept in fTopRows; otherwise loadRows fills the
// list from the limited statement.
void TForm1::AddCLVItems(ColumnListView* list)
{
    std::optional<std::string> sql = buildSQL(1, tcRows->Text());
    char address[alerts::kDottedQuadSize];
    if (fCapture && sql) {
        // For the model: every address's count (the same statement without its limit), of which
        // the list shows the first Last.
        const int32 limit = alerts::parseRowLimit(tcRows->Text()).value_or(0);
        std::optional<alerts::Rows> rows = runLoaderQuery(conn, alerts::topDetectionsQuery(), tvStatus);
        // On failure both the list and fTopRows stay as they were.
        if (!rows)
            return;
        std::vector<BListItem*> items;
        // With a limit of 10 and 250 rows, the list gets ten items and fTopRows keeps all 250. A
        // limit that doesn't parse counts as 0.
        for (int row = 0; row < rows->count() && row < limit; ++row)
            items.push_back(makeTopItem(*rows, row, address));
        list->AddList(items, list->CountItems());
        // Moved only now, because the loop above still reads the rows.
        fTopRows = std::move(rows);
        return;
    }
    loadRows(conn, sql, tvStatus, list, [&](const alerts::Rows& result) { return makeTopItem(result, 0, address); });
}

// Rebuilds the list from the model's counts without a query. The old items go first, so the new
// ones start at index 0.
void TForm1::showTopFromModel()
{
    EmptyAndRelease(clvTop);
    char address[alerts::kDottedQuadSize];
    std::vector<BListItem*> items;
    for (const alerts::ConsoleModel::TopRow& row : fModel.top()) {
        alerts::formatDottedQuad(row.source.c_str(), address);
        items.push_back(new DemoItem(0, false, false, address, std::to_string(row.count).c_str()));
    }
    clvTop->AddList(items, 0);
}
