// Names and letters for the fields of a packet's headers, as the alert
// details show them. Pure functions of the stored numbers.
#pragma once

#include <string>

namespace alerts {

// Whether a stored number fits a header field of `bits` bits (8 or 16): 0 to
// 2^bits - 1, or its signed form -2^(bits-1) to -1 (a sensor that stored the
// field as a signed number).
bool fitsField(long long value, int bits);

// A header field in its width: "0x" and bits/4 hex digits, the signed form as its
// two's complement (-1 in a 16-bit checksum is "0xffff"); a number that does not
// fit the field as stored, marked: "70000 (does not fit 16 bits)".
std::string fieldHex(long long value, int bits);

// The IP protocol by number: "TCP", "UDP", "ICMP", "GRE", ...; "unknown" for
// a number without a name here.
std::string protocolName(int number);

// The three flag bits of the IP header as Snort stores them in `ip_flags`
// (0x4 reserved, 0x2 don't fragment, 0x1 more fragments): the set ones' names
// joined by blanks ("RB DF MF" order), "none" when none is set.
std::string ipFlagsText(int flags);

// The TCP flags in Snort's eight-letter form, most significant bit first:
// C (CWR 0x80), E (ECE 0x40), U (URG 0x20), A (ACK 0x10), P (PSH 0x08),
// R (RST 0x04), S (SYN 0x02), F (FIN 0x01), '*' for a bit that is not set.
// 0x18 gives "***AP***", 0x02 "******S*". Bits above 0xff are ignored.
std::string tcpFlagsText(int flags);

// The ICMP type's name ("Echo Request"); "unknown type" for one not named.
std::string icmpTypeName(int type);
// The code's name within its type ("Port Unreachable" for 3/3); empty when
// the type names no codes (code 0 of Echo Request says nothing more), "unknown
// code" when the type has names but not for this code.
std::string icmpCodeName(int type, int code);

// The name of an IP option (opt_proto 0) or a TCP option (opt_proto 6) by its
// code: "NOP", "MSS", "SACK", ...; "unknown" otherwise.
std::string optionName(int proto, int code);

} // namespace alerts
