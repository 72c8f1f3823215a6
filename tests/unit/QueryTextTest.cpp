/*
 * Checks the SQL texts built for the alert lists, the grouped views and the checks for new events,
 * and the reading of the row limit that goes into them. No database is involved: the statements
 * are searched for the fragments that decide which rows are read, in what order and how many. A
 * set of event ranges can be passed to restrict a statement to those events, and the tests compare
 * the restricted text with the unrestricted one. One two-branch statement is compared whole, so
 * its line breaks and blanks count too.
 */
#include "QueryText.h"

#include <gtest/gtest.h>

#include <string>

using namespace alerts;

namespace {

// Counts occurrences that do not overlap. The word must not be empty: the search would then find
// the same position again and never end.
size_t count(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++n;
    return n;
}

} // namespace

TEST(RowLimit, AcceptsDigitsWithBlanksAroundUpToInt32Max)
{
    // A limit of 0 is a valid number, so the absence of a limit needs the empty optional. Blanks
    // and tabs may surround the digits, but a line feed, a sign or anything between the digits
    // refuses the text, and a number above 2147483647 is refused rather than wrapped.
    struct Case {
        const char* text;
        std::optional<int32_t> limit;
    } cases[] = {
        {"100", 100},
        {" 25 ", 25},
        {"0", 0},
        {"\t7\t", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"12a", std::nullopt},
        {"1e3", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"5; DROP TABLE event", std::nullopt},
        {"\n5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRowLimit(c.text), c.limit) << '"' << c.text << '"';
}

TEST(QueryText, TopDetectionsCarriesTheLimitOutsideTheParentheses)
{
    std::string q = topDetectionsQuery(42);
    EXPECT_EQ(q.front(), '(') << q;
    EXPECT_TRUE(q.ends_with("GROUP BY src_address ORDER BY 2 DESC, 1) LIMIT 42")) << q;
    // The statement without an argument is the same text up to the limit, so a caller can append
    // its own.
    EXPECT_EQ(topDetectionsQuery() + " LIMIT 42", q);
}

TEST(QueryText, HourlyWalksTheTimeStampIndexForAtMostFiveHours)
{
    // The smaller of the given limit and 5 ends the statement: 3 stays 3, while 42 becomes 5.
    struct Case {
        int32_t limit;
        const char* tail;
    } cases[] = {{0, " LIMIT 0"}, {3, " LIMIT 3"}, {5, " LIMIT 5"}, {42, " LIMIT 5"}, {2147483647, " LIMIT 5"}};
    for (const Case& c : cases) {
        std::string q = hourlyQuery(c.limit);
        EXPECT_TRUE(q.ends_with(c.tail)) << q;
        EXPECT_TRUE(q.starts_with("WITH RECURSIVE hours")) << q;
    }
    // Each step takes the newest time stamp below the hour before, and counts its hour's alerts
    // within two hours of it; nothing groups the whole table.
    std::string q = hourlyQuery(5);
    EXPECT_NE(q.find("SELECT max(timestamp) AS m FROM event WHERE timestamp < hours.low"), std::string::npos) << q;
    EXPECT_EQ(count(q, "timestamp > m - interval '2 hours'"), 2u) << q;
    EXPECT_EQ(q.find("GROUP BY"), std::string::npos) << q;
}

TEST(QueryText, StepStatementsReadOnlyTheirRanges)
{
    // A range holds the sensor, the last event number already passed and the last one to read. {1,
    // 40, 1040} therefore covers 41 to 1040, which is 1000 events; without a lower number the
    // range starts at the sensor's first event.
    const std::vector<EventRange> ranges = {{1, 40, 1040}, {7, std::nullopt, 3}};
    const std::string condition = "((event.sid = 1 AND event.cid > 40 AND event.cid <= 1040) OR "
                                  "(event.sid = 7 AND event.cid <= 3))";
    EXPECT_EQ(eventRangeCondition(ranges), condition);
    // No ranges means no events, so the condition has to be false; an empty text would leave a
    // broken WHERE clause.
    EXPECT_EQ(eventRangeCondition({}), "false");
    // The condition comes last in each step statement, after WHERE when it stands alone and after
    // AND when the statement has joins of its own.
    for (const std::string& q : {topDetectionsStepQuery(ranges), hourlyStepQuery(ranges), recentEventsQuery(ranges)})
        EXPECT_TRUE(q.ends_with(" WHERE " + condition) || q.ends_with(" AND " + condition)) << q;
    // The alert list with ranges: every branch reads the ranges' events, and otherwise is as without.
    std::string list = *alertListQuery({.tcp = true, .raw = true}, 9, ranges);
    // Two checked boxes give two branches, hence two copies. OFFSET 0 keeps PostgreSQL from
    // merging the subquery into the outer query, so the ranges are applied to event before the
    // joins.
    const std::string events = "FROM (SELECT * FROM event WHERE " + condition + " OFFSET 0) event,";
    EXPECT_EQ(count(list, events), 2u) << list;
    std::string plain = list;
    // Puts the bare table back in place of each subquery. The loop ends because the replacement
    // does not contain the text searched for.
    for (size_t at; (at = plain.find(events)) != std::string::npos;)
        plain.replace(at, events.size(), "FROM event,");
    EXPECT_EQ(plain, *alertListQuery({.tcp = true, .raw = true}, 9));
    EXPECT_EQ(alertListQuery({}, 9, ranges), std::nullopt);
    // The checks name only the tables the lists read.
    EXPECT_NE(sensorMarksQuery().find("WITH RECURSIVE s (sid)"), std::string::npos);
    for (const char* table : {"event", "iphdr", "tcphdr", "udphdr", "icmphdr"})
        EXPECT_NE(sensorMarksQuery().find(std::string("FROM ") + table + " WHERE " + table + ".sid = s.sid"),
                  std::string::npos)
            << table;
    EXPECT_NE(tableMarksQuery().find("'signature'::regclass"), std::string::npos);
}

TEST(QueryText, TopDetectionsJoinsOnSensorAndEventNumber)
{
    // Event numbers count separately for each sensor, so both columns are needed; joining on cid
    // alone would pair an event with another sensor's header.
    std::string q = topDetectionsQuery(10);
    EXPECT_NE(q.find("iphdr.sid = event.sid"), std::string::npos) << q;
    EXPECT_NE(q.find("iphdr.cid = event.cid"), std::string::npos) << q;
}

TEST(QueryText, AlertListJoinsCheckedBranchesInFixedOrder)
{
    EXPECT_EQ(alertListQuery({}, 100), std::nullopt);

    // The number of unions is one less than the number of checked boxes, and the first marker
    // tells which branch must open the statement.
    struct Case {
        ProtocolSet set;
        const char* first; // table or marker of the opening branch
        int unions;
    } cases[] = {
        {{.tcp = true}, "tcphdr", 0},
        {{.raw = true}, "sig_class_id IS NULL", 0},
        {{.udp = true, .raw = true}, "udphdr", 1},
        {{.tcp = true, .udp = true, .icmp = true, .raw = true}, "tcphdr", 3},
    };
    for (const Case& c : cases) {
        std::string q = *alertListQuery(c.set, 100);
        SCOPED_TRACE(q);
        EXPECT_EQ(count(q, "UNION"), size_t(c.unions));
        EXPECT_EQ(count(q, "("), count(q, ")"));
        // The second opening parenthesis encloses the whole union, so that the final limit can
        // stand outside it.
        EXPECT_TRUE(q.starts_with(c.unions == 0 ? "(SELECT event.sid" : "((SELECT event.sid"));
        EXPECT_TRUE(q.ends_with(c.unions == 0 ? "\n  ORDER BY timestamp DESC, event.sid DESC, event.cid DESC) LIMIT 100"
                                              : "\nORDER BY timestamp DESC, sid DESC, cid DESC, type) LIMIT 100"));
        // Equal to the count of UNION above, so no branch is joined by a plain UNION, which would
        // sort the rows and drop duplicates.
        EXPECT_EQ(count(q, "UNION ALL"), size_t(c.unions));
        // Each of the unions + 1 branches has an ordering and the merged result has one more:
        // three unions give five.
        EXPECT_EQ(count(q, "ORDER BY timestamp DESC"), size_t(c.unions == 0 ? 1 : c.unions + 2));
        // With a union every branch carries its own ordering and limit inside its parentheses.
        EXPECT_EQ(count(q, "ORDER BY timestamp DESC, event.sid DESC, event.cid DESC LIMIT 100)"),
                  size_t(c.unions == 0 ? 0 : c.unions + 1));
        EXPECT_EQ(count(q, "UNION ALL (SELECT"), size_t(c.unions));
        // The opening branch is the first checked box's.
        size_t firstUnion = q.find("UNION");
        // Without a union firstUnion is npos, and the check still fails for a missing marker,
        // because npos is not less than npos.
        EXPECT_LT(q.find(c.first), firstUnion);
    }

    // The whole text of two branches: each branch limited and merged, the union ordered inside the
    // outer parentheses, the limit outside.
    EXPECT_EQ(*alertListQuery({.udp = true, .raw = true}, 7),
              "((SELECT event.sid, event.cid, signature.sig_name, 'UDP' AS type, ip_src, udp_sport, ip_dst, "
              "udp_dport, timestamp\n"
              "  FROM event, iphdr, udphdr, signature\n"
              "  WHERE event.cid = iphdr.cid AND event.sid = iphdr.sid AND event.cid = udphdr.cid"
              " AND event.sid = udphdr.sid AND signature.sig_id = event.signature\n"
              "  ORDER BY timestamp DESC, event.sid DESC, event.cid DESC LIMIT 7)\n"
              "UNION ALL (SELECT event.sid, event.cid, signature.sig_name, 'RAW' AS type, NULL, 0, NULL, 0, timestamp\n"
              "  FROM event, signature\n"
              "  WHERE signature.sig_id = event.signature AND sig_class_id IS NULL\n"
              "  ORDER BY timestamp DESC, event.sid DESC, event.cid DESC LIMIT 7)\n"
              "ORDER BY timestamp DESC, sid DESC, cid DESC, type) LIMIT 7");

    // All four: TCP, UDP, ICMP, raw, and the raw condition stays inside its branch.
    std::string all = *alertListQuery({true, true, true, true}, 5);
    size_t tcp = all.find("'TCP'"), udp = all.find("'UDP'"), icmp = all.find("'ICMP'"), raw = all.find("'RAW'");
    EXPECT_LT(tcp, udp);
    EXPECT_LT(udp, icmp);
    EXPECT_LT(icmp, raw);
    EXPECT_GT(all.find("sig_class_id IS NULL"), raw);
    EXPECT_EQ(count(all, "sig_class_id"), 1u);
}

TEST(QueryText, CompilingLines)
{
    // The lines are C strings, so they are compared by their characters; EXPECT_EQ would compare
    // the pointers.
    EXPECT_STREQ(compilingLine(Protocol::TCP), "Compiling SQL for TCP/IP");
    EXPECT_STREQ(compilingLine(Protocol::UDP), "Compiling SQL for UDP");
    EXPECT_STREQ(compilingLine(Protocol::ICMP), "Compiling SQL for ICMP");
    EXPECT_STREQ(compilingLine(Protocol::Raw), "Compiling SQL for Portscans (raw)");
}
