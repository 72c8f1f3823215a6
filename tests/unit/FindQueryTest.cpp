// The statement of a search: every value a parameter, the SQL text free of the
// user's text; the result rows' texts; the status lines.
#include "FindQuery.h"
#include "FindStatus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace alerts;

namespace {

// Reads the fields as a search does and expects them to be valid: std::get throws when
// readFindFields() returned its other alternative, so a mistake in a test's fields ends that test.
FindCriteria criteria(const FindFields& f) { return std::get<FindCriteria>(readFindFields(f)); }

} // namespace

// The default limit is 1000. The statement asks for one row more, and that row is how
// findResultLine() can tell that there are more alerts than it shows.
TEST(FindQuery, NoCriteriaAsksForLimitPlusOneNewestFirst)
{
    FindStatement st = findStatement(FindCriteria{});
    EXPECT_EQ(st.sql.find("WHERE"), std::string::npos);
    EXPECT_NE(st.sql.find("ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC\nLIMIT $1::int8"), std::string::npos);
    EXPECT_EQ(st.params, std::vector<std::string>{"1001"});
}

TEST(FindQuery, EveryValueIsAParameterAndTheTextHoldsNone)
{
    // Fills all the fields at once, so the test fixes the order of the parameters as well as their
    // values.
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
    // Besides the typed texts, the list has values derived from them, such as the network's first
    // address and the limit plus one: these too may appear only in the parameters.
    for (const char* userText : {"DROP", "10.1.2", "167838208", "3306", "2026", "23:30", "77", "78"})
        EXPECT_EQ(st.sql.find(userText), std::string::npos) << userText << " in\n" << st.sql;
    for (int i = 1; i <= static_cast<int>(st.params.size()); ++i)
        EXPECT_NE(st.sql.find("$" + std::to_string(i)), std::string::npos) << i;
    EXPECT_NE(st.sql.find("sig.sig_name ILIKE $1"), std::string::npos);
    EXPECT_NE(st.sql.find("(ip.ip_src BETWEEN $2::int8 AND $3::int8 OR ip.ip_src BETWEEN $4::int8 AND $5::int8)"),
              std::string::npos);
    EXPECT_NE(st.sql.find("e.timestamp >= $13::timestamptz"), std::string::npos);
    // The end was typed as a time without a date, so the server adds it to its current date. The
    // start had a date and is used as it is.
    EXPECT_NE(st.sql.find("e.timestamp < (current_date + $14::time)::timestamptz"), std::string::npos);
    // Two boxes are set, TCP and other. TCP is recognized by its joined header row, other by the
    // absence of all three header rows.
    EXPECT_NE(st.sql.find("(t.cid IS NOT NULL OR (t.cid IS NULL AND u.cid IS NULL AND ic.cid IS NULL))"),
              std::string::npos);
}

TEST(FindQuery, RuleNumbersAndNetworkEdges)
{
    FindFields f;
    // The form is sid:generator:rule. The parameters hold the rule number first, then the
    // generator, the reverse of what was typed.
    f.signature = "sid:1:2003";
    f.source = "0.0.0.0/0";
    FindStatement st = findStatement(criteria(f));
    EXPECT_NE(st.sql.find("sig.sig_sid = $1::int8"), std::string::npos);
    EXPECT_NE(st.sql.find("sig.sig_gid = $2::int8"), std::string::npos);
    // /0 covers 0 to 4294967295; less 2^32, the second form runs from -4294967296 to -1.
    EXPECT_EQ(st.params, (std::vector<std::string>{"2003", "1", "0", "4294967295", "-4294967296", "-1", "1001"}));

    f.signature = "sid:2003";
    f.source = "255.255.255.255";
    st = findStatement(criteria(f));
    // With only the rule number given, the clause for the generator is left out altogether, so
    // rules of any generator match.
    EXPECT_EQ(st.sql.find("sig_gid"), std::string::npos);
    EXPECT_EQ(st.params, (std::vector<std::string>{"2003", "4294967295", "4294967295", "-1", "-1", "1001"}));
}

// An empty array and an unreadable text must stay apart. "{}" means that nothing matched, and the
// plan can then stop with no rows; no value means that the answer says nothing, and the plan falls
// back to the walk.
TEST(FindQuery, IdArraysAreWrittenAndReadBack)
{
    EXPECT_EQ(idArrayText({}), "{}");
    EXPECT_EQ(idArrayText({3, 17, 5000000000}), "{3,17,5000000000}");
    struct Case {
        const char* text;
        std::optional<std::vector<int64_t>> ids;
    } cases[] = {
        {"{}", std::vector<int64_t>{}},
        {"{7}", std::vector<int64_t>{7}},
        {"{1,-2,300}", std::vector<int64_t>{1, -2, 300}},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"{1,}", std::nullopt},
        {"{1,,2}", std::nullopt},
        {"{a}", std::nullopt},
        {"{1 2}", std::nullopt},
        {"1,2", std::nullopt},
        {"{NULL}", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readIdArray(c.text), c.ids) << (c.text ? c.text : "null");
}

TEST(FindQuery, TheLookupReadsOnlyTheSmallTablesWithItsValuesAsParameters)
{
    // An address and a time need neither ids nor the table's size, so there is no look-up at all.
    EXPECT_FALSE(findLookupStatement(criteria({.source = "10.0.0.1", .to = "12:00"}))) << "nothing to look up";
    auto port = findLookupStatement(criteria({.port = "80"}));
    ASSERT_TRUE(port) << "a port: the table's size only";
    EXPECT_TRUE(port->params.empty());
    // The look-up's three columns are the signature ids, the sensor ids and the table's size. A
    // criterion that is not given leaves NULL in its column, so the positions stay fixed for the
    // plan that reads them. The size is reltuples, PostgreSQL's stored estimate, which costs no
    // scan.
    EXPECT_TRUE(port->sql.starts_with("SELECT NULL::text, NULL::text, (SELECT reltuples")) << port->sql;

    auto both = findLookupStatement(criteria({.signature = "x'; DROP TABLE event; --", .sensor = "7"}));
    ASSERT_TRUE(both);
    // The sensor text "7" may be a host name or a number, so it is sent twice, once for each
    // meaning, and the UNION joins both answers.
    EXPECT_EQ(both->params, (std::vector<std::string>{"%x'; DROP TABLE event; --%", "7", "7"}));
    EXPECT_EQ(both->sql.find("DROP"), std::string::npos);
    EXPECT_EQ(both->sql.find("event e"), std::string::npos) << "no alert table";
    EXPECT_NE(both->sql.find("FROM signature WHERE sig_name ILIKE $1"), std::string::npos) << both->sql;
    EXPECT_NE(both->sql.find("FROM sensor WHERE hostname = $2 UNION SELECT $3::int4"), std::string::npos);
    EXPECT_NE(both->sql.find("reltuples"), std::string::npos);

    auto rule = findLookupStatement(criteria({.signature = "sid:1:2003"}));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->params, (std::vector<std::string>{"2003", "1"}));
    EXPECT_NE(rule->sql.find("sig_sid = $1::int8 AND sig_gid = $2::int8"), std::string::npos);
    EXPECT_NE(rule->sql.find("NULL::text"), std::string::npos) << "no sensor criterion";
}

TEST(FindQuery, TheCountIsBoundedAndTheIdsAreParameters)
{
    // The bound is the LIMIT of the inner select, so counting stops there however many alerts the
    // ids have. The bound comes first in the parameters, before the ids.
    FindStatement st = findCountStatement({.signatures = std::vector<int64_t>{3, 4}}, std::nullopt, 5000);
    EXPECT_EQ(st.params, (std::vector<std::string>{"5000", "{3,4}"}));
    EXPECT_NE(st.sql.find("signature = ANY($2::int4[]) LIMIT $1::int8"), std::string::npos) << st.sql;
    EXPECT_NE(st.sql.find("s.attname IN ('signature') AND m.v = ANY($2::int8[])"), std::string::npos) << st.sql;
    EXPECT_NE(st.sql.find(", NULL::int8, NULL::int8"), std::string::npos) << "no sensor, no port";

    // The bound of 7 becomes 1 for the port, a quarter in whole numbers. The one port parameter
    // serves four selects, one for each port column of the two header tables, and a single LIMIT
    // covers them together.
    FindStatement port = findCountStatement({}, 3306, 7);
    EXPECT_EQ(port.params, (std::vector<std::string>{"1", "3306"})) << "a quarter of the bound for headers";
    EXPECT_TRUE(port.sql.starts_with("SELECT NULL::int8, NULL::int8, CASE")) << port.sql;
    EXPECT_NE(port.sql.find("SELECT 1 FROM tcphdr WHERE tcp_sport = $2::int4 UNION ALL SELECT 1 FROM tcphdr WHERE"
                            " tcp_dport = $2::int4 UNION ALL SELECT 1 FROM udphdr WHERE udp_sport = $2::int4 UNION ALL"
                            " SELECT 1 FROM udphdr WHERE udp_dport = $2::int4 LIMIT $1::int8"),
              std::string::npos)
        << port.sql;

    // The bound is the root of the limit plus one times the number of alerts, cut to a whole
    // number: 1001 * 1000000 gives 31638. It is raised to the limit plus one where it is lower and
    // then held to 100000, which wins even over a limit of 100000 with its 100001 rows. For a
    // limit of 1 and 100 alerts, the root of 200 gives 14.
    struct Case {
        int32_t limit;
        int64_t alerts;
        int64_t bound;
    } cases[] = {
        {1000, 1000000, 31638},    // sqrt(1001 * 10^6)
        {1000, 10000000, 100000},  // the most
        {1000, -1, 1001},          // not counted yet: the limit's rows
        {1000, 10, 1001},          // never below the limit's rows
        {100000, 1000000, 100000}, // nor above the most
        {1, 100, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findCountBound(c.limit, c.alerts), c.bound) << c.limit << " " << c.alerts;
}

TEST(FindQuery, TheFewWayReadsTheIdsFirstAndKeepsTheOrderAndTheLimit)
{
    // A signature, a port, a sensor and a start together show which conditions go inside the
    // sub-select and which stay outside.
    FindCriteria c = criteria({.signature = "cmd", .port = "80", .sensor = "dmz", .from = "2026-01-01"});
    FindIds ids{.signatures = std::vector<int64_t>{1, 2}, .sensors = std::vector<int64_t>{4}};
    FindStatement few = findFewStatement(c, ids);
    EXPECT_EQ(few.params, (std::vector<std::string>{"{1,2}", "80", "{4}", "2026-01-01 00:00:00", "1001"}));
    // Conditions on the event table alone go into the sub-select. OFFSET 0 keeps PostgreSQL from
    // merging it into the outer query, so the alerts are picked by their ids before any join.
    EXPECT_NE(few.sql.find("  FROM event e\n  WHERE e.signature = ANY($1::int4[])\n    AND e.sid = ANY($3::int4[])\n"
                           "    AND e.timestamp >= $4::timestamptz\n"
                           "  ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC\n  OFFSET 0) e\n"),
              std::string::npos)
        << few.sql;
    // The ports are in the header tables, so this condition can only follow the joins. It keeps
    // number $2 although $3 and $4 stand before it in the text.
    EXPECT_NE(few.sql.find("\nWHERE (t.tcp_sport = $2::int4"), std::string::npos) << few.sql;
    EXPECT_NE(few.sql.find("ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC\nLIMIT $5::int8"), std::string::npos);
    EXPECT_EQ(few.sql.find("FROM event e\nLEFT JOIN"), std::string::npos) << "the alerts come from the ids";
    EXPECT_NE(few.sql.find("OFFSET 0) e\nLEFT JOIN signature sig"), std::string::npos);
    // The names were already resolved to ids, so neither the pattern nor the host name may be
    // looked up again.
    EXPECT_EQ(few.sql.find("sig_name ILIKE"), std::string::npos);
    EXPECT_EQ(few.sql.find("hostname ="), std::string::npos);

    // The same ids in the other form, without the sub-select. The parameters are equal in value
    // and order, so only the SQL text tells the two ways apart.
    FindStatement walk = findStatement(c, ids);
    EXPECT_EQ(walk.params, few.params);
    EXPECT_NE(walk.sql.find("\nWHERE e.signature = ANY($1::int4[])\n  AND (t.tcp_sport"), std::string::npos)
        << walk.sql;
    EXPECT_EQ(walk.sql.find("OFFSET"), std::string::npos);
}

TEST(FindQuery, ThePlanDecidesFromTheSmallTablesFirst)
{
    using Way = FindPlan::Way;
    using Row = std::vector<std::optional<std::string>>;
    const FindCriteria bySignature = criteria({.signature = "cmd"});
    const FindCriteria byBoth = criteria({.signature = "cmd", .sensor = "dmz"});
    const std::nullopt_t null = std::nullopt;
    struct Case {
        const char* what;
        FindCriteria criteria;
        std::vector<Row> answers; // the look-up's row, the count's
        Way way;
        FindIds ids;
    } cases[] = {
        {"no signature, sensor or port: the walk at once", criteria({.source = "10.0.0.1"}), {}, Way::Walk, {}},
        {"a port few headers have",
         criteria({.port = "3306"}),
         {{null, null, "1000000"}, {null, null, "7908"}},
         Way::ByPort,
         {}},
        {"a port many have",
         criteria({.port = "80"}),
         {{null, null, "1000000"}, {null, null, "200200"}},
         Way::Walk,
         {}},
        {"a port the walk meets late: the newest alerts first",
         criteria({.port = "3306"}),
         {{null, null, "1000000"}, {null, null, "7909"}, {"2026-01-01 12:00:00+00", "{1,2}", "{5,7}"}},
         Way::Recent,
         {}},
        {"a window it cannot read: the walk",
         criteria({.port = "3306"}),
         {{null, null, "1000000"}, {null, null, "7909"}, {"2026-01-01 12:00:00+00", "{1,2}", "{5}"}},
         Way::Walk,
         {}},
        {"no alert in the window: the walk",
         criteria({.port = "3306"}),
         {{null, null, "1000000"}, {null, null, "7909"}, {null, "{}", "{}"}},
         Way::Walk,
         {}},
        {"a port many have with the ICMP box alone: the ICMP headers' keys",
         criteria({.port = "80", .protocols = {false, false, true, true}}),
         {{null, null, "1000000"}, {null, null, "200200"}},
         Way::ByIcmpKeys,
         {}},
        {"a port few have with the ICMP box alone: the port indexes",
         criteria({.port = "80", .protocols = {false, false, true, false}}),
         {{null, null, "1000000"}, {null, null, "10"}},
         Way::ByPort,
         {}},
        {"a port without the TCP, UDP and ICMP boxes: nothing, no statement",
         criteria({.port = "80", .protocols = {false, false, false, true}}),
         {},
         Way::Nothing,
         {}},
        {"a port no header has",
         criteria({.port = "80"}),
         {{null, null, "1000000"}, {null, null, "0"}},
         Way::Nothing,
         {}},
        {"a port fewer than the signature's",
         criteria({.signature = "cmd", .port = "80"}),
         {{"{3}", null, "1000000"}, {"500", null, "124"}},
         Way::ByPort,
         {.signatures = std::vector<int64_t>{3}}},
        {"a tie: the signature's index",
         criteria({.signature = "cmd", .port = "80"}),
         {{"{3}", null, "1000000"}, {"500", null, "125"}},
         Way::ByIds,
         {.signatures = std::vector<int64_t>{3}}},
        {"no signature matches",
         bySignature,
         {{"{}", null, "1000000"}},
         Way::Nothing,
         {.signatures = std::vector<int64_t>{}}},
        {"no sensor matches",
         byBoth,
         {{"{3}", "{}", "1000000"}},
         Way::Nothing,
         {.signatures = std::vector<int64_t>{3}, .sensors = std::vector<int64_t>{}}},
        {"the signatures have no alert",
         bySignature,
         {{"{3}", null, "1000000"}, {"0", null, null}},
         Way::Nothing,
         {.signatures = std::vector<int64_t>{3}}},
        {"few alerts",
         bySignature,
         {{"{3,9}", null, "1000000"}, {"31637", null, null}},
         Way::ByIds,
         {.signatures = std::vector<int64_t>{3, 9}}},
        {"as many as the bound: the walk",
         bySignature,
         {{"{3,9}", null, "1000000"}, {"31638", null, null}},
         Way::Walk,
         {.signatures = std::vector<int64_t>{3, 9}}},
        {"the fewer of the two decides",
         byBoth,
         {{"{3}", "{1}", "1000000"}, {"40000", "12", null}},
         Way::ByIds,
         {.signatures = std::vector<int64_t>{3}, .sensors = std::vector<int64_t>{1}}},
        {"a look-up it cannot read: the plain walk", bySignature, {{"{3,x}", null, "1000000"}}, Way::Walk, {}},
        {"no row: the plain walk", bySignature, {{}}, Way::Walk, {}},
        {"a count it cannot read: the walk",
         bySignature,
         {{"{3}", null, "1000000"}, {null, null, null}},
         Way::Walk,
         {.signatures = std::vector<int64_t>{3}}},
    };
    // Plays the database's part: the statement is taken from next(), its answer is handed to
    // take(), and so on until the answers run out. The plan must still be deciding before each
    // answer and have settled after the last, so a statement too many or too few fails here.
    for (const Case& c : cases) {
        FindPlan plan(c.criteria);
        std::vector<FindStatement> ran;
        for (const Row& row : c.answers) {
            ASSERT_EQ(plan.way(), Way::Deciding) << c.what;
            ASSERT_TRUE(plan.next()) << c.what;
            // next() only shows the pending statement and does not move on; take() does. That is
            // why it can be called twice in a row.
            ran.push_back(*plan.next());
            plan.take(row);
        }
        EXPECT_EQ(plan.way(), c.way) << c.what;
        EXPECT_EQ(plan.ids(), c.ids) << c.what;
        // A case without answers must settle in the constructor, so it has no first statement to
        // compare.
        if (!c.answers.empty()) {
            EXPECT_EQ(ran.front(), *findLookupStatement(c.criteria)) << c.what;
        }
        if (c.answers.size() > 1) {
            // The bound of 31638 holds for all these cases because each table size is 1000000 and
            // each limit the default.
            EXPECT_EQ(ran[1], findCountStatement(c.ids, c.criteria.port, 31638)) << c.what;
        }
        if (c.answers.size() > 2) {
            // The walk would read 1001 * 1,000,000 / 7,909 alerts; the window is 5/4 of that.
            EXPECT_EQ(plan.window(), 158206) << c.what;
            EXPECT_EQ(ran[2], findWindowStatement(158206)) << c.what;
        }
        switch (c.way) {
        case Way::Nothing: EXPECT_FALSE(plan.next()) << c.what; break;
        case Way::Walk:
            // Once the signature ids are known, the walk uses them in place of the name pattern.
            // Where the look-up could not be read, the ids are empty and the criteria are used as
            // typed.
            EXPECT_EQ(plan.next(), !c.ids.signatures ? findStatement(c.criteria)
                                                     : findStatement(c.criteria, {.signatures = c.ids.signatures}))
                << c.what;
            break;
        case Way::ByIds: EXPECT_EQ(plan.next(), findFewStatement(c.criteria, c.ids)) << c.what; break;
        case Way::ByPort: EXPECT_EQ(plan.next(), findPortStatement(c.criteria, c.ids)) << c.what; break;
        case Way::Recent:
            EXPECT_EQ(plan.recent(), (FindWindow{"2026-01-01 12:00:00+00", {1, 2}, {5, 7}})) << c.what;
            EXPECT_EQ(plan.next(), findRecentPortStatement(c.criteria, c.ids, plan.recent())) << c.what;
            break;
        case Way::ByHeaders: EXPECT_EQ(plan.next(), findHeadersStatement(c.criteria, c.ids)) << c.what; break;
        case Way::ByIcmpKeys: EXPECT_EQ(plan.next(), findIcmpPortStatement(c.criteria, c.ids)) << c.what; break;
        case Way::Deciding: ADD_FAILURE() << c.what; break;
        }
        // Taken as a look-up's answer, this row would say that no signature matches and turn the
        // way into Nothing. After the decision it has to be ignored.
        plan.take({{"{}", null, "0"}});
        EXPECT_EQ(plan.way(), c.way) << c.what << ": decided once";
    }

    // A bound given by the caller instead of the table's size.
    FindPlan given(bySignature, 5);
    given.take({"{3}", null, "1000000"});
    EXPECT_EQ(given.next(), findCountStatement({.signatures = std::vector<int64_t>{3}}, std::nullopt, 5));
    given.take({"5", null, null});
    EXPECT_EQ(given.way(), Way::Walk);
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
    // The time is shown in whole milliseconds, so 0.3 becomes 0, and a single alert takes the
    // singular.
    EXPECT_EQ(findFoundLine(37, 12.4), "37 alerts in 12 ms");
    EXPECT_EQ(findFoundLine(1, 0.3), "1 alert in 0 ms");
    EXPECT_EQ(findCutShortLine(1000), "the newest 1000 alerts (there are more: narrow the search or raise the limit)");
    EXPECT_EQ(findCutShortLine(1), "the newest alert (there are more: narrow the search or raise the limit)");

    // The row count includes the one row asked for beyond the limit. Exactly 1000 rows at a limit
    // of 1000 are therefore the full result, while 1001 mean a cut, and the extra row is not
    // shown.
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
    // Only the first line of the server's message is kept, without its line end, be it a newline
    // or a carriage return and newline. An empty message still leaves the status and its colon.
    EXPECT_EQ(findFailureLine("PGRES_FATAL_ERROR", "ERROR:  canceling statement due to user request\nLINE 1: x\n"),
              "PGRES_FATAL_ERROR: ERROR:  canceling statement due to user request");
    EXPECT_EQ(findFailureLine("PGRES_FATAL_ERROR", "server closed the connection unexpectedly\r\n"),
              "PGRES_FATAL_ERROR: server closed the connection unexpectedly");
    EXPECT_EQ(findFailureLine("PGRES_FATAL_ERROR", ""), "PGRES_FATAL_ERROR: ");
}

TEST(FindQuery, FrequentSignaturesWithOneProtocolAreCountedSinceANewerTimeStampFirst)
{
    using Way = FindPlan::Way;
    using Row = std::vector<std::optional<std::string>>;
    const std::nullopt_t null = std::nullopt;
    // The four flags are TCP, UDP, ICMP and other, in that order. Exactly one of the first three
    // without other is what makes the two further questions possible.
    const FindCriteria icmp = criteria({.signature = "cmd", .protocols = {false, false, true, false}});
    const FindIds ids{.signatures = std::vector<int64_t>{3}};
    const Row lookup{"{3}", null, "1000000"};
    // 40000 is above the bound of 31638, so the index of the ids is ruled out and the plan has to
    // ask on.
    const Row frequent{"40000", null, null};
    const Row since{"2026-01-01 12:00:00+00", null, null};
    struct Case {
        const char* what;
        FindCriteria criteria;
        std::vector<Row> answers; // the look-up's, the count's, the time stamp's, the probe's
        Way way;
    } cases[] = {
        {"the limit's rows since then: the walk", icmp, {lookup, frequent, since, {"1001", null, null}}, Way::Walk},
        {"fewer: the header's keys joined", icmp, {lookup, frequent, since, {"1000", null, null}}, Way::ByHeaders},
        {"none since then says nothing of the older ones",
         icmp,
         {lookup, frequent, since, {"0", null, null}},
         Way::ByHeaders},
        {"no alert: the walk", icmp, {lookup, frequent, {null, null, null}}, Way::Walk},
        {"a probe it cannot read: the walk", icmp, {lookup, frequent, since, {"x", null, null}}, Way::Walk},
        {"few alerts of the ids: their index", icmp, {lookup, {"500", null, null}}, Way::ByIds},
        {"two protocols: the walk",
         criteria({.signature = "cmd", .protocols = {true, true, false, false}}),
         {lookup, frequent},
         Way::Walk},
        {"a protocol with the other box: the walk",
         criteria({.signature = "cmd", .protocols = {false, false, true, true}}),
         {lookup, frequent},
         Way::Walk},
        {"a small table: the walk", icmp, {{"{3}", null, "250000"}, {"40000", null, null}}, Way::Walk},
    };
    for (const Case& c : cases) {
        FindPlan plan(c.criteria);
        std::vector<FindStatement> ran;
        for (const Row& row : c.answers) {
            ASSERT_EQ(plan.way(), Way::Deciding) << c.what;
            ASSERT_TRUE(plan.next()) << c.what;
            ran.push_back(*plan.next());
            plan.take(row);
        }
        EXPECT_EQ(plan.way(), c.way) << c.what;
        if (c.answers.size() > 2) {
            // A quarter million of a million alerts is more than a tenth of the span.
            EXPECT_EQ(plan.share(), 0.1) << c.what;
            EXPECT_EQ(ran[2], findSinceStatement(0.1)) << c.what;
        }
        if (c.answers.size() > 3) {
            EXPECT_EQ(ran[3], findProbeStatement(c.criteria, ids, "2026-01-01 12:00:00+00")) << c.what;
        }
        // The cases here end in one of three ways; the default branch turns any other into a
        // failure instead of passing it unchecked.
        switch (c.way) {
        case Way::ByHeaders: EXPECT_EQ(plan.next(), findHeadersStatement(c.criteria, ids)) << c.what; break;
        case Way::Walk: EXPECT_EQ(plan.next(), findStatement(c.criteria, ids)) << c.what; break;
        case Way::ByIds: EXPECT_EQ(plan.next(), findFewStatement(c.criteria, ids)) << c.what; break;
        default: ADD_FAILURE() << c.what; break;
        }
    }
    // Only a single protocol names a header table to start from. With all boxes set there is no
    // such table, and the result has no value.
    EXPECT_EQ(findHeaderTable({false, false, true, false}), "icmphdr");
    EXPECT_EQ(findHeaderTable({false, true, false, false}), "udphdr");
    EXPECT_EQ(findHeaderTable({true, false, false, false}), "tcphdr");
    EXPECT_EQ(findHeaderTable({true, true, true, true}), std::nullopt);
}
