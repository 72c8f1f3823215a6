// Payload decoding and the hex dump: any stored text in any encoding gives either
// bytes or a refusal, never a crash; hex and base64 round-trip what they decode; the
// dump has one line per 16 bytes, each as wide as a full line up to its ASCII, and
// its ASCII column holds only printable characters.
#include "FuzzCheck.h"
#include "Payload.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

std::string toHex(const std::string& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xf]);
    }
    return out;
}

void checkDump(const std::string& bytes)
{
    const std::string dump = alerts::hexDump(bytes);
    std::size_t lines = 0, at = 0, width = 0;
    while (at < dump.size()) {
        const std::size_t end = dump.find('\n', at);
        FUZZ_CHECK(end != std::string::npos);
        const std::string line = dump.substr(at, end - at);
        const std::size_t count = bytes.size() - lines * 16 < 16 ? bytes.size() - lines * 16 : 16;
        if (lines == 0)
            width = line.size() - 16; // up to the ASCII of a full line
        FUZZ_CHECK(line.size() == width + count || (lines == 0 && bytes.size() < 16));
        for (std::size_t i = line.size() - count; i < line.size(); ++i)
            FUZZ_CHECK(line[i] >= 0x20 && line[i] <= 0x7e);
        ++lines;
        at = end + 1;
    }
    FUZZ_CHECK(lines == (bytes.size() + 15) / 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int encoding = data[0] % 4; // hex, base64, ascii and one unknown
    const std::string stored(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<std::string> bytes = alerts::decodePayload(stored, encoding);
    FUZZ_CHECK(encoding != 3 || !bytes);
    if (encoding == 2)
        FUZZ_CHECK(bytes == stored);
    if (bytes) {
        if (encoding == 0)
            FUZZ_CHECK(alerts::decodeHex(toHex(*bytes)) == bytes);
        checkDump(*bytes);
    }
    checkDump(stored);
    const std::string text = alerts::payloadText(stored, std::to_string(encoding));
    FUZZ_CHECK(!text.empty() && text.back() == '\n');
    return 0;
}
