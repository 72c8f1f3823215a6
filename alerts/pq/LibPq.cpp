/*
 * Loads libpq at run time and forwards each wrapper to the function found there, so the program
 * can start where the library is absent. The first wrapper that needs the table loads it, and the
 * outcome, success or failure, holds until the process ends. Wrappers that may run without the
 * library check the loaded flag and answer with a failure value; those that take a result or
 * cancel request rely on the handle, because a non-null one can only have come from a loaded
 * library. Callers thus see a missing library as a failed connection, with the reason in
 * errorMessage.
 */
#include "LibPq.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace alerts::pq {

namespace {

// The soname of libpq's stable interface (every libpq since PostgreSQL 8.0).
constexpr const char* kLibrary = "libpq.so.5";

// The types come from libpq's own declarations through decltype, which does not use the functions
// and so creates no link dependency. Pointers may be partly filled after a failed load; only
// loaded tells whether they can be called.
struct Api {
    decltype(&PQsetdbLogin) setdbLogin = nullptr;
    decltype(&PQstatus) status = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQfinish) finish = nullptr;
    decltype(&PQsocket) socket = nullptr;
    decltype(&PQgetCancel) getCancel = nullptr;
    decltype(&PQcancel) cancel = nullptr;
    decltype(&PQfreeCancel) freeCancel = nullptr;
    decltype(&PQexec) exec = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQresStatus) resStatus = nullptr;
    decltype(&PQclear) clear = nullptr;
    decltype(&PQnfields) nfields = nullptr;
    decltype(&PQntuples) ntuples = nullptr;
    decltype(&PQgetvalue) getvalue = nullptr;
    decltype(&PQgetlength) getlength = nullptr;
    decltype(&PQsendQuery) sendQuery = nullptr;
    decltype(&PQsetSingleRowMode) setSingleRowMode = nullptr;
    decltype(&PQgetResult) getResult = nullptr;
    decltype(&PQexecParams) execParams = nullptr;
    decltype(&PQgetisnull) getisnull = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQmakeEmptyPGresult) makeEmptyPGresult = nullptr;
    decltype(&PQsetResultAttrs) setResultAttrs = nullptr;
    decltype(&PQsetvalue) setvalue = nullptr;
    bool loaded = false;
    std::string error; // why loading failed, as a libpq error message (ends in a newline)
};

// Looks up one function and reports whether it was found. Only the first missing name is kept in
// error, as later failures find it filled.
template <typename F> bool resolve(void* library, const char* name, F* function, std::string* error)
{
    *function = reinterpret_cast<F>(dlsym(library, name));
    if (*function == nullptr && error->empty())
        *error = std::string("libpq has no ") + name + "\n";
    return *function != nullptr;
}

// Loads libpq and finds its functions. The library stays loaded until the process ends:
// results and connections may be released as late as the static destructors.
Api loadApi()
{
    Api a;
    // RTLD_NOW makes unresolved symbols fail here, where the error can be reported, and not at
    // some later call. RTLD_LOCAL keeps libpq's symbols from serving other libraries loaded later.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror clears its message when read, so it is called once and the pointer kept.
        const char* why = dlerror();
        a.error = std::string("could not load ") + kLibrary + ": " + (why != nullptr ? why : "unknown error") + "\n";
        return a;
    }
    bool ok = resolve(library, "PQsetdbLogin", &a.setdbLogin, &a.error);
    // The call stands before "&& ok" so that it runs even after an earlier failure. In the other
    // order the first missing function would leave the rest unresolved. One missing function is
    // enough to leave loaded false.
    ok = resolve(library, "PQstatus", &a.status, &a.error) && ok;
    ok = resolve(library, "PQerrorMessage", &a.errorMessage, &a.error) && ok;
    ok = resolve(library, "PQfinish", &a.finish, &a.error) && ok;
    ok = resolve(library, "PQsocket", &a.socket, &a.error) && ok;
    ok = resolve(library, "PQgetCancel", &a.getCancel, &a.error) && ok;
    ok = resolve(library, "PQcancel", &a.cancel, &a.error) && ok;
    ok = resolve(library, "PQfreeCancel", &a.freeCancel, &a.error) && ok;
    ok = resolve(library, "PQexec", &a.exec, &a.error) && ok;
    ok = resolve(library, "PQresultStatus", &a.resultStatus, &a.error) && ok;
    ok = resolve(library, "PQresStatus", &a.resStatus, &a.error) && ok;
    ok = resolve(library, "PQclear", &a.clear, &a.error) && ok;
    ok = resolve(library, "PQnfields", &a.nfields, &a.error) && ok;
    ok = resolve(library, "PQntuples", &a.ntuples, &a.error) && ok;
    ok = resolve(library, "PQgetvalue", &a.getvalue, &a.error) && ok;
    ok = resolve(library, "PQgetlength", &a.getlength, &a.error) && ok;
    ok = resolve(library, "PQsendQuery", &a.sendQuery, &a.error) && ok;
    ok = resolve(library, "PQsetSingleRowMode", &a.setSingleRowMode, &a.error) && ok;
    ok = resolve(library, "PQgetResult", &a.getResult, &a.error) && ok;
    ok = resolve(library, "PQexecParams", &a.execParams, &a.error) && ok;
    ok = resolve(library, "PQgetisnull", &a.getisnull, &a.error) && ok;
    ok = resolve(library, "PQresultErrorMessage", &a.resultErrorMessage, &a.error) && ok;
    ok = resolve(library, "PQmakeEmptyPGresult", &a.makeEmptyPGresult, &a.error) && ok;
    ok = resolve(library, "PQsetResultAttrs", &a.setResultAttrs, &a.error) && ok;
    ok = resolve(library, "PQsetvalue", &a.setvalue, &a.error) && ok;
    a.loaded = ok;
    return a;
}

// Loaded by the first call from any thread (a function-local static is made once) and
// never destroyed: connections and results still held by static owners are released
// through it while the static destructors run, in whatever order they run.
const Api& api()
{
    // A union does not destroy its members by itself, and the empty destructor leaves the Api
    // alone. The error text therefore stays valid too, so errorMessage can hand out its pointer.
    union Table {
        Api api;
        Table() : api(loadApi()) {}
        ~Table() {}
    };
    static const Table table;
    return table.api;
}

} // namespace

PGconn* setdbLogin(const char* host, const char* port, const char* options, const char* tty, const char* dbName,
                   const char* login, const char* password)
{
    const Api& a = api();
    // Null means the library is not loaded or libpq could not allocate a connection. A non-null
    // connection may still have failed, so status() has to be checked, and finish() is due either
    // way.
    return a.loaded ? a.setdbLogin(host, port, options, tty, dbName, login, password) : nullptr;
}

ConnStatusType status(const PGconn* connection)
{
    const Api& a = api();
    return a.loaded ? a.status(connection) : CONNECTION_BAD;
}

const char* errorMessage(const PGconn* connection)
{
    const Api& a = api();
    // Without the library the connection is ignored and the load error is returned, so a caller
    // holding a null connection still learns why.
    return a.loaded ? a.errorMessage(connection) : a.error.c_str();
}

void finish(PGconn* connection)
{
    // A connection exists only when the library was loaded.
    if (connection != nullptr)
        api().finish(connection);
}

int socket(const PGconn* connection)
{
    const Api& a = api();
    return a.loaded && connection != nullptr ? a.socket(connection) : -1;
}

// The request is a separate object that the caller releases with freeCancel().
PGcancel* getCancel(PGconn* connection)
{
    const Api& a = api();
    return a.loaded && connection != nullptr ? a.getCancel(connection) : nullptr;
}

bool cancel(PGcancel* request)
{
    if (request == nullptr)
        return false;
    char error[256];
    // True means only that the request was sent; whether the query stopped shows in its own
    // result. The error text is required by libpq but dropped here.
    return api().cancel(request, error, int(sizeof error)) != 0;
}

void freeCancel(PGcancel* request)
{
    if (request != nullptr)
        api().freeCancel(request);
}

PGresult* exec(PGconn* connection, const char* sql)
{
    const Api& a = api();
    // The caller owns the result and releases it with clear(). A null result needs no separate
    // check, as resultStatus() reports it as a fatal error.
    return a.loaded ? a.exec(connection, sql) : nullptr;
}

ExecStatusType resultStatus(const PGresult* result)
{
    return result != nullptr ? api().resultStatus(result) : PGRES_FATAL_ERROR;
}

const char* resStatus(ExecStatusType status)
{
    const Api& a = api();
    if (a.loaded)
        return a.resStatus(status);
    // libpq's own names, for the one status that can be reported without it.
    return status == PGRES_FATAL_ERROR ? "PGRES_FATAL_ERROR" : "invalid ExecStatusType code";
}

void clear(PGresult* result)
{
    if (result != nullptr)
        api().clear(result);
}

int nfields(const PGresult* result) { return result != nullptr ? api().nfields(result) : 0; }

int ntuples(const PGresult* result) { return result != nullptr ? api().ntuples(result) : 0; }

const char* getvalue(const PGresult* result, int row, int field)
{
    // For an SQL null libpq gives an empty string, so getisnull() is needed to tell the two apart.
    // Null comes back only when there is no result. The text belongs to the result and ends with
    // clear().
    return result != nullptr ? api().getvalue(result, row, field) : nullptr;
}

int getlength(const PGresult* result, int row, int field)
{
    return result != nullptr ? api().getlength(result, row, field) : 0;
}

// Starts a query without waiting for its result; 1 means it was sent, 0 that it failed. The
// results are then fetched with getResult() until that returns null, before another query is sent.
int sendQuery(PGconn* connection, const char* sql)
{
    const Api& a = api();
    return a.loaded && connection != nullptr ? a.sendQuery(connection, sql) : 0;
}

// Has to come right after a successful sendQuery() and before the first getResult(), otherwise
// libpq refuses it and returns 0. Rows then arrive one per result.
int setSingleRowMode(PGconn* connection)
{
    const Api& a = api();
    return a.loaded && connection != nullptr ? a.setSingleRowMode(connection) : 0;
}

PGresult* getResult(PGconn* connection)
{
    const Api& a = api();
    // Null is also how libpq says that the query is finished, so a loop over results ends at once
    // when there is no library or connection.
    return a.loaded && connection != nullptr ? a.getResult(connection) : nullptr;
}

// The array values holds count null-terminated texts, for $1 onwards; a null pointer in it sends
// an SQL null.
PGresult* execParams(PGconn* connection, const char* sql, int count, const char* const* values)
{
    const Api& a = api();
    // Text parameters whose types the server infers; results as text.
    return a.loaded ? a.execParams(connection, sql, count, nullptr, values, nullptr, nullptr, 0) : nullptr;
}

bool getisnull(const PGresult* result, int row, int field)
{
    // A missing result answers false, so false alone does not prove that there is a value.
    return result != nullptr && api().getisnull(result, row, field) != 0;
}

const char* resultErrorMessage(const PGresult* result)
{
    return result != nullptr ? api().resultErrorMessage(result) : "";
}

// Builds a result without a server: columns of type text and no rows, which setvalue() then adds.
// The caller releases it with clear(). Zero or negative fields give a result without columns.
PGresult* makeTextResult(int fields)
{
    const Api& a = api();
    if (!a.loaded)
        return nullptr;
    PGresult* result = a.makeEmptyPGresult(nullptr, PGRES_TUPLES_OK);
    if (result == nullptr)
        return nullptr;
    std::vector<std::string> names;
    std::vector<PGresAttDesc> attributes(size_t(fields < 0 ? 0 : fields));
    // The attributes point into these strings. Without the reserve, growth would move them and
    // leave the earlier name pointers dangling, as short texts are stored inside the string
    // object.
    names.reserve(attributes.size());
    for (size_t i = 0; i < attributes.size(); ++i) {
        // Columns are named by position, so three fields are called 1, 2 and 3.
        names.push_back(std::to_string(i + 1));
        attributes[i].name = names.back().data();
        attributes[i].typid = 25; // text
        // -1 stands for a variable length, and in atttypmod for no type modifier.
        attributes[i].typlen = -1;
        attributes[i].atttypmod = -1;
    }
    // libpq copies the names and descriptions into the result, so both vectors may go when the
    // function returns.
    if (a.setResultAttrs(result, fields, attributes.data()) == 0) {
        a.clear(result);
        return nullptr;
    }
    return result;
}

bool setvalue(PGresult* result, int row, int field, const char* value, int length)
{
    // A row equal to the current row count appends a row, so rows have to be filled in order from
    // 0; a higher row fails. A null value or length -1 stores an SQL null. libpq copies the bytes
    // and does not write to them, which is why the const_cast is acceptable.
    return result != nullptr && api().setvalue(result, row, field, const_cast<char*>(value), length) != 0;
}

} // namespace alerts::pq
