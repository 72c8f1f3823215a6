#include "AddressText.h"

#include <clocale>
#include <cmath>
#include <cstdint>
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

// The common texts, a plain decimal integer of up to 15 digits with an optional
// minus sign, or nothing at all (a null), read without strtod: such an integer is
// exactly representable as a double, so strtod and truncation would give the
// very same value. Returns false for every other text.
bool plainValue(const char* text, uint32_t& value)
{
    const char* p = text;
    bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 15)
            return false;
        v = v * 10 + uint64_t(*p - '0');
    }
    if (*p != '\0' || (digits == 0 && negative))
        return false;
    value = static_cast<uint32_t>(negative ? 0 - v : v);
    return true;
}

uint32_t addressValue(const char* text)
{
    if (text == nullptr)
        return 0;
    uint32_t plain;
    if (plainValue(text, plain))
        return plain;
    double d = strtod_l(text, nullptr, cLocale());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(d) || d >= kLimit || d < -kLimit)
        return 0;
    auto wide = static_cast<int64_t>(d); // truncates toward zero
    return static_cast<uint32_t>(static_cast<uint64_t>(wide));
}

char* writeOctet(char* out, uint32_t octet)
{
    if (octet >= 100)
        *out++ = char('0' + octet / 100);
    if (octet >= 10)
        *out++ = char('0' + octet / 10 % 10);
    *out++ = char('0' + octet % 10);
    return out;
}

} // namespace

void formatDottedQuad(const char* text, char (&out)[kDottedQuadSize])
{
    uint32_t v = addressValue(text);
    char* p = writeOctet(out, v >> 24);
    *p++ = '.';
    p = writeOctet(p, (v >> 16) & 0xFF);
    *p++ = '.';
    p = writeOctet(p, (v >> 8) & 0xFF);
    *p++ = '.';
    p = writeOctet(p, v & 0xFF);
    *p = '\0';
}

std::string dottedQuad(const char* text)
{
    char out[kDottedQuadSize];
    formatDottedQuad(text, out);
    return out;
}

} // namespace alerts
