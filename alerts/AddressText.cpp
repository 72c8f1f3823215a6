#include "AddressText.h"

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>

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
// very same value. Returns false for every other text and for a number that is
// not an address.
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
    if (v > (negative ? uint64_t(1) << 31 : 0xFFFFFFFFu))
        return false;
    value = static_cast<uint32_t>(negative ? 0 - v : v);
    return true;
}

// The address of a column's text, or nullopt for a number that is not one.
std::optional<uint32_t> addressValue(const char* text)
{
    if (text == nullptr)
        return 0u;
    uint32_t plain;
    if (plainValue(text, plain))
        return plain;
    char* end = nullptr;
    double d = strtod_l(text, &end, cLocale());
    if (end == text)
        return 0u; // no number at all
    // Truncation toward zero keeps -2^31 - 0.5 in the signed form; 2^32 is the first beyond.
    if (!std::isfinite(d) || d >= 4294967296.0 || d <= -2147483649.0)
        return std::nullopt;
    auto wide = static_cast<int64_t>(d); // truncates toward zero
    return static_cast<uint32_t>(static_cast<uint64_t>(wide));
}

// "[stored text]", as much of it as fits.
void writeNotAnAddress(const char* text, char (&out)[kDottedQuadSize])
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    const char* begin = text;
    while (blank(*begin))
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && blank(end[-1]))
        --end;
    constexpr std::ptrdiff_t kRoom = kDottedQuadSize - 3; // the brackets and the zero
    const bool cut = end - begin > kRoom;
    const char* stop = cut ? begin + (kRoom - 2) : end;
    char* p = out;
    *p++ = '[';
    for (const char* q = begin; q < stop; ++q)
        *p++ = *q >= 0x20 && *q < 0x7f ? *q : '?';
    if (cut) {
        *p++ = '.';
        *p++ = '.';
    }
    *p++ = ']';
    *p = '\0';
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
    const std::optional<uint32_t> address = addressValue(text);
    if (!address) {
        writeNotAnAddress(text, out);
        return;
    }
    const uint32_t v = *address;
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
