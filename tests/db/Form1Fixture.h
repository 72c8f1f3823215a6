// The main window on the headless display against the private "snort"
// database: one clean database and one fresh window per test. The handlers
// run on the window's thread with the window locked, as the platform runs them.
#pragma once

#include "Connection.h"
#include "Form1.h"
#include "OutputCapture.h"
#include "SnortDb.h"

#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>

#include "TBox.h"
#include "TCheckBox.h"
#include "TStatusBar.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace form1test {

using Rows = std::vector<std::vector<std::string>>;

// The texts of every row of a list, column by column.
inline Rows ListRows(ColumnListView* list, int columns)
{
    Rows rows;
    for (int32 i = 0; i < list->CountItems(); ++i) {
        auto* item = dynamic_cast<CLVEasyItem*>(list->ItemAt(i));
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c)
            row.push_back(item != nullptr ? item->GetColumnContentText(c) : "<not a text row>");
        rows.push_back(row);
    }
    return rows;
}

// The middle of a list's row (its left part), in its window's coordinates.
inline BPoint RowMiddle(BWindow* window, ColumnListView* list, int32 index)
{
    return kit::headless::RunLocked(window, [&] {
        BRect r = list->ItemFrame(index);
        return list->ConvertToScreen(BPoint(r.left + 10, (r.top + r.bottom) / 2)) - window->Frame().LeftTop();
    });
}

// Waits for the analyst window of that title to show its answers (none waiting any more), letting
// `main` (which runs its requests) finish its work between looks; null when it never does.
template <class W> W* LoadedWindow(BWindow* main, const std::string& title)
{
    for (int i = 0; i < 1000; ++i) {
        kit::headless::WaitIdle(main);
        if (auto* w = dynamic_cast<W*>(kit::headless::FindWindow(title.c_str()))) {
            kit::headless::WaitIdle(w);
            if (kit::headless::RunLocked(w, [w] { return w->Loaded() && !w->Waiting(); }))
                return w;
        }
    }
    return nullptr;
}

// Empties a list as Refresh does, and releases the rows the list gives up.
inline void EmptyList(ColumnListView* list)
{
    std::vector<BListItem*> rows;
    for (int32 i = 0; i < list->CountItems(); ++i)
        rows.push_back(list->ItemAt(i));
    list->MakeEmpty();
    for (BListItem* row : rows)
        delete row;
}

// tools/pg-faults/server.sh, found from this file's place in the tree.
inline std::string ServerScript()
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/db/")) + "/tools/pg-faults/server.sh";
}

// Stops or starts the private server ("stop", "start"); true on success.
inline bool Server(const char* action)
{
    std::string command = ServerScript() + " " + action + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The server's log file (tools/pg.sh keeps it in the cluster's folder).
inline std::string ServerLogPath()
{
    const char* data = std::getenv("BRISVANE_PGDATA");
    return data != nullptr ? std::string(data) + "/log" : std::string();
}

inline std::streamoff ServerLogSize()
{
    std::ifstream log(ServerLogPath(), std::ios::ate);
    return log ? std::streamoff(log.tellg()) : 0;
}

// The statements that the server received from one backend after the log
// held `from` bytes, read from the server's own log (every connection of
// these tests logs its statements). The offset keeps out an earlier backend
// that had the same process id.
inline std::vector<std::string> LoggedStatements(int backendPid, std::streamoff from)
{
    std::vector<std::string> statements;
    if (ServerLogPath().empty()) {
        ADD_FAILURE() << "BRISVANE_PGDATA is not set: run the db tests through tools/pg.sh";
        return statements;
    }
    // Entries of the log: "<time> <zone> [pid] KIND:  text", further lines of
    // the text indented by a tab.
    struct Entry {
        int pid;
        std::string kind, text;
    };
    std::vector<Entry> entries;
    std::ifstream log(ServerLogPath());
    log.seekg(from);
    static const std::regex head(R"(^\S+ \S+ \S+ \[(\d+)\] (\w+):  (.*)$)");
    for (std::string line; std::getline(log, line);) {
        std::smatch m;
        if (std::regex_match(line, m, head))
            entries.push_back({std::stoi(m[1]), m[2], m[3]});
        else if (!entries.empty() && !line.empty() && line[0] == '\t')
            entries.back().text += "\n" + line.substr(1);
    }
    // log_statement logs a statement once it has been parsed; one that does
    // not parse shows only in the "STATEMENT" entry after its error. One that
    // failed later has both, and counts once.
    const std::string prefix = "statement: ";
    std::optional<std::string> lastLogged;
    for (const Entry& e : entries) {
        if (e.pid != backendPid)
            continue;
        if (e.kind == "LOG" && e.text.starts_with(prefix)) {
            statements.push_back(e.text.substr(prefix.size()));
            lastLogged = statements.back();
        } else if (e.kind == "STATEMENT") {
            if (lastLogged != e.text)
                statements.push_back(e.text);
            lastLogged.reset();
        }
    }
    return statements;
}

class Form1Db : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Every statement the window sends is logged by the server; a refused
        // connection must fail fast rather than wait for libpq's default.
        setenv("PGOPTIONS", "-c log_statement=all", 1);
        setenv("PGCONNECT_TIMEOUT", "10", 1);
    }

    // Runs fn on the window's thread with the window locked.
    template <class F> auto Run(F fn) { return kit::headless::RunLocked(form, fn); }

    void SetUp() override
    {
        db = std::make_unique<testdb::SnortDb>();
        db->Reset();
        logStart = ServerLogSize();
        form = new TForm1();
        form->Show();
        ASSERT_TRUE(kit::headless::WaitIdle(form));
    }

    void TearDown() override
    {
        if (kit::headless::IsAlive(form)) {
            Run([] { closeConnection(); });
            form->PostMessage(B_QUIT_REQUESTED);
            kit::headless::WaitGone(form);
        }
        closeConnection();
    }

    void SetServer(const std::string& host)
    {
        Run([&] { form->tcServerName->SetText(host.c_str()); });
    }
    void SetRows(const std::string& text)
    {
        Run([&] { form->tcRows->SetText(text.c_str()); });
    }
    void SetBoxes(bool tcp, bool udp, bool icmp, bool raw)
    {
        Run([&] {
            form->cboxTCP->SetValue(tcp);
            form->cboxUDP->SetValue(udp);
            form->cboxICMP->SetValue(icmp);
            form->cboxPortScans->SetValue(raw);
        });
    }
    // Connect to the private server (PGHOST) as the user would.
    void Connect(const char* host = std::getenv("PGHOST"))
    {
        SetServer(host != nullptr ? host : "");
        Run([&] { form->cbConnectInvoked(); });
    }
    void Refresh()
    {
        Run([&] { form->cbRefreshInvoked(); });
    }
    std::string Status()
    {
        return Run([&] { return std::string(form->tvStatus->Text()); });
    }
    std::string Title()
    {
        return Run([&] { return std::string(form->Title()); });
    }
    Rows Alerts()
    {
        return Run([&] { return ListRows(form->clvAlerts, 8); });
    }
    Rows Top()
    {
        return Run([&] { return ListRows(form->clvTop, 2); });
    }
    int BackendPid()
    {
        return Run([] { return PQbackendPID(conn.handle()); });
    }
    // What the window's current connection has sent since the test began
    // (without the markers of earlier calls). A
    // backend may write its log entry of a failed statement only after the
    // client has its answer; a marker query on the same connection makes sure
    // the entries before it are written, and is left out.
    std::vector<std::string> Sent()
    {
        const std::string marker = "SELECT 'end of what the window sent'";
        Run([&] { PQclear(PQexec(conn.handle(), marker.c_str())); });
        auto statements = LoggedStatements(BackendPid(), logStart);
        EXPECT_TRUE(!statements.empty() && statements.back() == marker) << "the marker query was not logged";
        std::erase(statements, marker);
        return statements;
    }

    kit::headless::TestApp app;
    std::unique_ptr<testdb::SnortDb> db;
    TForm1* form = nullptr;
    std::streamoff logStart = 0;
};

} // namespace form1test
