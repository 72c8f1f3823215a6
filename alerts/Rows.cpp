/*
 * Gives access to a libpq result held in fResult, with row and field numbers passed straight on,
 * and can also build such a result from plain texts without running a query.
 */
#include "Rows.h"

#include "LibPq.h"

namespace alerts {

void Rows::Clear::operator()(pg_result* result) const { pq::clear(result); }

int Rows::count() const { return pq::ntuples(fResult.get()); }

int Rows::fields() const { return pq::nfields(fResult.get()); }

const char* Rows::text(int row, int field) const { return pq::getvalue(fResult.get(), row, field); }

bool Rows::isNull(int row, int field) const { return pq::getisnull(fResult.get(), row, field); }

Rows Rows::fromTexts(int fields, const std::vector<std::vector<std::optional<std::string>>>& rows)
{
    Rows made(pq::makeTextResult(fields));
    // If no result could be made, the loop is skipped and the returned Rows holds null.
    for (std::size_t row = 0; row < rows.size() && made.fResult != nullptr; ++row) {
        for (int field = 0; field < fields; ++field) {
            // Short rows are padded with nulls and extra values are ignored: with 3 fields, a row
            // of 2 texts gets a null in field 2.
            const std::optional<std::string>* value = std::size_t(field) < rows[row].size()
                                                          ? &rows[row][std::size_t(field)]
                                                          : nullptr;
            // A length of -1 marks a null for libpq, while an empty text goes in with length 0, so
            // the two stay distinct.
            if (value != nullptr && value->has_value())
                pq::setvalue(made.fResult.get(), int(row), field, (*value)->c_str(), int((*value)->size()));
            else
                pq::setvalue(made.fResult.get(), int(row), field, nullptr, -1);
        }
    }
    return made;
}

} // namespace alerts
