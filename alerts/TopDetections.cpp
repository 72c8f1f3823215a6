// topDetections / AddCLVItems: loads the source addresses with the most
// alerts, and their counts, into the top-detections list.
#include "AddressText.h"
#include "DemoItem.h"
#include "Form1.h"
#include "LoaderQuery.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <ColumnListView.h>

void TForm1::topDetections()
{
    AddCLVItems(clvTop);
}

// Appends one item per result row and does not clear the list itself; without a connection or a
// result it returns with the list as it was.
void TForm1::AddCLVItems(ColumnListView* list)
{
    std::optional<std::string> sql = buildSQL(1, tcRows->Text());
    if (conn == nullptr)
        return;
    alerts::PgResult result = alerts::runLoaderQuery(conn, sql, tvStatus);
    if (!result)
        return;

    const int fields = alerts::pq::nfields(result.get());
    const int rows = alerts::pq::ntuples(result.get());
    char address[alerts::kDottedQuadSize];
    for (int row = 0; row < rows; ++row) {
        // The buffer is shared by the rows, so it is emptied first.
        address[0] = '\0';
        const char* count = "";
        if (fields > 0)
            alerts::formatDottedQuad(alerts::pq::getvalue(result.get(), row, 0), address);
        // Column 0 is the address and column 1 the count; a result with fewer columns leaves the
        // empty defaults.
        if (fields > 1)
            count = alerts::pq::getvalue(result.get(), row, 1);
        list->AddItem(new DemoItem(0, false, false, address, count));
    }
}
