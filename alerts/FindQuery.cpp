#include "FindQuery.h"

namespace alerts {

namespace {

// The SQL text grows clause by clause; every value becomes the next $n.
class Builder {
public:
    std::string param(std::string value)
    {
        fStatement.params.push_back(std::move(value));
        return "$" + std::to_string(fStatement.params.size());
    }

    void where(const std::string& condition)
    {
        fStatement.sql += fConditions++ == 0 ? "\nWHERE " : "\n  AND ";
        fStatement.sql += condition;
    }

    FindStatement& statement() { return fStatement; }

private:
    FindStatement fStatement;
    int fConditions = 0;
};

// A stored address is Snort's unsigned value or the signed 32-bit value of an
// older writer (2^32 less for the upper half); either way its low 32 bits are
// the address. Two ranges keep the address index usable.
std::string addressCondition(Builder& b, const char* column, const Network& n)
{
    constexpr int64_t k2To32 = int64_t(1) << 32;
    // One statement per parameter: their numbers follow the order of the text.
    std::string first = b.param(std::to_string(n.first));
    std::string last = b.param(std::to_string(n.last));
    std::string signedFirst = b.param(std::to_string(int64_t(n.first) - k2To32));
    std::string signedLast = b.param(std::to_string(int64_t(n.last) - k2To32));
    return std::string("(") + column + " BETWEEN " + first + "::int8 AND " + last + "::int8 OR " + column +
           " BETWEEN " + signedFirst + "::int8 AND " + signedLast + "::int8)";
}

std::string timeValue(Builder& b, const TimeBound& t)
{
    // A text without an offset is read in the session's time zone; "today" is
    // the server's current date there.
    if (t.today)
        return "(current_date + " + b.param(t.text) + "::time)::timestamptz";
    return b.param(t.text) + "::timestamptz";
}

} // namespace

FindStatement findStatement(const FindCriteria& c)
{
    Builder b;
    std::string& sql = b.statement().sql;
    sql = std::string(kAlertRowSelect) + ", sn.hostname" + kAlertRowJoins + "\nLEFT JOIN sensor sn ON sn.sid = e.sid";

    if (c.signature) {
        const SignatureCriterion& sig = *c.signature;
        if (sig.ruleSid) {
            b.where("sig.sig_sid = " + b.param(std::to_string(*sig.ruleSid)) + "::int8");
            if (sig.ruleGid)
                b.where("sig.sig_gid = " + b.param(std::to_string(*sig.ruleGid)) + "::int8");
        } else {
            b.where("sig.sig_name ILIKE " + b.param(sig.namePattern));
        }
    }
    if (c.source)
        b.where(addressCondition(b, "ip.ip_src", *c.source));
    if (c.destination)
        b.where(addressCondition(b, "ip.ip_dst", *c.destination));
    if (c.port) {
        std::string p = b.param(std::to_string(*c.port)) + "::int4";
        // Checked on the walk along the time stamps: a semi-join with the port
        // indexes makes the planner hash the port's keys against all of event,
        // slower for every port (and far slower combined with other criteria).
        b.where("(t.tcp_sport = " + p + " OR t.tcp_dport = " + p + " OR u.udp_sport = " + p + " OR u.udp_dport = " + p +
                ")");
    }
    if (c.sensor) {
        std::string host = "sn.hostname = " + b.param(c.sensor->hostname);
        if (c.sensor->sid)
            b.where("(e.sid = " + b.param(std::to_string(*c.sensor->sid)) + "::int4 OR " + host + ")");
        else
            b.where(host);
    }
    if (c.from)
        b.where("e.timestamp >= " + timeValue(b, *c.from));
    if (c.to)
        b.where("e.timestamp < " + timeValue(b, *c.to));
    if (!c.protocols.all()) {
        std::string any;
        auto add = [&any](const char* condition) { any += (any.empty() ? "" : " OR ") + std::string(condition); };
        if (c.protocols.tcp)
            add("t.cid IS NOT NULL");
        if (c.protocols.udp)
            add("u.cid IS NOT NULL");
        if (c.protocols.icmp)
            add("ic.cid IS NOT NULL");
        if (c.protocols.other)
            add("(t.cid IS NULL AND u.cid IS NULL AND ic.cid IS NULL)");
        b.where(any.empty() ? "false" : "(" + any + ")");
    }
    // Equal time stamps come in one order every time.
    sql += "\nORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC"
           "\nLIMIT " +
           b.param(std::to_string(int64_t(c.limit) + 1)) + "::int8";
    return std::move(b.statement());
}

} // namespace alerts
