/*
 * Hands the pointer that fResult goes on owning to the pq functions; row and field numbers pass
 * through unchanged, counted from zero as in libpq.
 */
#include "Rows.h"

#include "LibPq.h"

namespace alerts {

void Rows::Clear::operator()(pg_result* result) const { pq::clear(result); }

int Rows::count() const { return pq::ntuples(fResult.get()); }

int Rows::fields() const { return pq::nfields(fResult.get()); }

const char* Rows::text(int row, int field) const { return pq::getvalue(fResult.get(), row, field); }

bool Rows::isNull(int row, int field) const { return pq::getisnull(fResult.get(), row, field); }

} // namespace alerts
