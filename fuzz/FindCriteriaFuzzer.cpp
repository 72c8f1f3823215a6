// The Find window's field readers: any bytes in any field are read without a crash;
// an error names its field first; an address is a whole aligned network; times are
// normalised; and the statement's SQL text depends only on which criteria are present,
// never on what was typed (each value goes in as a parameter).
#include "FindCriteria.h"
#include "FindQuery.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace alerts;

namespace {

// The same criteria with every value replaced by a fixed one.
FindCriteria shapeOf(const FindCriteria& c)
{
    FindCriteria s;
    if (c.signature) {
        s.signature = SignatureCriterion{};
        if (c.signature->ruleSid) {
            s.signature->ruleSid = 1;
            if (c.signature->ruleGid)
                s.signature->ruleGid = 1;
        } else {
            s.signature->namePattern = "%x%";
        }
    }
    if (c.source)
        s.source = Network{};
    if (c.destination)
        s.destination = Network{};
    if (c.port)
        s.port = 1;
    if (c.sensor) {
        s.sensor = SensorCriterion{"h", std::nullopt};
        if (c.sensor->sid)
            s.sensor->sid = 1;
    }
    if (c.from)
        s.from = TimeBound{"t", c.from->today};
    if (c.to)
        s.to = TimeBound{"t", c.to->today};
    s.protocols = c.protocols;
    s.limit = 1;
    return s;
}

bool isTime(const std::string& t, bool today)
{
    const char* form = today ? "dd:dd:dd" : "dddd-dd-dd dd:dd:dd";
    if (t.size() != std::strlen(form))
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (form[i] == 'd' ? !(t[i] >= '0' && t[i] <= '9') : t[i] != form[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte sets the protocol boxes; the rest is split at '\n' into the fields.
    if (size == 0)
        return 0;
    FindFields f;
    f.protocols = {bool(data[0] & 1), bool(data[0] & 2), bool(data[0] & 4), bool(data[0] & 8)};
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string* fields[] = {&f.signature, &f.source, &f.destination, &f.port, &f.sensor, &f.from, &f.to, &f.limit};
    size_t at = 0;
    for (std::string* field : fields) {
        size_t end = rest.find('\n', at);
        *field = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }

    auto read = readFindFields(f);
    if (auto* e = std::get_if<FindError>(&read)) {
        std::string prefix = std::string(findFieldName(e->field)) + ": ";
        FUZZ_CHECK(e->text.compare(0, prefix.size(), prefix) == 0);
        return 0;
    }
    const FindCriteria& c = std::get<FindCriteria>(read);
    for (const auto& n : {c.source, c.destination}) {
        if (!n)
            continue;
        uint32_t size1 = n->last - n->first; // a power of two less one, aligned to it
        FUZZ_CHECK(n->first <= n->last);
        FUZZ_CHECK((size1 & (size1 + 1)) == 0);
        FUZZ_CHECK((n->first & size1) == 0);
    }
    if (c.port)
        FUZZ_CHECK(*c.port >= 0 && *c.port <= 65535);
    FUZZ_CHECK(c.limit >= 1 && c.limit <= kMaxFindLimit);
    FUZZ_CHECK(!c.protocols.none());
    if (c.from)
        FUZZ_CHECK(isTime(c.from->text, c.from->today));
    if (c.to)
        FUZZ_CHECK(isTime(c.to->text, c.to->today));
    if (c.from && c.to && c.from->today == c.to->today)
        FUZZ_CHECK(c.from->text < c.to->text);

    FindStatement st = findStatement(c);
    FindStatement shape = findStatement(shapeOf(c));
    FUZZ_CHECK(st.sql == shape.sql);
    FUZZ_CHECK(st.params.size() == shape.params.size());
    FUZZ_CHECK(st.sql.find("$" + std::to_string(st.params.size())) != std::string::npos);
    FUZZ_CHECK(st.sql.find("$" + std::to_string(st.params.size() + 1)) == std::string::npos);
    return 0;
}
