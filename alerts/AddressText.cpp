#include "AddressText.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace alerts {

namespace {

// strtod honours LC_NUMERIC; the database always writes a '.', whatever
// locale the process runs in.
locale_t cLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

uint32_t addressValue(const char* text)
{
    if (text == nullptr)
        return 0;
    double d = strtod_l(text, nullptr, cLocale());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(d) || d >= kLimit || d < -kLimit)
        return 0;
    auto wide = static_cast<int64_t>(d);  // truncates toward zero
    return static_cast<uint32_t>(static_cast<uint64_t>(wide));
}

}  // namespace

void formatDottedQuad(const char* text, char (&out)[kDottedQuadSize])
{
    uint32_t v = addressValue(text);
    std::snprintf(out, sizeof out, "%u.%u.%u.%u", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

std::string dottedQuad(const char* text)
{
    char out[kDottedQuadSize];
    formatDottedQuad(text, out);
    return out;
}

}  // namespace alerts
