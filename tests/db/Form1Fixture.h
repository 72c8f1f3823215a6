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

// The statements that the server received from one backend, read from the
// server's own log (every connection of these tests logs its statements).
inline std::vector<std::string> LoggedStatements(int backendPid)
{
    std::vector<std::string> statements;
    const char* data = std::getenv("BRISVANE_PGDATA");
    if (data == nullptr) {
        ADD_FAILURE() << "BRISVANE_PGDATA is not set: run the db tests through tools/pg.sh";
        return statements;
    }
    std::ifstream log(std::string(data) + "/log");
    const std::string tag = "[" + std::to_string(backendPid) + "] LOG:  statement: ";
    bool inStatement = false;
    for (std::string line; std::getline(log, line);) {
        if (size_t at = line.find(tag); at != std::string::npos) {
            statements.push_back(line.substr(at + tag.size()));
            inStatement = true;
        } else if (inStatement && !line.empty() && line[0] == '\t') {
            // The server writes the further lines of a statement indented by a tab.
            statements.back() += "\n" + line.substr(1);
        } else {
            inStatement = false;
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
        return Run([] { return PQbackendPID(conn); });
    }

    kit::headless::TestApp app;
    std::unique_ptr<testdb::SnortDb> db;
    TForm1* form = nullptr;
};

}  // namespace form1test
