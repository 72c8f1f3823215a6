// Snort stores IPv4 addresses as integers; the lists show them as dotted quads.
#pragma once

#include <string>

namespace alerts {

// Room for "255.255.255.255" and its terminating zero.
inline constexpr int kDottedQuadSize = 16;

// Writes the dotted quad of an address column's text into out: the text read
// as strtod reads it (in the C locale), truncated toward zero to a signed
// 64-bit integer (0 when out of range, infinite or not a number, and for an
// empty or non-numeric text), its low 32 bits written most significant first.
void formatDottedQuad(const char* text, char (&out)[kDottedQuadSize]);

std::string dottedQuad(const char* text);

} // namespace alerts
