// Owning handles for libpq's connection and result objects, so that every path
// that obtains one releases it. Only alerts/ includes libpq-fe.h.
#pragma once

#include "LibPq.h"

#include <memory>

namespace alerts {

struct PgConnectionCloser {
    void operator()(PGconn* c) const { pq::finish(c); }
};
struct PgResultClearer {
    void operator()(PGresult* r) const { pq::clear(r); }
};

using PgConnection = std::unique_ptr<PGconn, PgConnectionCloser>;
using PgResult = std::unique_ptr<PGresult, PgResultClearer>;

// Runs one statement and waits for its result. libpq hands back NULL for a
// missing or broken handle; the wrapper then holds nothing, and status() reads
// that as PGRES_FATAL_ERROR, as PQresultStatus(NULL) does.
inline PgResult exec(PGconn* connection, const char* sql) { return PgResult(pq::exec(connection, sql)); }

inline ExecStatusType status(const PgResult& result) { return pq::resultStatus(result.get()); }

}  // namespace alerts
