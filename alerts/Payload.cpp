/*
 * Decodes a payload from its stored text and lays it out for the alert details. payloadText reads
 * the encoding number and picks a decoder, which checks and counts the whole text but keeps only
 * the first `limit` bytes; hexDump then prints what was kept. decodeHex and decodeBase64 run the
 * same decoders without a bound. Text that cannot be decoded is shown as stored under a line
 * giving the reason. Nothing is kept between calls.
 */
#include "Payload.h"

#include "ShownText.h"

#include <cstdint>
#include <cstdlib>

namespace alerts {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Blanks and '=' also give -1, so base64Prefix has to deal with both before it calls this.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A whole number in a column's text, or nullopt.
std::optional<long> wholeNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "1x" is refused here. A number too
    // large for long comes back clamped, which payloadText then finds outside 0 to 2.
    if (*end != '\0')
        return std::nullopt;
    return v;
}

const char kHexDigits[] = "0123456789abcdef";

} // namespace

std::string encodingName(int encoding)
{
    switch (encoding) {
    case kEncodingHex: return "hex";
    case kEncodingBase64: return "base64";
    case kEncodingAscii: return "ascii";
    }
    return "encoding " + std::to_string(encoding);
}

namespace {

// A decoded payload's first bytes (at most limit of them) and how many it has in all.
struct Prefix {
    std::string bytes;
    // Counts the bytes beyond the limit too; a total above bytes.size() is how payloadText knows
    // that the dump is cut.
    std::size_t total = 0;
};

std::optional<Prefix> hexPrefix(std::string_view stored, std::size_t limit)
{
    if (stored.size() % 2 != 0)
        return std::nullopt;
    Prefix p;
    p.total = stored.size() / 2;
    // The smaller of the two, because the limit may be kEverything, which no string could reserve.
    p.bytes.reserve(p.total < limit ? p.total : limit);
    for (std::size_t i = 0; i < stored.size(); i += 2) {
        const int hi = hexValue(stored[i]), lo = hexValue(stored[i + 1]);
        // Checked past the limit as well: one bad digit at the far end refuses the whole payload,
        // even if the shown part is good.
        if (hi < 0 || lo < 0)
            return std::nullopt;
        if (p.bytes.size() < limit)
            p.bytes.push_back(static_cast<char>(hi << 4 | lo));
    }
    return p;
}

std::optional<Prefix> base64Prefix(std::string_view stored, std::size_t limit)
{
    Prefix p;
    // Only a size to reserve. Unpadded text can decode to more ("QUI" gives 0 here but two bytes),
    // and the string then grows.
    const std::size_t most = stored.size() / 4 * 3;
    p.bytes.reserve(most < limit ? most : limit);
    auto put = [&](std::uint32_t byte) {
        if (p.bytes.size() < limit)
            p.bytes.push_back(static_cast<char>(byte));
        ++p.total;
    };
    std::uint32_t bits = 0;
    int sextets = 0; // in the current group of four
    int padding = 0;
    for (char c : stored) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            // Only at the end of a group, after at least two characters of it.
            if (sextets + padding < 2)
                return std::nullopt;
            // Two characters leave room for two '=', three for one; another makes the sum 5.
            if (++padding + sextets > 4)
                return std::nullopt;
            continue;
        }
        const int v = base64Value(c);
        // Once a '=' was seen only blanks and further padding may follow, so two padded texts
        // joined together do not decode.
        if (v < 0 || padding > 0)
            return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if (++sextets == 4) {
            put(bits >> 16 & 0xff);
            put(bits >> 8 & 0xff);
            put(bits & 0xff);
            bits = 0;
            sextets = 0;
        }
    }
    // Padding may be missing but not incomplete: "QQ" and "QQ==" pass, "QQ=" has a sum of 3 and
    // fails.
    if (padding > 0 && sextets + padding != 4)
        return std::nullopt;
    // The last group may be short. Two characters hold 12 bits, of which the upper 8 are the byte:
    // "QQ" is 16 << 6 | 16 = 1040, and 1040 >> 4 = 65, 'A'. Three hold 18 bits, two bytes and 2
    // bits that are dropped.
    switch (sextets) {
    case 0: break;
    case 1: return std::nullopt; // six bits are not a byte
    case 2: put(bits >> 4 & 0xff); break;
    case 3:
        put(bits >> 10 & 0xff);
        put(bits >> 2 & 0xff);
        break;
    }
    return p;
}

constexpr std::size_t kEverything = static_cast<std::size_t>(-1);

} // namespace

std::optional<std::string> decodeHex(std::string_view stored)
{
    auto p = hexPrefix(stored, kEverything);
    return p ? std::optional<std::string>(std::move(p->bytes)) : std::nullopt;
}

std::optional<std::string> decodeBase64(std::string_view stored)
{
    auto p = base64Prefix(stored, kEverything);
    return p ? std::optional<std::string>(std::move(p->bytes)) : std::nullopt;
}

std::optional<std::string> decodePayload(std::string_view stored, int encoding)
{
    switch (encoding) {
    case kEncodingHex: return decodeHex(stored);
    case kEncodingBase64: return decodeBase64(stored);
    case kEncodingAscii: return std::string(stored);
    }
    return std::nullopt;
}

std::optional<std::string> decodeOptionData(const std::optional<std::string>& stored,
                                            const std::optional<std::string>& encoding)
{
    // An empty string, not nullopt, so that nullopt means only data that failed to decode.
    if (!stored || stored->empty())
        return std::string();
    return encoding && *encoding == "1" ? decodeBase64(*stored) : decodeHex(*stored);
}

std::string hexDump(std::string_view bytes)
{
    int digits = 4;
    // Widens the offset until the last byte's fits: 65536 bytes end at ffff and keep four digits,
    // 65537 need five. The size test comes before the subtraction, which would wrap for no bytes.
    while (digits < 16 && bytes.size() > 16 && ((bytes.size() - 1) >> (4 * digits)) != 0)
        ++digits;
    std::string out;
    // offset, two blanks, 16 * 3 + 1 for the hex, one blank, 16 characters, newline
    out.reserve((bytes.size() / 16 + 1) * (static_cast<std::size_t>(digits) + 68));
    for (std::size_t line = 0; line < bytes.size(); line += 16) {
        for (int d = digits - 1; d >= 0; --d)
            out.push_back(kHexDigits[(line >> (4 * d)) & 0xf]);
        out += "  ";
        for (std::size_t i = 0; i < 16; ++i) {
            if (i == 8)
                out.push_back(' ');
            if (line + i < bytes.size()) {
                // Unsigned, since a negative char shifted right would index before kHexDigits.
                const auto b = static_cast<unsigned char>(bytes[line + i]);
                out.push_back(kHexDigits[b >> 4]);
                out.push_back(kHexDigits[b & 0xf]);
                out.push_back(' ');
            } else {
                out += "   ";
            }
        }
        out.push_back(' ');
        for (std::size_t i = line; i < line + 16 && i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            out.push_back(b >= 0x20 && b <= 0x7e ? static_cast<char>(b) : '.');
        }
        out.push_back('\n');
    }
    return out;
}

namespace {

// A stored text shown as it is, its controls marked, bounded, ending in a newline.
std::string asStored(const std::string& stored, std::size_t limit)
{
    std::string text = shownLines(stored, limit);
    if (text.empty() || text.back() != '\n')
        text.push_back('\n');
    return text;
}

} // namespace

std::string payloadText(const std::optional<std::string>& stored, const std::optional<std::string>& encoding,
                        std::size_t limit)
{
    if (!stored)
        return "No payload in the database.\n";
    if (stored->empty())
        return "The payload is empty.\n";
    const std::optional<long> number = encoding ? wholeNumber(*encoding) : std::nullopt;
    if (!number)
        return "The sensor names no encoding for the payload; shown as stored:\n" + asStored(*stored, limit);
    // The range is tested on the long, before the cast, so that a large number cannot narrow to a
    // known encoding.
    const int kind = *number >= 0 && *number <= 2 ? static_cast<int>(*number) : -1;
    if (kind < 0)
        return "The payload's encoding " + shownValue(*encoding) + " is unknown; shown as stored:\n" +
               asStored(*stored, limit);
    std::optional<Prefix> bytes;
    if (kind == kEncodingHex)
        bytes = hexPrefix(*stored, limit);
    else if (kind == kEncodingBase64)
        bytes = base64Prefix(*stored, limit);
    else
        bytes = Prefix{stored->substr(0, limit), stored->size()};
    if (!bytes)
        return "The payload is not valid " + encodingName(kind) + "; shown as stored:\n" + asStored(*stored, limit);
    std::string out = std::to_string(bytes->total) + (bytes->total == 1 ? " byte" : " bytes") + ", stored as " +
                      encodingName(kind) + ":\n" + hexDump(bytes->bytes);
    // With the default limit, a payload of 70000 bytes shows 65536 and reports 4464 more.
    if (bytes->bytes.size() < bytes->total)
        out += "\xE2\x80\xA6 the dump ends after the first " + std::to_string(bytes->bytes.size()) + " bytes; " +
               std::to_string(bytes->total - bytes->bytes.size()) + " more bytes are not shown.\n";
    return out;
}

} // namespace alerts
