// topDetections / AddCLVItems: loads the source addresses with the most
// alerts, and their counts, into the top-detections list.
#include "AddressText.h"
#include "Connection.h"
#include "DemoItem.h"
#include "Form1.h"
#include "LoaderQuery.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <ColumnListView.h>

void TForm1::topDetections() { AddCLVItems(clvTop); }

void TForm1::AddCLVItems(ColumnListView* list)
{
    std::optional<std::string> sql = buildSQL(1, tcRows->Text());
    char address[alerts::kDottedQuadSize];
    loadRows(conn, sql, tvStatus, list, [&](const alerts::Rows& result) {
        const int fields = result.fields();
        address[0] = '\0';
        const char* count = "";
        if (fields > 0)
            alerts::formatDottedQuad(result.text(0, 0), address);
        if (fields > 1)
            count = result.text(0, 1);
        return new DemoItem(0, false, false, address, count);
    });
}
