// The database connection of the main window: Connect, the connection attempt
// and the closing step of Quit. All of it runs on the main window's thread.
#include "Connection.h"

#include "Form1.h"
#include "TTextControl.h"
#include "TTextView.h"
#include "Trace.h"

#include <string>

// Made before any code runs, so it never depends on the order of start-up. A
// connection still open at exit (the window closed by its close box) is closed
// when the process ends.
constinit alerts::Session conn;

void closeConnection() { conn.close(); }

void TForm1::cbConnectInvoked()
{
    if (conn != nullptr)
        closeConnection();
    else
        SetTitle((std::string(Title()) + " - " + tcServerName->Text()).c_str());
    serverConnect(tcServerName->Text(), "snort");
}

void TForm1::serverConnect(const char* host, const char* dbName)
{
    if (std::optional<alerts::FailureReport> failure = conn.open(host, dbName)) {
        reportFailure(tvStatus, *failure);
        // The status line says it as well: the first line of the report and libpq's first line.
        const std::string& error = failure->error;
        const size_t end = error.find('\n');
        std::string status = error.substr(0, end);
        if (end != std::string::npos) {
            const std::string reason = alerts::firstLine(error.c_str() + end + 1);
            if (!reason.empty())
                status += " " + reason;
        }
        tvStatus->SetText(status.c_str());
        return;
    }
    tvStatus->SetText("Successfully connected.");
    rememberServer(host);
    traceLine("Connected ok \n");
}

void TForm1::getData(const alerts::Session& connection, const char* sql)
{
    alerts::QueryOutcome outcome = connection.run(std::string(sql != nullptr ? sql : ""));
    // The two lines of a failed load, without the status line.
    if (auto* failure = std::get_if<alerts::FailureReport>(&outcome)) {
        errorLine("%s", failure->error.c_str());
        traceLine("%s", failure->trace.c_str());
    }
}
