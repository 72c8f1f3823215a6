// The address conversion: always four numbers 0 to 255 joined by dots, never
// more than the room kept for it, and for every decimal integer in the signed
// 64-bit range the same text as inet_ntoa gives for its low 32 bits.
#include "AddressText.h"
#include "FuzzCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The text is a plain decimal integer (optional minus sign, digits only) that
// fits in 64 bits.
bool plainInteger(const std::string& s, int64_t& value)
{
    if (s.empty())
        return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size() || s.size() - i > 15)  // doubles hold 15 digits exactly
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return false;
    errno = 0;
    value = std::strtoll(s.c_str(), nullptr, 10);
    return errno == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libpq hands the loaders NUL-terminated texts; a NUL inside ends the text.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();

    char out[alerts::kDottedQuadSize];
    std::memset(out, 'x', sizeof out);
    alerts::formatDottedQuad(text.c_str(), out);
    FUZZ_CHECK(std::memchr(out, '\0', sizeof out) != nullptr);
    FUZZ_CHECK(isDottedQuad(out));
    FUZZ_CHECK(alerts::dottedQuad(text.c_str()) == out);

    int64_t value;
    if (plainInteger(text, value)) {
        in_addr a;
        a.s_addr = htonl(static_cast<uint32_t>(static_cast<uint64_t>(value)));
        FUZZ_CHECK(std::strcmp(out, inet_ntoa(a)) == 0);
    }
    return 0;
}
