// libpq, loaded the first time the program talks to the database instead of when the
// process starts: the library and what it brings along (TLS, Kerberos, LDAP) take longer
// to load than the whole window takes to build, and a window that is only looked at never
// needs them. The functions below stand for the libpq calls of the same name; until the
// library is loaded, the first of them loads it (once, from any thread).
//
// When libpq cannot be loaded, connecting fails with the loader's reason as the error
// message, and the other calls behave as libpq does for a missing connection or result.
// Private to the alerts library (its include folder is not exported): only its sources
// see this header and libpq-fe.h.
#pragma once

#include <libpq-fe.h>

namespace alerts::pq {

PGconn* setdbLogin(const char* host, const char* port, const char* options, const char* tty, const char* dbName,
                   const char* login, const char* password);
ConnStatusType status(const PGconn* connection);
const char* errorMessage(const PGconn* connection);
void finish(PGconn* connection);
// The connection's socket (-1 without one), and the cancel request for a query in flight: made
// for use from another thread than the one waiting on the query (a PGcancel is used by one thread
// at a time; PQcancel is safe to call while the connection is in use).
int socket(const PGconn* connection);
PGcancel* getCancel(PGconn* connection);
bool cancel(PGcancel* request);
void freeCancel(PGcancel* request);

PGresult* exec(PGconn* connection, const char* sql);
ExecStatusType resultStatus(const PGresult* result);
const char* resStatus(ExecStatusType status);
void clear(PGresult* result);
int nfields(const PGresult* result);
int ntuples(const PGresult* result);
const char* getvalue(const PGresult* result, int row, int field);
int getlength(const PGresult* result, int row, int field);

// Reading a result row by row (libpq's single-row mode).
int sendQuery(PGconn* connection, const char* sql);
int setSingleRowMode(PGconn* connection);
PGresult* getResult(PGconn* connection);
// PQexecParams with text parameters (types inferred by the server) and text results.
PGresult* execParams(PGconn* connection, const char* sql, int count, const char* const* values);
bool getisnull(const PGresult* result, int row, int field);
const char* resultErrorMessage(const PGresult* result);
// A result made here rather than by a server (null when libpq is missing or memory is short): text
// fields named "1", "2", ..., filled with setvalue (a null value: a null field).
PGresult* makeTextResult(int fields);
bool setvalue(PGresult* result, int row, int field, const char* value, int length);

} // namespace alerts::pq
