// Snort stores IPv4 addresses as integers; the lists show them as dotted quads.
#pragma once

#include <string>

namespace alerts {

// Room for "255.255.255.255", or for a stored number that is not an address
// in brackets, and the terminating zero.
inline constexpr int kDottedQuadSize = 32;

// Writes the dotted quad of an address column's text into out: the text read
// as strtod reads it (in the C locale), truncated toward zero, its low 32 bits
// written most significant first. An empty or non-numeric text reads as 0.
// Only the two forms Snort stores an address in are addresses: 0 to 2^32 - 1
// and the signed 32-bit form -2^31 to -1. Any other number (beyond them,
// infinite or not a number) is written as the stored text in brackets,
// "[4311744516]", its blanks at either end left out, each byte outside
// printable ASCII written '?', and cut to fit with ".." at the end.
void formatDottedQuad(const char* text, char (&out)[kDottedQuadSize]);

std::string dottedQuad(const char* text);

} // namespace alerts
