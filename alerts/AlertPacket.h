// An alert's packet rebuilt from what the database holds of it, for a capture file: the IPv4
// header with its options, the TCP header with its options, the UDP or the ICMP header, and the
// payload decoded from the sensor's encoding. Pure: the statements are texts with the keys as
// parameters, and the packets are made from rows handed in.
//
// Every field is the stored number in its width (its low bits: a signed form such as -1 for
// 0xffff reads right), 0 for a null. Checksums are written as stored, never computed: they are
// what the sensor saw. Lengths are made to agree with what is written: the IP header length
// and the TCP data offset cover the options written (the stored one where it is larger and
// fits the field, the rest padded with end-of-option bytes), the IP total length and the UDP
// length count the bytes that follow. A packet never exceeds 65,535 bytes.
#pragma once

#include "AlertDetails.h"
#include "AlertRow.h"
#include "Statement.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace alerts {

// The most alerts one pair of statements asks for; more are asked for in turn.
inline constexpr std::size_t kPacketsPerStatement = 5000;

// After kAlertSql's columns, the packet statement answers the alert's time in microseconds
// since the epoch (null for a time that is not finite) and the alert's place among the keys.
inline constexpr std::size_t kPacketTimeColumn = kAlertColumns;
inline constexpr std::size_t kPacketPlaceColumn = kAlertColumns + 1;

// The two statements for the packets of `keys`, with the sensors and the event numbers as two
// array parameters:
// [0] every alert still in the database, in kAlertSql's columns, the time and the place, in
//     the order of the keys;
// [1] their options: the place, then opt_proto, opt_code, opt_len and opt_data (kOptionsSql's
//     columns), by place and then in the packet's order.
std::vector<Statement> packetStatements(std::span<const AlertKey> keys);

struct AlertPacket {
    AlertKey key;
    int64_t seconds = 0; // the alert's time
    int32_t micros = 0;
    std::string bytes; // the IPv4 packet
    // Something stored could not be written: a payload or an option that does not decode (or
    // a payload whose encoding is not known), options beyond the header's 40 bytes, a payload
    // beyond the packet's 65,535 bytes. The rest was written.
    bool incomplete = false;
};

// The packet of one alert (kAlertSql's columns and then the time) and its options in
// kOptionsSql's columns; nullopt when the alert has no IP header in the database.
std::optional<AlertPacket> buildAlertPacket(const FieldRow& alert, const FieldRows& options);

// The packets of one answer to packetStatements, in the keys' order, and what was left out.
struct PacketBatch {
    std::vector<AlertPacket> packets;
    std::size_t withoutIp = 0;  // alerts without an IP header: no packet
    std::size_t incomplete = 0; // packets with a part left out
};
PacketBatch buildAlertPackets(const FieldRows& alerts, const FieldRows& options);

} // namespace alerts
