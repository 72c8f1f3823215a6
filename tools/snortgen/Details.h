#pragma once
// What an alert's packet carried beyond the columns the alert list reads: the header fields
// that go with it (TOS, IP flags, header lengths, urgent pointer), IP and TCP options on some
// packets, and a payload that fits the signature (an HTTP request for the web rules, a DNS
// query to UDP 53, echo data for ICMP, a NOP sled and shellcode-like bytes for the exploit
// rules, the commands of FTP, SMTP, POP and the like), stored in the sensor's encoding.
// The same alert always gets the same details.

#include "Catalog.h"
#include "Generator.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace snortgen {

// Snort's sensor.encoding values.
enum Encoding { kHex = 0, kBase64 = 1, kAscii = 2 };

struct Option {
    int proto; // 0 IP, 6 TCP
    int code;
    int length;       // of its data
    std::string data; // in the sensor's encoding (base64 for a base64 sensor, else hex); may be empty
};

struct Details {
    int ipTos = 0;
    int ipFlags = 0;
    int ipHlen = 5;
    int ipLen = 20;
    int tcpOff = 5;
    int tcpFlags = 0;
    int tcpUrp = 0;
    int udpLen = 8;
    const std::string* payload = nullptr; // encoded; null for a packet without payload
    std::string ownPayload;               // where the payload is the alert's own (port scans)
    std::vector<Option> options;
};

class DetailMaker {
public:
    explicit DetailMaker(const Catalog& catalog);
    // The details of an alert from a sensor with the given encoding.
    void Make(const Alert& alert, int encoding, Details* out);

private:
    const std::string& Cached(int signature, int dport, int variant, int encoding, const Alert& alert);
    const Catalog& fCatalog;
    std::vector<int> fKind; // per signature
    std::unordered_map<std::uint64_t, std::string> fCache;
};

// The payload's bytes in an encoding (ascii as Snort writes it: '.' for what is not printable).
std::string Encode(const std::string& bytes, int encoding);

} // namespace snortgen
