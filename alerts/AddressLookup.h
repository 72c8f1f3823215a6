// Looking an address up elsewhere: which addresses the public registries and DNS know, and the
// address of a registry look-up (RDAP by default) made from a template. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace alerts {

// Whether an address is public: false for the private, shared, loopback, link-local,
// documentation, benchmarking, IETF protocol, multicast and reserved ranges (0/8, 10/8,
// 100.64/10, 127/8, 169.254/16, 172.16/12, 192.0.0/24, 192.0.2/24, 192.168/16, 198.18/15,
// 198.51.100/24, 203.0.113/24, 224/4, 240/4), whose names and owners are nobody's to answer.
bool isPublicAddress(uint32_t address);

// The address of a dotted quad ("192.168.1.1"); nullopt for any other text.
std::optional<uint32_t> parseDottedQuad(std::string_view text);

// The registry look-up of an address, by default.
inline constexpr const char* kDefaultLookupTemplate = "https://rdap.org/ip/{address}";

// The template with each "{address}" replaced by the dotted quad, or with the dotted quad
// appended when it has none. An empty template is the default.
std::string lookupAddress(std::string_view templateText, std::string_view dotted);

} // namespace alerts
