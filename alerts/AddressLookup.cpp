/*
 * Sorts IPv4 addresses into public and not public, reads dotted quads strictly and fills an
 * address into a URL template. The functions share no state, and addresses are held as 32-bit
 * numbers with the first octet on top, the order Quad builds.
 */
#include "AddressLookup.h"

namespace alerts {

namespace {

struct Range {
    uint32_t base;
    int bits;
};

constexpr uint32_t Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

constexpr Range kNotPublic[] = {
    {Quad(0, 0, 0, 0), 8},      {Quad(10, 0, 0, 0), 8},    {Quad(100, 64, 0, 0), 10},   {Quad(127, 0, 0, 0), 8},
    {Quad(169, 254, 0, 0), 16}, {Quad(172, 16, 0, 0), 12}, {Quad(192, 0, 0, 0), 24},    {Quad(192, 0, 2, 0), 24},
    {Quad(192, 168, 0, 0), 16}, {Quad(198, 18, 0, 0), 15}, {Quad(198, 51, 100, 0), 24}, {Quad(203, 0, 113, 0), 24},
    {Quad(224, 0, 0, 0), 4},    {Quad(240, 0, 0, 0), 4},
};

} // namespace

bool isPublicAddress(uint32_t address)
{
    for (const Range& r : kNotPublic)
        if ((address ^ r.base) >> (32 - r.bits) == 0)
            return false;
    return true;
}

std::optional<uint32_t> parseDottedQuad(std::string_view text)
{
    uint32_t address = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return std::nullopt;
        uint32_t part = 0;
        int digits = 0;
        // Stopping after four digits keeps part from overflowing and still lets "1234" be refused
        // below.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            part = part * 10 + uint32_t(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits > 3 || part > 255)
            return std::nullopt;
        address = address << 8 | part;
        if (++parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size())
        return std::nullopt;
    return address;
}

std::string lookupAddress(std::string_view templateText, std::string_view dotted)
{
    const std::string_view tmpl = templateText.empty() ? std::string_view(kDefaultLookupTemplate) : templateText;
    constexpr std::string_view kMark = "{address}";
    std::string out;
    size_t from = 0;
    bool marked = false;
    // The search resumes behind the marker in the template, so inserted text is never searched.
    for (size_t at = tmpl.find(kMark); at != std::string_view::npos; at = tmpl.find(kMark, from)) {
        out.append(tmpl.substr(from, at - from)).append(dotted);
        from = at + kMark.size();
        marked = true;
    }
    out.append(tmpl.substr(from));
    if (!marked)
        out.append(dotted);
    return out;
}

} // namespace alerts
