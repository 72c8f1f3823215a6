// The address conversion: four numbers 0 to 255 joined by dots, or a number
// that is no address in brackets, never more than the room kept for it; for
// every decimal integer from -2^31 to 2^32 - 1 the same text as inet_ntoa gives
// for its low 32 bits, and for every text the same as the plain strtod-and-
// snprintf conversion it replaced (kept here as the reference for its fast path).
#include "AddressText.h"
#include "FuzzCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

bool isDottedQuad(const char* s)
{
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *s++ != '.')
            return false;
        int digits = 0, value = 0;
        while (*s >= '0' && *s <= '9' && digits < 4) {
            value = value * 10 + (*s++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
    }
    return *s == '\0';
}

// "[...]" of at most the room kept, only printable ASCII inside.
bool isMarkedNumber(const char* s)
{
    const size_t n = std::strlen(s);
    if (n < 2 || n >= size_t(alerts::kDottedQuadSize) || s[0] != '[' || s[n - 1] != ']')
        return false;
    for (size_t i = 1; i + 1 < n; ++i)
        if (s[i] < 0x20 || s[i] >= 0x7f)
            return false;
    return true;
}

// Every text read by strtod in the C locale, truncated toward zero, its low 32
// bits printed by snprintf; false for a number outside both storage forms.
bool referenceDottedQuad(const char* text, char (&out)[alerts::kDottedQuadSize])
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    double d = strtod_l(text, &end, c);
    uint32_t v = 0;
    if (end != text) {
        if (!std::isfinite(d) || d >= 4294967296.0 || d <= -2147483649.0)
            return false;
        v = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
    }
    std::snprintf(out, sizeof out, "%u.%u.%u.%u", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

// The text is a plain decimal integer (optional minus sign, digits only) that
// fits in 64 bits.
bool plainInteger(const std::string& s, int64_t& value)
{
    if (s.empty())
        return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size() || s.size() - i > 15) // doubles hold 15 digits exactly
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return false;
    errno = 0;
    value = std::strtoll(s.c_str(), nullptr, 10);
    return errno == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libpq hands the loaders NUL-terminated texts; a NUL inside ends the text.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();

    char out[alerts::kDottedQuadSize];
    std::memset(out, 'x', sizeof out);
    alerts::formatDottedQuad(text.c_str(), out);
    FUZZ_CHECK(std::memchr(out, '\0', sizeof out) != nullptr);
    FUZZ_CHECK(alerts::dottedQuad(text.c_str()) == out);
    char reference[alerts::kDottedQuadSize];
    const bool address = referenceDottedQuad(text.c_str(), reference);
    if (!address) {
        FUZZ_CHECK(isMarkedNumber(out));
        return 0;
    }
    FUZZ_CHECK(isDottedQuad(out));
    FUZZ_CHECK(std::strcmp(out, reference) == 0);

    int64_t value;
    if (plainInteger(text, value)) {
        in_addr a;
        a.s_addr = htonl(static_cast<uint32_t>(static_cast<uint64_t>(value)));
        FUZZ_CHECK(std::strcmp(out, inet_ntoa(a)) == 0);
    }
    return 0;
}
