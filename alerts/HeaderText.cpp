/*
 * Turns the stored numbers of a packet's headers into display text: fixed-width hex, flag letters
 * and names. The name functions look their number up in constant tables through find(), which
 * answers null for a number without an entry, and each puts its own fallback text in place of that
 * null. Nothing here keeps state between calls, so the functions can be called in any order.
 */
#include "HeaderText.h"

#include <iterator>

namespace alerts {

bool fitsField(long long value, int bits)
{
    const long long size = 1LL << bits;
    // The signed and unsigned ranges are accepted together: for 16 bits -32768 to 65535, for 8
    // bits -128 to 255.
    return value >= -size / 2 && value < size;
}

std::string fieldHex(long long value, int bits)
{
    // Checked before any digit is made, because the loop below keeps the low bits alone: 70000
    // (0x11170) would come out as a plausible "0x1170".
    if (!fitsField(value, bits))
        return std::to_string(value) + " (does not fit " + std::to_string(bits) + " bits)";
    static const char kHex[] = "0123456789abcdef";
    // The conversion is modulo 2^64, so a negative number becomes its two's complement and its low
    // bits are the field's: -1 gives ffff in 16 bits.
    const auto v = static_cast<unsigned long long>(value);
    std::string out = "0x";
    // Highest digit first with leading zeros kept: 16 bits take shifts 12, 8, 4 and 0, so 10 gives
    // "0x000a". This needs `bits` to be a multiple of 4.
    for (int shift = bits - 4; shift >= 0; shift -= 4)
        out.push_back(kHex[(v >> shift) & 0xf]);
    return out;
}

namespace {

struct Named {
    int number;
    const char* name;
};

// A linear search, so the tables need no order. The array's size is deduced, so entries can be
// added without a count to update.
template <std::size_t N> const char* find(const Named (&table)[N], int number)
{
    for (const Named& n : table)
        if (n.number == number)
            return n.name;
    return nullptr;
}

const Named kProtocols[] = {
    {0, "HOPOPT"},       {1, "ICMP"},        {2, "IGMP"},       {4, "IPv4"},    {6, "TCP"},         {8, "EGP"},
    {9, "IGP"},          {17, "UDP"},        {27, "RDP"},       {41, "IPv6"},   {43, "IPv6-Route"}, {44, "IPv6-Frag"},
    {46, "RSVP"},        {47, "GRE"},        {50, "ESP"},       {51, "AH"},     {53, "SWIPE"},      {55, "MOBILE"},
    {58, "IPv6-ICMP"},   {59, "IPv6-NoNxt"}, {60, "IPv6-Opts"}, {77, "SUN-ND"}, {88, "EIGRP"},      {89, "OSPF"},
    {94, "IPIP"},        {103, "PIM"},       {112, "VRRP"},     {115, "L2TP"},  {132, "SCTP"},      {136, "UDPLite"},
    {137, "MPLS-in-IP"}, {255, "Reserved"},
};

const Named kIcmpTypes[] = {
    {0, "Echo Reply"},         {3, "Destination Unreachable"}, {4, "Source Quench"},        {5, "Redirect"},
    {8, "Echo Request"},       {9, "Router Advertisement"},    {10, "Router Solicitation"}, {11, "Time Exceeded"},
    {12, "Parameter Problem"}, {13, "Timestamp Request"},      {14, "Timestamp Reply"},     {15, "Information Request"},
    {16, "Information Reply"}, {17, "Address Mask Request"},   {18, "Address Mask Reply"},  {30, "Traceroute"},
};

const Named kUnreachableCodes[] = {
    {0, "Network Unreachable"},
    {1, "Host Unreachable"},
    {2, "Protocol Unreachable"},
    {3, "Port Unreachable"},
    {4, "Fragmentation Needed and DF Set"},
    {5, "Source Route Failed"},
    {6, "Destination Network Unknown"},
    {7, "Destination Host Unknown"},
    {8, "Source Host Isolated"},
    {9, "Network Administratively Prohibited"},
    {10, "Host Administratively Prohibited"},
    {11, "Network Unreachable for TOS"},
    {12, "Host Unreachable for TOS"},
    {13, "Communication Administratively Prohibited"},
    {14, "Host Precedence Violation"},
    {15, "Precedence Cutoff in Effect"},
};
const Named kRedirectCodes[] = {
    {0, "Redirect for Network"},
    {1, "Redirect for Host"},
    {2, "Redirect for TOS and Network"},
    {3, "Redirect for TOS and Host"},
};
const Named kTimeExceededCodes[] = {{0, "TTL Exceeded in Transit"}, {1, "Fragment Reassembly Time Exceeded"}};
const Named kParameterCodes[] = {
    {0, "Pointer Indicates the Error"}, {1, "Missing a Required Option"}, {2, "Bad Length"}};

const Named kIpOptions[] = {
    {0, "EOL"},    {1, "NOP"},    {7, "RR"},    {68, "TS"},    {130, "SEC"},
    {131, "LSRR"}, {133, "ESEC"}, {136, "SID"}, {137, "SSRR"}, {148, "RTRALT"},
};
// Kept apart from the IP options because the codes overlap: 7 is RR there and ECHOREPLY here.
const Named kTcpOptions[] = {
    {0, "EOL"},       {1, "NOP"}, {2, "MSS"},     {3, "WS"},   {4, "SACKOK"}, {5, "SACK"},   {6, "ECHO"},
    {7, "ECHOREPLY"}, {8, "TS"},  {19, "MD5SIG"}, {28, "UTO"}, {29, "AO"},    {30, "MPTCP"}, {34, "TFO"},
};

} // namespace

std::string protocolName(int number)
{
    const char* name = find(kProtocols, number);
    // The null must be caught here, since a std::string cannot be built from a null pointer.
    return name ? name : "unknown";
}

std::string ipFlagsText(int flags)
{
    std::string out;
    // The list's order is the output's order: 0x6 gives "RB DF". Bits above 0x4 are not looked at,
    // so 0x8 alone gives "none".
    for (const Named& bit : {Named{0x4, "RB"}, Named{0x2, "DF"}, Named{0x1, "MF"}}) {
        if (flags & bit.number) {
            if (!out.empty())
                out.push_back(' ');
            out += bit.name;
        }
    }
    return out.empty() ? "none" : out;
}

std::string tcpFlagsText(int flags)
{
    static const char kLetters[] = "CEUAPRSF";
    // Parentheses matter: braces would make a string of two characters instead of eight asterisks.
    std::string out(8, '*');
    for (int i = 0; i < 8; ++i)
        if (flags & (0x80 >> i))
            out[static_cast<std::size_t>(i)] = kLetters[i];
    return out;
}

std::string icmpTypeName(int type)
{
    const char* name = find(kIcmpTypes, type);
    return name ? name : "unknown type";
}

std::string icmpCodeName(int type, int code)
{
    const char* name = nullptr;
    switch (type) {
    case 3: name = find(kUnreachableCodes, code); break;
    case 5: name = find(kRedirectCodes, code); break;
    case 11: name = find(kTimeExceededCodes, code); break;
    case 12: name = find(kParameterCodes, code); break;
    // Types without a code table end here, named or not; code 0 is left blank.
    default: return code == 0 ? "" : "unknown code";
    }
    return name ? name : "unknown code";
}

std::string optionName(int proto, int code)
{
    // `proto` picks the table: code 8 is "TS" for 6 but "unknown" for 0.
    const char* name = proto == 0 ? find(kIpOptions, code) : proto == 6 ? find(kTcpOptions, code) : nullptr;
    return name ? name : "unknown";
}

} // namespace alerts
