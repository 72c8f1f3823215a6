#include "AlertPacket.h"

#include "Payload.h"

#include <algorithm>
#include <cstdlib>

namespace alerts {

namespace {

constexpr std::size_t kMostPacket = 65535;
constexpr std::size_t kMostOptions = 40; // 15 words of header, less the 5 without options

// A stored number, 0 for a null or a text that is no number.
int64_t number(const FieldRow& row, std::size_t i)
{
    if (i >= row.size() || !row[i] || row[i]->empty())
        return 0;
    char* end = nullptr;
    const long long v = std::strtoll(row[i]->c_str(), &end, 10);
    return *end == '\0' ? v : 0;
}

bool present(const FieldRow& row, std::size_t i) { return i < row.size() && row[i] && *row[i] == "t"; }

const Field& field(const FieldRow& row, std::size_t i)
{
    static const Field kNull;
    return i < row.size() ? row[i] : kNull;
}

void put8(std::string& out, int64_t v) { out.push_back(char(uint8_t(v))); }
void put16(std::string& out, int64_t v)
{
    put8(out, v >> 8);
    put8(out, v);
}
void put32(std::string& out, int64_t v)
{
    put16(out, v >> 16);
    put16(out, v);
}

// A header's length in 32-bit words: what the options take (with the fixed 5 words), or the
// stored one where it is larger and fits the 4-bit field.
int64_t headerWords(std::size_t optionBytes, int64_t stored)
{
    const int64_t needed = 5 + int64_t((optionBytes + 3) / 4);
    return stored > needed && stored <= 15 ? stored : needed;
}

// The options of one protocol (0: IP, 6: TCP) as they stand in the header: end-of-list (0)
// and no-operation (1) are one byte, every other is its kind, its length and its data.
std::string optionBytes(const FieldRows& options, int64_t proto, const Field& encoding, bool* incomplete)
{
    std::string out;
    for (const FieldRow& option : options) {
        if (number(option, 0) != proto)
            continue;
        const int64_t kind = number(option, 1) & 0xff;
        std::string bytes(1, char(kind));
        if (kind > 1) {
            const std::optional<std::string> data = decodeOptionData(field(option, 3), encoding);
            if (!data || data->size() > kMostOptions) {
                *incomplete = true;
                continue;
            }
            put8(bytes, int64_t(data->size() + 2));
            bytes += *data;
        }
        if (out.size() + bytes.size() > kMostOptions) {
            *incomplete = true;
            continue;
        }
        out += bytes;
    }
    return out;
}

// The array parameter of a key's part: "{1,2,3}".
template <class Part> std::string arrayOf(std::span<const AlertKey> keys, Part part)
{
    std::string out = "{";
    for (const AlertKey& key : keys) {
        if (out.size() > 1)
            out.push_back(',');
        out += std::to_string(part(key));
    }
    return out + "}";
}

} // namespace

std::vector<Statement> packetStatements(std::span<const AlertKey> keys)
{
    static const std::string kKeys = " FROM unnest($1::int4[], $2::int8[]) WITH ORDINALITY AS k(sid, cid, place)";
    // A time that is not finite has no number of microseconds: it stays null rather than fail the statement.
    const std::string alerts =
        std::string(kAlertSelect) +
        ", CASE WHEN isfinite(e.timestamp) THEN (extract(epoch FROM e.timestamp) * 1000000)::int8 END, k.place" +
        kKeys + " JOIN event e ON e.sid = k.sid AND e.cid = k.cid" + kAlertJoins + " ORDER BY k.place";
    const std::string options = "SELECT k.place, o.opt_proto, o.opt_code, o.opt_len, o.opt_data" + kKeys +
                                " JOIN opt o ON o.sid = k.sid AND o.cid = k.cid ORDER BY k.place, o.optid";
    const std::vector<std::string> params = {arrayOf(keys, [](const AlertKey& k) { return int64_t(k.sensor); }),
                                             arrayOf(keys, [](const AlertKey& k) { return k.event; })};
    return {{alerts, params}, {options, params}};
}

std::optional<AlertPacket> buildAlertPacket(const FieldRow& alert, const FieldRows& options)
{
    if (!present(alert, kIpPresent))
        return std::nullopt;
    AlertPacket packet;
    packet.key = {int32_t(number(alert, kAlertSid)), number(alert, kAlertCid)};
    const int64_t micros = number(alert, kPacketTimeColumn);
    // The capture file's seconds are unsigned 32 bits.
    const int64_t seconds = micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000;
    packet.seconds = std::clamp<int64_t>(seconds, 0, 0xffffffffLL);
    packet.micros = seconds == packet.seconds ? int32_t(micros - seconds * 1000000) : 0;

    const Field& encoding = field(alert, kSensorEncoding);
    bool incomplete = false;
    std::string ipOptions = optionBytes(options, 0, encoding, &incomplete);

    const int64_t proto = number(alert, kIpProto) & 0xff;
    const bool tcp = proto == 6 && present(alert, kTcpPresent);
    const bool udp = proto == 17 && present(alert, kUdpPresent);
    const bool icmp = proto == 1 && present(alert, kIcmpPresent);
    std::string tcpOptions = tcp ? optionBytes(options, 6, encoding, &incomplete) : std::string();

    std::string payload;
    if (const Field& stored = field(alert, kPayload)) {
        // A sensor without an encoding (or with one that is no number) stored nothing we can read.
        std::optional<std::string> decoded;
        if (number(alert, kSensorEncoding) != 0 || (encoding && *encoding == "0"))
            decoded = decodePayload(*stored, int(number(alert, kSensorEncoding)));
        if (decoded)
            payload = std::move(*decoded);
        else
            incomplete = true;
    }

    const int64_t ipWords = headerWords(ipOptions.size(), number(alert, kIpHlen));
    ipOptions.resize(size_t(ipWords - 5) * 4, '\0');
    const int64_t tcpWords = tcp ? headerWords(tcpOptions.size(), number(alert, kTcpOff)) : 0;
    tcpOptions.resize(tcp ? size_t(tcpWords - 5) * 4 : 0, '\0');
    const std::size_t transport = tcp ? size_t(tcpWords) * 4 : udp || icmp ? 8 : 0;
    const std::size_t headers = size_t(ipWords) * 4 + transport;
    if (headers + payload.size() > kMostPacket) {
        payload.resize(kMostPacket - headers);
        incomplete = true;
    }
    const std::size_t total = headers + payload.size();

    std::string& out = packet.bytes;
    out.reserve(total);
    put8(out, 0x40 | ipWords);
    put8(out, number(alert, kIpTos));
    put16(out, int64_t(total));
    put16(out, number(alert, kIpId));
    // Snort keeps the three flag bits and the 13-bit fragment offset apart.
    put16(out, ((number(alert, kIpFlags) & 0x7) << 13) | (number(alert, kIpOff) & 0x1fff));
    put8(out, number(alert, kIpTtl));
    put8(out, proto);
    put16(out, number(alert, kIpCsum));
    put32(out, number(alert, kIpSrc));
    put32(out, number(alert, kIpDst));
    out += ipOptions;
    if (tcp) {
        put16(out, number(alert, kTcpSport));
        put16(out, number(alert, kTcpDport));
        put32(out, number(alert, kTcpSeq));
        put32(out, number(alert, kTcpAck));
        put8(out, (tcpWords << 4) | (number(alert, kTcpRes) & 0xf));
        put8(out, number(alert, kTcpFlags));
        put16(out, number(alert, kTcpWin));
        put16(out, number(alert, kTcpCsum));
        put16(out, number(alert, kTcpUrp));
        out += tcpOptions;
    } else if (udp) {
        put16(out, number(alert, kUdpSport));
        put16(out, number(alert, kUdpDport));
        put16(out, int64_t(8 + payload.size()));
        put16(out, number(alert, kUdpCsum));
    } else if (icmp) {
        put8(out, number(alert, kIcmpType));
        put8(out, number(alert, kIcmpCode));
        put16(out, number(alert, kIcmpCsum));
        put16(out, number(alert, kIcmpId));
        put16(out, number(alert, kIcmpSeq));
    }
    out += payload;
    packet.incomplete = incomplete;
    return packet;
}

PacketBatch buildAlertPackets(const FieldRows& alerts, const FieldRows& options)
{
    PacketBatch batch;
    batch.packets.reserve(alerts.size());
    // Both are in the keys' order: each alert's options are the run of rows at its place.
    std::size_t next = 0;
    FieldRows own;
    for (const FieldRow& alert : alerts) {
        const int64_t place = number(alert, kPacketPlaceColumn);
        while (next < options.size() && number(options[next], 0) < place)
            ++next;
        own.clear();
        for (; next < options.size() && number(options[next], 0) == place; ++next)
            own.emplace_back(options[next].begin() + 1, options[next].end());
        std::optional<AlertPacket> packet = buildAlertPacket(alert, own);
        if (!packet) {
            ++batch.withoutIp;
            continue;
        }
        batch.incomplete += packet->incomplete ? 1 : 0;
        batch.packets.push_back(std::move(*packet));
    }
    return batch;
}

} // namespace alerts
