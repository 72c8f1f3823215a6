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
    // A full load for the model keeps each row's key, type and time stamp as well.
    loadRows(conn, sql, tvStatus, list, [this](const alerts::Rows& result) {
        const char* values[alerts::kAlertRowFields];
        result.texts(0, values);
        if (fCapture) {
            if (std::optional<alerts::ConsoleModel::ListRow> row = alerts::ConsoleModel::listRow(values))
                fListRows.push_back(std::move(*row));
            else
                fListRowsRead = false;
        }
        return new MainItems(values);
    });
}
