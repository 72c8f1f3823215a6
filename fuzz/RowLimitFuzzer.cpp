// The row-limit check against an independent reading of the rule: blanks
// around the text ignored, then one or more decimal digits worth at most
// 2147483647. Any other text is refused, and nothing else ever reaches a query.
#include "FuzzCheck.h"
#include "QueryText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::optional<int64_t> expectedLimit(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    if (b == e)
        return std::nullopt;
    int64_t v = 0;
    for (size_t i = b; i < e; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        if (v > INT32_MAX)
            return std::nullopt;
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto got = alerts::parseRowLimit(text);
    auto want = expectedLimit(text);
    FUZZ_CHECK(got.has_value() == want.has_value());
    if (!got)
        return 0;
    FUZZ_CHECK(*got == *want);
    FUZZ_CHECK(*got >= 0);

    // The limit reaches every query as plain decimal at its very end.
    // (The hourly counts read at most five hours.)
    std::string tail = " LIMIT " + std::to_string(*got);
    std::string hourlyTail = " LIMIT " + std::to_string(std::min<int32_t>(*got, 5));
    for (auto [q, t] :
         {std::pair{alerts::hourlyQuery(*got), hourlyTail}, std::pair{alerts::topDetectionsQuery(*got), tail}}) {
        FUZZ_CHECK(q.size() > t.size());
        FUZZ_CHECK(q.compare(q.size() - t.size(), t.size(), t) == 0);
    }
    alerts::ProtocolSet set;
    set.tcp = size > 0 && (data[0] & 1);
    set.udp = size > 0 && (data[0] & 2);
    set.icmp = size > 0 && (data[0] & 4);
    set.raw = size > 0 && (data[0] & 8);
    auto list = alerts::alertListQuery(set, *got);
    FUZZ_CHECK(list.has_value() == !set.empty());
    if (list) {
        FUZZ_CHECK(list->size() > tail.size());
        FUZZ_CHECK(list->compare(list->size() - tail.size(), tail.size(), tail) == 0);
    }
    return 0;
}
