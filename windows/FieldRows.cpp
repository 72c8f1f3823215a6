/*
 * Copies a query result into plain rows of optional texts, row by row and field by field, so that
 * a null stays distinct from an empty text.
 */
#include "FieldRows.h"

alerts::FieldRows FieldRowsOf(const alerts::Rows& rows)
{
    alerts::FieldRows out;
    out.reserve(size_t(rows.count()));
    for (int row = 0; row < rows.count(); ++row) {
        alerts::FieldRow& fields = out.emplace_back();
        fields.reserve(size_t(rows.fields()));
        for (int field = 0; field < rows.fields(); ++field) {
            if (rows.isNull(row, field))
                fields.emplace_back(std::nullopt);
            else
                fields.emplace_back(rows.text(row, field));
        }
    }
    return out;
}
