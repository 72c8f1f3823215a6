// AddBigCLVItems: loads the latest alerts of the checked protocols into the
// alert list, newest first.
#include "AddressText.h"
#include "Connection.h"
#include "Form1.h"
#include "LoaderQuery.h"
#include "MainItems.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <ColumnListView.h>

#include <cstdlib>

void TForm1::AddBigCLVItems(ColumnListView* list)
{
    std::optional<std::string> sql = buildSQL(2, tcRows->Text());
    // "None" (no protocol checked) goes to the server too, which rejects it.
    char source[alerts::kDottedQuadSize];
    char destination[alerts::kDottedQuadSize];
    loadRows(conn, sql, tvStatus, list, [&](const alerts::Rows& result) {
        const int fields = result.fields();
        // Texts in list-column order; the result's texts stay valid until it is
        // released, and the row copies them.
        const char* texts[8] = {"", "", "", "", "", "", "", ""};
        for (int field = 0; field < fields && field < 9; ++field) {
            const char* value = result.text(0, field);
            switch (field) {
            case 0: texts[0] = value; break;
            case 1: break; // the event number is not shown
            case 2: texts[1] = value; break;
            case 3: texts[2] = value; break;
            case 4:
                alerts::formatDottedQuad(value, source);
                texts[3] = source;
                break;
            case 5: texts[4] = value; break;
            case 6:
                alerts::formatDottedQuad(value, destination);
                texts[5] = destination;
                break;
            case 7: texts[6] = value; break;
            case 8: texts[7] = value; break;
            }
        }
        auto* item = new MainItems(0, false, false, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5],
                                   texts[6], texts[7]);
        if (fields > 1) {
            item->sensor = std::strtoll(result.text(0, 0), nullptr, 10);
            item->event = std::strtoll(result.text(0, 1), nullptr, 10);
        }
        return item;
    });
}
