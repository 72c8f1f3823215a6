// AddBigCLVItems: loads the latest alerts of the checked protocols into the
// alert list, newest first.
#include "Connection.h"
#include "Form1.h"
#include "LoaderQuery.h"
#include "MainItems.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <ColumnListView.h>

void TForm1::AddBigCLVItems(ColumnListView* list)
{
    std::optional<std::string> sql = buildSQL(2, tcRows->Text());
    // "None" (no protocol checked) goes to the server too, which rejects it. Every branch of the
    // query answers the alert row's fields in their order.
    loadRows(conn, sql, tvStatus, list, [](const alerts::Rows& result) {
        const char* values[alerts::kAlertRowFields];
        result.texts(0, values);
        return new MainItems(values);
    });
}
