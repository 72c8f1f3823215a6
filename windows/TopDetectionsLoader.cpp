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

void TForm1::topDetections()
{
    AddCLVItems(clvTop);
}

void TForm1::AddCLVItems(ColumnListView* list)
{
    std::optional<std::string> sql = buildSQL(1, tcRows->Text());
    std::optional<alerts::Rows> result = runLoaderQuery(conn, sql, tvStatus);
    if (!result)
        return;

    const int fields = result->fields();
    const int rows = result->count();
    char address[alerts::kDottedQuadSize];
    for (int row = 0; row < rows; ++row) {
        address[0] = '\0';
        const char* count = "";
        if (fields > 0)
            alerts::formatDottedQuad(result->text(row, 0), address);
        if (fields > 1)
            count = result->text(row, 1);
        list->AddItem(new DemoItem(0, false, false, address, count));
    }
}
