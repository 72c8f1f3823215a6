// The statement of a search: every value a parameter, the SQL text free of the
// user's text; the result rows' texts; the status lines.
#include "FindQuery.h"
#include "FindStatus.h"

#include <gtest/gtest.h>

#include <string>

using namespace alerts;

namespace {

FindCriteria criteria(const FindFields& f) { return std::get<FindCriteria>(readFindFields(f)); }

} // namespace

TEST(FindQuery, NoCriteriaAsksForLimitPlusOneNewestFirst)
{
    FindStatement st = findStatement(FindCriteria{});
    EXPECT_EQ(st.sql.find("WHERE"), std::string::npos);
    EXPECT_NE(st.sql.find("ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC\nLIMIT $1::int8"), std::string::npos);
    EXPECT_EQ(st.params, std::vector<std::string>{"1001"});
}

TEST(FindQuery, EveryValueIsAParameterAndTheTextHoldsNone)
{
    FindFields f;
    f.signature = "x'; DROP TABLE event; --";
    f.source = "10.1.2.0/24";
    f.destination = "192.168.1.5";
    f.port = "3306";
    f.sensor = "7";
    f.from = "2026-03-01 10:00";
    f.to = "23:30";
    f.protocols = {.tcp = true, .udp = false, .icmp = false, .other = true};
    f.limit = "77";
    FindStatement st = findStatement(criteria(f));
    std::vector<std::string> expected = {"%x'; DROP TABLE event; --%",
                                         "167838208",
                                         "167838463",
                                         "-4127129088",
                                         "-4127128833", // 10.1.2.0/24, both forms
                                         "3232235781",
                                         "3232235781",
                                         "-1062731515",
                                         "-1062731515",
                                         "3306",
                                         "7",
                                         "7", // host name text, then the number
                                         "2026-03-01 10:00:00",
                                         "23:30:00",
                                         "78"};
    // The sensor's host name comes before its number in the parameters.
    std::swap(expected[10], expected[11]);
    EXPECT_EQ(st.params, expected);
    for (const char* userText : {"DROP", "10.1.2", "167838208", "3306", "2026", "23:30", "77", "78"})
        EXPECT_EQ(st.sql.find(userText), std::string::npos) << userText << " in\n" << st.sql;
    for (int i = 1; i <= static_cast<int>(st.params.size()); ++i)
        EXPECT_NE(st.sql.find("$" + std::to_string(i)), std::string::npos) << i;
    EXPECT_NE(st.sql.find("sig.sig_name ILIKE $1"), std::string::npos);
    EXPECT_NE(st.sql.find("(ip.ip_src BETWEEN $2::int8 AND $3::int8 OR ip.ip_src BETWEEN $4::int8 AND $5::int8)"),
              std::string::npos);
    EXPECT_NE(st.sql.find("e.timestamp >= $13::timestamptz"), std::string::npos);
    EXPECT_NE(st.sql.find("e.timestamp < (current_date + $14::time)::timestamptz"), std::string::npos);
    EXPECT_NE(st.sql.find("(t.cid IS NOT NULL OR (t.cid IS NULL AND u.cid IS NULL AND ic.cid IS NULL))"),
              std::string::npos);
}

TEST(FindQuery, RuleNumbersAndNetworkEdges)
{
    FindFields f;
    f.signature = "sid:1:2003";
    f.source = "0.0.0.0/0";
    FindStatement st = findStatement(criteria(f));
    EXPECT_NE(st.sql.find("sig.sig_sid = $1::int8"), std::string::npos);
    EXPECT_NE(st.sql.find("sig.sig_gid = $2::int8"), std::string::npos);
    EXPECT_EQ(st.params, (std::vector<std::string>{"2003", "1", "0", "4294967295", "-4294967296", "-1", "1001"}));

    f.signature = "sid:2003";
    f.source = "255.255.255.255";
    st = findStatement(criteria(f));
    EXPECT_EQ(st.sql.find("sig_gid"), std::string::npos);
    EXPECT_EQ(st.params, (std::vector<std::string>{"2003", "4294967295", "4294967295", "-1", "-1", "1001"}));
}

TEST(AlertRow, ResultRowsCarryTheListTextsAndTheKey)
{
    struct Case {
        const char* name;
        const char* values[kAlertRowFields];
        std::vector<std::string> texts;
        AlertKey key;
    };
    const Case cases[] = {
        {"tcp, the destination in the signed form",
         {"2", "918", "WEB-IIS cmd.exe access", "TCP", "3232235777", "1025", "-1062731519", "80",
          "2026-03-01 10:15:00+00"},
         {"2", "WEB-IIS cmd.exe access", "TCP", "192.168.1.1", "1025", "192.168.1.1", "80", "2026-03-01 10:15:00+00"},
         {2, 918}},
        {"no IP header: nulls are empty texts, an event number past 32 bits",
         {"1", "5000000000", "spp_portscan", "RAW", "", "0", "", "0", "2026-03-01 10:15:00+00"},
         {"1", "spp_portscan", "RAW", "0.0.0.0", "0", "0.0.0.0", "0", "2026-03-01 10:15:00+00"},
         {1, 5000000000}},
        {"fields the result lacks",
         {"3", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
         {"3", "", "", "0.0.0.0", "", "0.0.0.0", "", ""},
         {3, 0}},
    };
    for (const Case& c : cases) {
        AlertRowTexts row;
        readAlertRow(c.values, &row);
        EXPECT_EQ(std::vector<std::string>(std::begin(row.texts), std::end(row.texts)), c.texts) << c.name;
        EXPECT_EQ(row.key, c.key) << c.name;
    }
}

TEST(FindStatus, Lines)
{
    EXPECT_EQ(findFoundLine(37, 12.4), "37 alerts in 12 ms");
    EXPECT_EQ(findFoundLine(1, 0.3), "1 alert in 0 ms");
    EXPECT_EQ(findCutShortLine(1000), "the newest 1000 alerts (there are more: narrow the search or raise the limit)");
    EXPECT_EQ(findCutShortLine(1), "the newest alert (there are more: narrow the search or raise the limit)");

    struct Case {
        int64_t rows;
        int32_t limit;
        const char* line;
        int64_t shown;
    } cases[] = {
        {0, 1000, "No alerts match.", 0},
        {37, 1000, "37 alerts in 12 ms", 37},
        {1000, 1000, "1000 alerts in 12 ms", 1000},
        {1001, 1000, "the newest 1000 alerts (there are more: narrow the search or raise the limit)", 1000},
        {2, 1, "the newest alert (there are more: narrow the search or raise the limit)", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findResultLine(c.rows, c.limit, 12.0), c.line);
        EXPECT_EQ(findShownRows(c.rows, c.limit), c.shown);
    }
    EXPECT_STREQ(kFindNotConnectedLine, "Not connected: press Connect in the main window.");
    EXPECT_EQ(findFailureLine("PGRES_FATAL_ERROR", "ERROR:  canceling statement due to user request\nLINE 1: x\n"),
              "PGRES_FATAL_ERROR: ERROR:  canceling statement due to user request");
    EXPECT_EQ(findFailureLine("PGRES_FATAL_ERROR", "server closed the connection unexpectedly\r\n"),
              "PGRES_FATAL_ERROR: server closed the connection unexpectedly");
    EXPECT_EQ(findFailureLine("PGRES_FATAL_ERROR", ""), "PGRES_FATAL_ERROR: ");
}
