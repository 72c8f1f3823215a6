#pragma once
// Command line of snortgen.

#include <cstdint>
#include <optional>
#include <string>

namespace snortgen {

struct Options {
    std::string conninfo = "dbname=snort"; // host, port, user from libpq's environment
    std::int64_t alerts = 50000;
    int sensors = 3;
    std::int64_t spanSeconds = 3 * 86400;
    std::optional<std::int64_t> end; // Unix time of the newest alert; now when empty
    // Percentages of alerts by packet: TCP, UDP, ICMP and raw (an IP packet with no TCP, UDP or
    // ICMP header, as port-scan pseudo packets are). They add up to 100.
    int mix[4] = {60, 30, 10, 0};
    double noClassPercent = 10; // alerts whose signature has no class
    int sources = 2000;         // distinct source addresses
    double skew = 1.0;          // Zipf exponent of the source addresses
    std::uint64_t seed = 1;
    bool truncate = false; // empty the alert tables first
    bool quiet = false;
};

// Parses argv; on a bad option writes the reason into *error and returns nothing.
// "--help", "-h" and "--version" give nothing with an empty error, the option in *standardOption.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error, std::string* standardOption);

// The usage text printed by --help and after a bad option.
const char* Usage();

// "30d", "12h", "90m", "45s" or plain seconds; nothing when not a positive duration.
std::optional<std::int64_t> ParseDuration(const std::string& text);

// "YYYY-MM-DD HH:MM:SS" (UTC, seconds optional), "YYYY-MM-DD", or "@<unix seconds>".
std::optional<std::int64_t> ParseTime(const std::string& text);

} // namespace snortgen
