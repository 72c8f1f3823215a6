// A search's plan on the real server, run as the main window runs the Find window's request: every
// way of the plan (nothing can match, the ids' own index, the walk along the time stamps) answers
// exactly the rows of the plain statement, in its order, ties and the limit included; a search that
// no signature or sensor row can meet sends no statement that reads the alerts.
#include "FindRequest.h"
#include "Form1Fixture.h"

#include <FindCriteria.h>
#include <FindQuery.h>
#include <Rows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

using namespace form1test;
using alerts::FindPlan;
using testdb::Proto;

namespace {

using Texts = std::vector<std::vector<std::string>>; // every field of every row, as the server gave it

// Copies a result into plain strings, so that two results can be compared with == for content,
// order and number of rows at once. A null field becomes "<null>" and so stays apart from an empty
// text.
Texts AllTexts(const alerts::Rows& rows)
{
    Texts texts;
    for (int row = 0; row < rows.count(); ++row) {
        // The reference t points into texts and holds until the next emplace_back, which may move
        // the rows, so it is not kept beyond one pass of the loop.
        auto& t = texts.emplace_back();
        for (int field = 0; field < rows.fields(); ++field)
            t.push_back(rows.isNull(row, field) ? "<null>" : rows.text(row, field));
    }
    return texts;
}

// The texts of the statements one backend ran through the extended protocol (PQexecParams logs
// "execute <unnamed>: ..."), from the server's log after it held `from` bytes.
std::vector<std::string> ExecutedStatements(int backendPid, std::streamoff from)
{
    // Reads the log as a small state machine: a line with a head starts an entry and ends the one
    // before it, a line that begins with a tab continues the entry. The statements come back in
    // the order in which the server logged them, without the prefix.
    std::vector<std::string> statements;
    std::ifstream log(ServerLogPath());
    // Entries before `from` belong to earlier work. A continuation line met before any head is
    // dropped, because inStatement starts as false.
    log.seekg(from);
    // Three words without spaces, the process id in brackets, the severity, a colon, two spaces
    // and the text. "2026-01-01 12:00:00.000 UTC [4711] LOG:  execute <unnamed>: SELECT 1" gives
    // 4711, LOG and "execute <unnamed>: SELECT 1". Another log_line_prefix on the server would
    // match nothing and leave the result empty.
    static const std::regex head(R"(^\S+ \S+ \S+ \[(\d+)\] (\w+):  (.*)$)");
    const std::string prefix = "execute <unnamed>: ";
    bool inStatement = false;
    for (std::string line; std::getline(log, line);) {
        std::smatch m;
        if (std::regex_match(line, m, head)) {
            const std::string text = m[3];
            // Set anew at every head, so an entry of another backend, or a DETAIL entry with the
            // parameters, also stops the collecting of continuation lines. Without this their
            // lines would be added to the last wanted statement.
            inStatement = std::stoi(m[1]) == backendPid && m[2] == "LOG" && text.starts_with(prefix);
            if (inStatement)
                statements.push_back(text.substr(prefix.size()));
        } else if (inStatement && !line.empty() && line[0] == '\t') {
            // The server puts a tab after each line break inside a logged message. The tab is
            // taken off and the line break, which getline removed, is put back, so the text is the
            // statement as it was sent.
            statements.back() += "\n" + line.substr(1);
        }
    }
    return statements;
}

// Holds one set of alerts for all tests of the plan, and two ways to ask for them: Plain runs the
// single statement that serves as the reference, Planned runs the whole request. The row counts
// and keys in the tests depend on this data, so an alert added here changes many expectations.
class FindPlanDb : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        // Only sensors 1 and 2 get a row. An alert below names sensor 3 as well, which can
        // therefore be searched by its number but not by a host name.
        ASSERT_TRUE(db->AddSensor(1, "dmz-1"));
        ASSERT_TRUE(db->AddSensor(2, "core-2"));
        // Signatures 1 and 5 share rule number 1002 under the generators 1 and 3, so "sid:1002"
        // finds both and "sid:3:1002" one. Signatures 3 and 6 both contain "attempt", but no alert
        // has 6: its row exists, and only a look at the alerts can tell that nothing matches.
        ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name, sig_sid, sig_gid) VALUES"
                             " (1, 'WEB-IIS cmd.exe access', 1002, 1),"
                             " (2, 'spp_portscan: PORTSCAN DETECTED', 1, 100),"
                             " (3, 'DNS zone transfer attempt', 255, 1),"
                             " (4, 'ICMP PING 100% a_b', 384, 1),"
                             " (5, 'ICMP PING 1000 axb', 1002, 3),"
                             " (6, 'never seen attempt', 999, 1)"));
        struct {
            int sid, cid, sig;
            Proto proto;
            std::optional<int64_t> src, dst;
            int sport, dport;
            const char* time;
        } alerts[] = {
            {1, 1, 1, Proto::TCP, 3232235777, 167772161, 40000, 80, "12:01"},
            {1, 2, 1, Proto::TCP, 3232235777 - (int64_t(1) << 32), 167772161, 40001, 8080, "12:02"},
            {1, 3, 3, Proto::UDP, 3232236031, 167772162, 53, 33000, "12:03"},
            {2, 4, 3, Proto::UDP, 3232235776, 167772162, 33001, 53, "12:04"},
            {2, 5, 4, Proto::ICMP, 3232235775, 167772163, 0, 0, "12:05"},
            {2, 6, 2, Proto::None, std::nullopt, std::nullopt, 0, 0, "12:06"},
            {1, 7, 2, Proto::None, 3232236032, 167772163, 0, 0, "12:07"},
            {1, 8, 5, Proto::TCP, 4294967295, 0, 80, 3306, "12:08"},
            // Ties: one time stamp on both sensors, the newest key first.
            {2, 9, 1, Proto::TCP, 3232235777, 167772161, 40002, 80, "12:09"},
            {1, 9, 1, Proto::UDP, 3232235778, 167772161, 40003, 80, "12:09"},
            {1, 10, 3, Proto::TCP, 3232235777, 167772162, 40004, 80, "12:09"},
            // No signature row for 77, and a sensor without a row.
            {1, 11, 77, Proto::TCP, 3232235777, 167772161, 40005, 80, "12:10"},
            {3, 1, 1, Proto::TCP, 3232235777, 167772161, 40006, 80, "12:00"},
        };
        // "12:01" becomes "2026-01-01 12:01:00+00". The written offset fixes the moment whatever
        // time zone the session has. A failed ASSERT_TRUE ends the set-up, and the test body is
        // then not run.
        for (const auto& a : alerts)
            ASSERT_TRUE(db->AddAlert({.sid = a.sid,
                                      .cid = a.cid,
                                      .sigId = a.sig,
                                      .proto = a.proto,
                                      .ipSrc = a.src,
                                      .sport = a.sport,
                                      .ipDst = a.dst,
                                      .dport = a.dport,
                                      .timestamp = std::string("2026-01-01 ") + a.time + ":00+00"}));
        Connect();
    }

    alerts::FindCriteria Criteria(const alerts::FindFields& fields)
    {
        // Goes through the same reader as the texts of the Find window, so a case is written as a
        // user would type it. A field that cannot be read fails the test without ending it, and
        // the caller goes on with empty criteria.
        auto read = alerts::readFindFields(fields);
        if (auto* e = std::get_if<alerts::FindError>(&read)) {
            ADD_FAILURE() << e->text;
            return {};
        }
        return std::get<alerts::FindCriteria>(read);
    }

    // The plain statement's rows.
    Texts Plain(const alerts::FindCriteria& criteria)
    {
        // The message is kept outside the lambda and checked after Run has returned. A failed
        // statement gives no rows, which alone would look like a search without a match.
        std::string failure;
        Texts texts = Run([&] {
            auto outcome = conn.runStatement(alerts::findStatement(criteria));
            if (auto* f = std::get_if<alerts::QueryFailure>(&outcome)) {
                failure = f->message;
                return Texts{};
            }
            return AllTexts(std::get<alerts::Rows>(outcome));
        });
        EXPECT_EQ(failure, "");
        return texts;
    }

    // The request's rows, as the main window's thread runs it; `way` gets the way it took.
    Texts Planned(const alerts::FindCriteria& criteria, int64_t bound, FindPlan::Way* way)
    {
        // The messenger has no target, so the test fetches the answer itself with TakeAnswer. A
        // bound of 0 leaves the choice of the bound to the plan.
        FindRequest request(criteria, BMessenger(), bound);
        Run([&] { request.Run(conn); });
        *way = request.Plan().way();
        // Taken after Run has returned, when the request is finished. A failure in it fails the
        // test here, so that an empty result given back to the caller is not mistaken for an
        // answer without rows.
        AnalystAnswer answer = request.TakeAnswer();
        if (answer.failure) {
            ADD_FAILURE() << answer.failure->message;
            return {};
        }
        // The results of the look-up and of the count must not reach the window with the alerts.
        // The check does not end the function, so the test for an empty list below is still needed
        // before front() is called.
        EXPECT_EQ(answer.rows.size(), 1u) << "the alert statement's rows alone";
        if (answer.rows.empty())
            return {};
        EXPECT_EQ(answer.rows.front().fields(), alerts::kFindResultColumns);
        return AllTexts(answer.rows.front());
    }
};

} // namespace

// Each search runs against the plain statement six times: with three bounds, first without and
// then with statistics. The rows must be the same whichever way the plan takes; the way itself is
// checked apart from them, so that a bound that no longer forces its way is noticed.
TEST_F(FindPlanDb, EveryWayAnswersThePlainStatementsRowsInItsOrder)
{
    struct Case {
        const char* what;
        alerts::FindFields fields;
        // When more alerts match than the limit allows, one row above the limit is counted: limit
        // "2" gives 3 rows. The extra row is how the window learns that there are more.
        size_t rows;                              // as the plain statement answers them
        // True means that Way::Nothing is expected with each bound. A search may also find no rows
        // and have this false: "web-iis" with the ICMP box has alerts for its signature, so the
        // plan has to read them before it finds none.
        bool nothing = false;                     // the plan knows before reading the alerts
        FindPlan::Way few = FindPlan::Way::ByIds; // the way with a bound above every count
    } cases[] = {
        {"signature part", {.signature = "web-iis"}, 5},
        {"signature part, limit 2 among ties", {.signature = "web-iis", .limit = "2"}, 3},
        {"signature part matching two rows", {.signature = "attempt"}, 3},
        {"a signature row no alert has", {.signature = "never seen"}, 0, true},
        {"no signature matches", {.signature = "no such signature"}, 0, true},
        {"rule number, any generator", {.signature = "sid:1002"}, 6},
        {"generator and rule", {.signature = "sid:3:1002"}, 1},
        {"the alert without a signature row is not named by a part", {.signature = "unknown"}, 0, true},
        {"sensor by host name", {.sensor = "core-2"}, 4},
        {"sensor by a number without a row", {.sensor = "3"}, 1},
        {"host name nobody has", {.sensor = "nobody"}, 0, true},
        {"signature and sensor", {.signature = "web-iis", .sensor = "dmz-1"}, 3},
        {"signature and a port", {.signature = "web-iis", .port = "80"}, 4},
        {"signature and the ICMP box: none", {.signature = "web-iis", .protocols = {false, false, true, false}}, 0},
        {"signature and the UDP box", {.signature = "web-iis", .protocols = {false, true, false, false}}, 1},
        {"signature and an address", {.signature = "sid:1002", .source = "192.168.1.1"}, 4},
        {"signature and a time range",
         {.signature = "web-iis", .from = "2026-01-01 12:02", .to = "2026-01-01 12:10"},
         3},
        {"sensor, the limit at the ties", {.sensor = "dmz-1", .limit = "3"}, 4},
        {"nothing restricts", {}, 13},
        {"a port alone", {.port = "80"}, 7, false, FindPlan::Way::ByPort},
        {"a port few have", {.port = "3306"}, 1, false, FindPlan::Way::ByPort},
        {"a UDP port on both sides", {.port = "53"}, 2, false, FindPlan::Way::ByPort},
        {"a port, the limit at the ties", {.port = "80", .limit = "2"}, 3, false, FindPlan::Way::ByPort},
        {"a port nobody uses", {.port = "4444"}, 0, true},
        {"a port and a sensor with fewer alerts", {.port = "80", .sensor = "core-2"}, 1},
        {"a port and the TCP box",
         {.port = "80", .protocols = {true, false, false, false}},
         6,
         false,
         FindPlan::Way::ByPort},
    };
    // Without the server's statistics and with them (then the count may be skipped).
    for (bool analyzed : {false, true}) {
        // The pass without statistics has to come first, since ANALYZE cannot be taken back within
        // the test.
        if (analyzed) {
            ASSERT_TRUE(db->Exec("ANALYZE"));
        }
        for (const Case& c : cases) {
            const alerts::FindCriteria criteria = Criteria(c.fields);
            // Run once for each case and compared with the answers to all three bounds. Its size
            // is checked against the table, so two results that are wrong in the same way do not
            // pass as equal.
            const Texts plain = Plain(criteria);
            EXPECT_EQ(plain.size(), c.rows) << c.what;
            // A search that has nothing to look up cannot be narrowed by ids, so Walk is expected
            // for it with any bound and `few` plays no part.
            const bool looksUp = alerts::findLookupStatement(criteria).has_value();
            // The plan's own bound, one that always takes the ids' index and one that always walks.
            for (int64_t bound : {int64_t(0), int64_t(1) << 40, int64_t(1)}) {
                FindPlan::Way way = FindPlan::Way::Deciding;
                EXPECT_EQ(Planned(criteria, bound, &way), plain)
                    << c.what << ", bound " << bound << ", analyzed " << analyzed;
                // The plan's own bound on a database this small is the limit's rows: either way.
                const FindPlan::Way expected = c.nothing                ? FindPlan::Way::Nothing
                                               : !looksUp || bound == 1 ? FindPlan::Way::Walk
                                               : bound == 0             ? way
                                                                        : c.few;
                // With bound 0 the expected way is the way taken, so the next comparison cannot
                // fail there. This check is the one that makes sure the plan came to a decision.
                EXPECT_NE(way, FindPlan::Way::Deciding);
                EXPECT_EQ(way, expected) << c.what << ", bound " << bound << ", analyzed " << analyzed;
            }
        }
    }
}

// Signature 77 has no row, so a statement that joined the signatures strictly would lose alert
// 1:11. Being the newest, at 12:10, it must come first, and its name is made from the number.
TEST_F(FindPlanDb, TheAlertWithoutASignatureRowIsListedByItsNumberOnEveryWay)
{
    FindPlan::Way way = FindPlan::Way::Deciding;
    const Texts all = Planned(Criteria({}), 0, &way);
    EXPECT_EQ(way, FindPlan::Way::Walk);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front()[0] + ":" + all.front()[1], "1:11");
    EXPECT_EQ(all.front()[alerts::kRowSignature], "unknown signature 77");
    // The large bound reaches the alert through the sensor's ids, bound 1 through the walk. These
    // are separate statements, and each has to keep an alert without a signature row.
    for (int64_t bound : {int64_t(1) << 40, int64_t(1)}) {
        const Texts bySensor = Planned(Criteria({.sensor = "dmz-1"}), bound, &way);
        ASSERT_FALSE(bySensor.empty());
        EXPECT_EQ(bySensor.front()[alerts::kRowSignature], "unknown signature 77") << bound;
        EXPECT_EQ(bySensor.front()[alerts::kFindHostColumn], "dmz-1");
    }
}

// Counts the statements in the server's log rather than trusting what the plan says of itself.
// ANALYZE is left out on purpose: with statistics the count may be skipped, and the numbers in the
// table would no longer hold.
TEST_F(FindPlanDb, ASearchNoSignatureOrSensorRowMeetsSendsNoStatementThatReadsTheAlerts)
{
    // Read once, because all cases use the same connection. Reopening it inside the loop would
    // change the process id, and the statements would no longer be found.
    const int pid = BackendPid();
    struct Case {
        const char* what;
        alerts::FindFields fields;
        // One means that the look-up alone settled the search, two that the count found no alert,
        // three that the alerts were read.
        size_t statements; // the look-up, the count, the alert statement
    } cases[] = {
        {"no signature matches", {.signature = "no such signature", .port = "80"}, 1},
        {"no sensor matches", {.signature = "web-iis", .sensor = "nobody"}, 1},
        {"no rule matches", {.signature = "sid:424242"}, 1},
        {"the signature has no alert: the count tells", {.signature = "never seen"}, 2},
        {"no header has the port: the count tells", {.port = "4444"}, 2},
        {"a match", {.signature = "web-iis"}, 3},
    };
    for (const Case& c : cases) {
        // Has to be taken before the search starts, so that the statements of earlier cases are
        // not counted again.
        const std::streamoff from = ServerLogSize();
        FindPlan::Way way = FindPlan::Way::Deciding;
        const Texts rows = Planned(Criteria(c.fields), 0, &way);
        // A marker on the same connection makes sure the entries before it are written.
        Run([] { (void)conn.runStatement({"SELECT 'end of the search'", {}}); });
        std::vector<std::string> sent = ExecutedStatements(pid, from);
        ASSERT_FALSE(sent.empty()) << c.what;
        // If the marker is not last, the log was read too early or holds something unexpected, and
        // the number below would mean little. It is then removed, as it is not part of the search.
        EXPECT_EQ(sent.back(), "SELECT 'end of the search'") << c.what;
        sent.pop_back();
        EXPECT_EQ(sent.size(), c.statements) << c.what;
        // Needed a second time: the marker may have been the only entry, and front() on an empty
        // vector is undefined.
        ASSERT_FALSE(sent.empty()) << c.what;
        EXPECT_EQ(sent.front().find("event e"), std::string::npos) << c.what << ": the look-up\n" << sent.front();
        EXPECT_EQ(sent.front().find("FROM event"), std::string::npos) << c.what << ": the look-up\n" << sent.front();
        if (c.statements < 3) {
            EXPECT_EQ(way, FindPlan::Way::Nothing) << c.what;
            EXPECT_TRUE(rows.empty()) << c.what;
        }
    }
}

// The order of the cases matters: the first needs the connection still open, so that its failure
// comes from the cancel alone, and the second closes it for good.
TEST_F(FindPlanDb, AFailureOrACancelEndsThePlanWithItsKindAndNoRows)
{
    struct Case {
        const char* what;
        bool cancel;
        alerts::FailureKind kind;
    } cases[] = {
        {"cancelled before it ran: nothing is sent", true, alerts::FailureKind::Cancelled},
        {"the connection closed", false, alerts::FailureKind::NotConnected},
    };
    for (const Case& c : cases) {
        if (!c.cancel)
            Run([] { closeConnection(); });
        FindRequest request(Criteria({.signature = "web-iis"}), BMessenger());
        // Cancelled before Run, so the request has to notice it before the first statement and not
        // only between two of them.
        if (c.cancel)
            request.Cancel();
        Run([&] { request.Run(conn); });
        AnalystAnswer answer = request.TakeAnswer();
        ASSERT_TRUE(answer.failure) << c.what;
        EXPECT_EQ(answer.failure->kind, c.kind) << c.what;
        EXPECT_TRUE(answer.rows.empty()) << c.what;
        EXPECT_EQ(request.Plan().way(), FindPlan::Way::Deciding) << c.what << ": the look-up never answered";
    }
}

// Runs the window statement and the port statement directly instead of through the plan, which
// would choose a window itself. So the windows can be made small enough to end at awkward places,
// and the rows must still be the plain ones.
TEST_F(FindPlanDb, TheNewestAlertsFirstAnswerThePlainStatementsRowsWhateverTheirWindow)
{
    struct Case {
        const char* what;
        alerts::FindFields fields;
        // Written by hand as the look-up would give them: 2 for the sensor "core-2", 1 for the
        // signature part "web-iis". They stay unset where the search names neither.
        alerts::FindIds ids;
    } cases[] = {
        {"a port alone", {.port = "80"}, {}},
        {"a port, the limit at the ties", {.port = "80", .limit = "2"}, {}},
        {"a port, the limit before the ties", {.port = "80", .limit = "1"}, {}},
        {"a UDP port on both sides", {.port = "53"}, {}},
        {"a port one alert has", {.port = "3306"}, {}},
        {"a port and the TCP box", {.port = "80", .protocols = {true, false, false, false}}, {}},
        {"a port and a sensor", {.port = "80", .sensor = "core-2"}, {.sensors = std::vector<int64_t>{2}}},
        {"a port and a signature's ids",
         {.signature = "web-iis", .port = "80"},
         {.signatures = std::vector<int64_t>{1}}},
        {"a port and a time range", {.port = "80", .from = "2026-01-01 12:01", .to = "2026-01-01 12:10"}, {}},
    };
    // Windows that end inside the ties of 12:09, before and after them, and one past every alert.
    for (int64_t window : {1, 2, 3, 4, 6, 13, 100}) {
        // The newest alert is alone at 12:10 and three share 12:09. So window 1 ends before the
        // ties, 2 and 3 inside them and 4 at their end; 13 covers exactly all alerts.
        std::string failure;
        alerts::FindWindow found;
        Run([&] {
            auto outcome = conn.runStatement(alerts::findWindowStatement(window));
            auto* rows = std::get_if<alerts::Rows>(&outcome);
            // A failed statement and a wrong number of rows are treated alike. The return leaves
            // `found` empty, and the assertion after Run ends the test before it is used.
            if (rows == nullptr || rows->count() != 1) {
                failure = "no window row";
                return;
            }
            found.oldest = rows->text(0, 0);
            // A text that cannot be read as an array becomes an empty list, which the assertion on
            // the sensors below catches.
            found.sensors = alerts::readIdArray(rows->text(0, 1)).value_or(std::vector<int64_t>{});
            found.least = alerts::readIdArray(rows->text(0, 2)).value_or(std::vector<int64_t>{});
        });
        ASSERT_EQ(failure, "") << window;
        ASSERT_FALSE(found.sensors.empty()) << window;
        for (const Case& c : cases) {
            const alerts::FindCriteria criteria = Criteria(c.fields);
            const Texts plain = Plain(criteria);
            // Every case here has a match. If the data changed and one lost it, two empty results
            // would agree and prove nothing.
            ASSERT_FALSE(plain.empty()) << c.what;
            Texts recent = Run([&] {
                auto outcome = conn.runStatement(alerts::findRecentPortStatement(criteria, c.ids, found));
                if (auto* f = std::get_if<alerts::QueryFailure>(&outcome)) {
                    failure = f->message;
                    return Texts{};
                }
                return AllTexts(std::get<alerts::Rows>(outcome));
            });
            EXPECT_EQ(failure, "") << c.what << ", window " << window;
            // Compares the order too, and the one row above the limit, so a window that cuts the
            // ties in the wrong place shows up here.
            EXPECT_EQ(recent, plain) << c.what << ", window " << window;
        }
    }
}

// Tests two statements on their own: the one that starts from the headers of a single protocol,
// and the probe that only counts. Both get the signature ids ready made, as the look-up would
// deliver them.
TEST_F(FindPlanDb, OneProtocolsHeadersJoinedAndTheProbeAnswerThePlainStatementsRows)
{
    struct Case {
        const char* what;
        alerts::FindFields fields;
        // Must agree with the signature text of the same case: "attempt" is 3 and 6, "sid:1002" is
        // 1 and 5. Id 6 has no alerts and must do no harm in the list.
        std::vector<int64_t> signatures;
    } cases[] = {
        {"ICMP and a signature part", {.signature = "icmp", .protocols = {false, false, true, false}}, {4, 5}},
        {"ICMP and signatures only TCP and UDP alerts have: none",
         {.signature = "attempt", .protocols = {false, false, true, false}},
         {3, 6}},
        {"UDP, both sides", {.signature = "attempt", .protocols = {false, true, false, false}}, {3, 6}},
        {"TCP with the ties", {.signature = "web-iis", .protocols = {true, false, false, false}}, {1}},
        {"TCP, the limit inside the ties",
         {.signature = "web-iis", .limit = "1", .protocols = {true, false, false, false}},
         {1}},
        {"TCP and a sensor",
         {.signature = "web-iis", .sensor = "dmz-1", .protocols = {true, false, false, false}},
         {1}},
        {"TCP and a port", {.signature = "sid:1002", .port = "80", .protocols = {true, false, false, false}}, {1, 5}},
    };
    for (const Case& c : cases) {
        const alerts::FindCriteria criteria = Criteria(c.fields);
        // The sensor ids stay unset even in the case with "dmz-1", so there the statement has to
        // restrict the sensor from the criteria.
        const alerts::FindIds ids{.signatures = c.signatures};
        const Texts plain = Plain(criteria);
        std::string failure;
        // Serves both statements. A failure gives no rows and leaves its message in `failure`,
        // which the callers check or print.
        auto rowsOf = [&](const alerts::FindStatement& statement) {
            return Run([&] {
                auto outcome = conn.runStatement(statement);
                if (auto* f = std::get_if<alerts::QueryFailure>(&outcome)) {
                    failure = f->message;
                    return Texts{};
                }
                return AllTexts(std::get<alerts::Rows>(outcome));
            });
        };
        EXPECT_EQ(rowsOf(alerts::findHeadersStatement(criteria, ids)), plain) << c.what;
        EXPECT_EQ(failure, "") << c.what;
        // The probe counts the plain rows at or after its time stamp, the ties there included.
        for (const char* since : {"2026-01-01 11:00:00+00", "2026-01-01 12:09:00+00", "2026-01-01 12:30:00+00"}) {
            const Texts probe = rowsOf(alerts::findProbeStatement(criteria, ids, since));
            // Has to end the test on failure, because probe[0][0] is read below.
            ASSERT_EQ(probe.size(), 1u) << c.what << ", " << since << ": " << failure;
            // For TCP and "web-iis" the plain rows are at 12:00, 12:01, 12:02 and 12:09, so the
            // three time stamps give 4, 1 and 0. With limit 1 there are two plain rows, and the
            // probe has to stop counting at 2 as well.
            size_t newer = 0;
            // The times are compared as text. This agrees with their order in time because both
            // sides have the same width and the offset +00, so the session has to show UTC.
            for (const auto& row : plain)
                newer += row[alerts::kRowTime] >= std::string(since) ? 1 : 0;
            EXPECT_EQ(probe[0][0], std::to_string(newer)) << c.what << ", " << since;
        }
    }
}

TEST_F(FindPlanDb, APortWithTheIcmpBoxAloneFindsTheAlertsThatHaveBothHeaders)
{
    // Three alerts with a port 80 header get an ICMP header too: two of them share 12:09.
    ASSERT_TRUE(db->Exec("INSERT INTO icmphdr (sid, cid, icmp_type, icmp_code) VALUES (1, 1, 8, 0), (1, 9, 8, 0),"
                         " (2, 9, 8, 0), (1, 3, 8, 0)"));
    // Alerts 1:1, 1:9 and 2:9 now have port 80 and an ICMP header, 1:3 has port 53 and one. Alert
    // 2:4 also has port 53 but no ICMP header, so the search for 53 finds one row.
    struct Case {
        const char* what;
        alerts::FindFields fields;
        size_t rows;
        FindPlan::Way way; // with a bound that always walks
    } cases[] = {
        {"the port on either side",
         {.port = "80", .protocols = {false, false, true, false}},
         3,
         FindPlan::Way::ByIcmpKeys},
        {"the limit inside the ties",
         {.port = "80", .limit = "1", .protocols = {false, false, true, false}},
         2,
         FindPlan::Way::ByIcmpKeys},
        {"a UDP port", {.port = "53", .protocols = {false, false, true, true}}, 1, FindPlan::Way::ByIcmpKeys},
        {"and a signature",
         {.signature = "web-iis", .port = "80", .protocols = {false, false, true, false}},
         3,
         FindPlan::Way::ByIcmpKeys},
        {"and a sensor",
         {.port = "80", .sensor = "core-2", .protocols = {false, false, true, false}},
         1,
         FindPlan::Way::ByIcmpKeys},
        {"without the ICMP box: nothing",
         {.port = "80", .protocols = {false, false, false, true}},
         0,
         FindPlan::Way::Nothing},
        {"a port no header has", {.port = "4444", .protocols = {false, false, true, false}}, 0, FindPlan::Way::Nothing},
    };
    for (const Case& c : cases) {
        const alerts::FindCriteria criteria = Criteria(c.fields);
        const Texts plain = Plain(criteria);
        EXPECT_EQ(plain.size(), c.rows) << c.what;
        for (int64_t bound : {int64_t(0), int64_t(1) << 40, int64_t(1)}) {
            FindPlan::Way way = FindPlan::Way::Deciding;
            EXPECT_EQ(Planned(criteria, bound, &way), plain) << c.what << ", bound " << bound;
            // The way is fixed for this bound alone. With the others the plan may choose
            // differently, and just the rows are compared.
            if (bound == 1) {
                EXPECT_EQ(way, c.way) << c.what;
            }
        }
    }
}
