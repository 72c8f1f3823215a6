// The database connection of the main window: Connect, the connection attempt
// and the closing step of Quit. All of it runs on the main window's thread.
#include "Connection.h"

#include "Form1.h"
#include "PgHandle.h"
#include "TTextControl.h"
#include "TTextView.h"
#include "Trace.h"

#include <string>

PGconn* conn = nullptr;

namespace {

// Owns the handle that conn points to, so that a connection still open when
// the process ends (the window closed by its close box) is released too.
alerts::PgConnection& connectionOwner()
{
    static alerts::PgConnection owner;
    return owner;
}

}  // namespace

void closeConnection()
{
    connectionOwner().reset();
    conn = nullptr;
}

void TForm1::cbConnectInvoked()
{
    bool firstConnect = conn == nullptr;
    if (!firstConnect)
        closeConnection();
    else
        SetTitle((std::string(Title()) + " - " + tcServerName->Text()).c_str());
    serverConnect(tcServerName->Text(), "snort");
}

void TForm1::serverConnect(const char* host, const char* dbName)
{
    // Port, options, terminal, user and password are left to libpq's defaults
    // (its environment variables, service and password files).
    connectionOwner().reset(alerts::pq::setdbLogin(host, nullptr, nullptr, nullptr, dbName, nullptr, nullptr));
    conn = connectionOwner().get();
    if (alerts::pq::status(conn) == CONNECTION_BAD) {
        alerts::errorLine("Connection to database '%s' failed.\n", dbName);
        alerts::errorLine("%s", alerts::pq::errorMessage(conn));
        return;
    }
    tvStatus->SetText("Successfully connected.");
    alerts::traceLine("Connected ok \n");
}

void TForm1::getData(PGconn* connection, const char* sql)
{
    alerts::PgResult result = alerts::exec(connection, sql);
    if (alerts::status(result) != PGRES_TUPLES_OK) {
        alerts::errorLine("SELECT command failed\n");
        alerts::traceLine("The message was %s ok\n", alerts::pq::resStatus(alerts::status(result)));
    }
}
