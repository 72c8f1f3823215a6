// Connect and the closing step of Quit, on the real private server.
#include "Form1Fixture.h"

#include <chrono>
#include <thread>

using namespace form1test;

namespace {

class Connection : public Form1Db {
protected:
    // Waits (bounded) until the server no longer lists the backend: a closed
    // handle's backend goes away shortly after the client hangs up.
    bool BackendGone(int pid)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string query = "SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid);
        while (db->Value(query) != "0") {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

} // namespace

TEST_F(Connection, UnreachableHostReportsOnStandardErrorOnly)
{
    ASSERT_EQ(Title(), "Brisvane 0.05");
    OutputCapture out;
    Connect("127.0.0.2"); // loopback, but the server listens on 127.0.0.1 only
    out.Stop();

    auto err = OutputCapture::Lines(out.Err());
    ASSERT_GE(err.size(), 2u) << out.Err();
    EXPECT_EQ(err[0], "Connection to database 'snort' failed.");
    EXPECT_NE(out.Err().find("127.0.0.2"), std::string::npos) << "libpq's own text follows";
    EXPECT_TRUE(out.Err().ends_with("\n"));
    EXPECT_EQ(out.Out(), "");
    // The status line says it too: the report's first line and libpq's first line.
    EXPECT_TRUE(Status().starts_with("Connection to database 'snort' failed. ")) << Status();
    EXPECT_EQ(Status(), "Connection to database 'snort' failed. " + err[1]);
    EXPECT_EQ(Title(), "Brisvane 0.05 - 127.0.0.2");
    EXPECT_NE(Run([] { return conn.handle(); }), nullptr) << "the failed handle is kept";

    // A second attempt does not extend the title again.
    Connect("127.0.0.3");
    EXPECT_EQ(Title(), "Brisvane 0.05 - 127.0.0.2");

    // Refresh on the failed handle: every loader fails, and the lists stay empty.
    ASSERT_TRUE(db->AddSensor(1));
    ASSERT_TRUE(db->AddAlert({}));
    OutputCapture refresh;
    Refresh();
    refresh.Stop();
    EXPECT_TRUE(Status().starts_with("PGRES_FATAL_ERROR: ")) << Status();
    EXPECT_EQ(Alerts(), Rows{});
    EXPECT_EQ(Top(), Rows{});
    EXPECT_EQ(refresh.Err(), "SELECT command failed\nSELECT command failed\nSELECT command failed\n");
}

TEST_F(Connection, SuccessShowsInStatusAndTrace)
{
    OutputCapture out;
    Connect();
    out.Stop();
    EXPECT_EQ(out.Out(), "Connected ok \n");
    EXPECT_EQ(out.Err(), "");
    EXPECT_EQ(Status(), "Successfully connected.");
    EXPECT_EQ(Title(), std::string("Brisvane 0.05 - ") + std::getenv("PGHOST"));
    EXPECT_EQ(Run([] { return PQstatus(conn.handle()); }), CONNECTION_OK);
}

TEST_F(Connection, SecondConnectClosesTheFirstHandle)
{
    Connect();
    int first = BackendPid();
    ASSERT_GT(first, 0);
    Connect();
    int second = BackendPid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_TRUE(BackendGone(first));
    EXPECT_EQ(Title(), std::string("Brisvane 0.05 - ") + std::getenv("PGHOST"));

    // After a failed attempt, a good one also replaces the handle.
    Connect("127.0.0.2");
    EXPECT_TRUE(BackendGone(second));
    Connect();
    EXPECT_EQ(Status(), "Successfully connected.");
    EXPECT_EQ(Title(), std::string("Brisvane 0.05 - ") + std::getenv("PGHOST"));
}

TEST_F(Connection, EmptyHostUsesLibpqDefaultHost)
{
    Connect("");
    EXPECT_EQ(Title(), "Brisvane 0.05 - ");
    EXPECT_EQ(Status(), "Successfully connected."); // PGHOST names the private server
}

TEST_F(Connection, QuitBeforeConnectOnlyQuits)
{
    Run([&] { form->mQuitInvoked(); });
    EXPECT_TRUE(kit::headless::WaitGone(form));
    EXPECT_EQ(conn, nullptr);
}

TEST_F(Connection, QuitClosesTheConnection)
{
    Connect();
    int pid = BackendPid();
    Run([&] { form->mQuitInvoked(); });
    EXPECT_TRUE(kit::headless::WaitGone(form));
    EXPECT_EQ(conn, nullptr);
    EXPECT_TRUE(BackendGone(pid));
}
