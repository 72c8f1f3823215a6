// The alert row: what every list of alerts shows of one alert (the main window's alert list, a
// source's latest alerts, the alerts Find found), defined once. An alert is named by its key, the
// sensor and the event number; a statement that lists alerts answers the row's nine fields in the
// order of AlertRowField, and the list shows eight texts made of them.
#pragma once

#include "AddressText.h"

#include <cstddef>
#include <cstdint>

namespace alerts {

// An alert's key: event.sid (the sensor) and event.cid (the event number within it).
struct AlertKey {
    int32_t sensor = 0;
    int64_t event = 0;

    bool operator==(const AlertKey&) const = default;
};

// The fields of an alert row, in the order a statement answers them.
enum AlertRowField : std::size_t {
    kRowSensor,
    kRowEvent,
    kRowSignature,
    kRowType, // "TCP", "UDP", "ICMP" by the header the alert has, "RAW" for none
    kRowSource,
    kRowSourcePort,
    kRowDestination,
    kRowDestinationPort,
    kRowTime,
    kAlertRowFields
};

// The select list and the joins that answer the alert row from the event table `e`, with the
// signature `sig`, the IP header `ip` and the TCP, UDP and ICMP headers `t`, `u`, `ic` joined from
// outside, so an alert missing any of them is still listed: without a signature row it reads
// "unknown signature N" (N the event's signature number), without an IP header its addresses are
// empty, without ports they are 0. Statements add their own conditions, order and limit.
extern const char* const kAlertRowSelect; // "SELECT e.sid, ..., e.timestamp" (no trailing comma)
extern const char* const kAlertRowJoins;  // "\nFROM event e\nLEFT JOIN signature sig ..."

// A column of a list: its title and its width at the window's first size.
struct ColumnSpec {
    const char* label;
    float width;
};

// The list's eight columns: SID, Description, Type, Source, Port, Destination, Port, Date/Time.
inline constexpr std::size_t kAlertListColumnCount = 8;
extern const ColumnSpec kAlertListColumns[kAlertListColumnCount];

// The list's texts of one alert row and its key. The texts point into the row's values (valid while
// they are) and into this object's own address buffers, so it is filled in place.
struct AlertRowTexts {
    AlertRowTexts() = default;
    // Its texts point into itself: it is never copied.
    AlertRowTexts(const AlertRowTexts&) = delete;
    AlertRowTexts& operator=(const AlertRowTexts&) = delete;

    AlertKey key;
    const char* texts[kAlertListColumnCount] = {};
    char source[kDottedQuadSize] = {};
    char destination[kDottedQuadSize] = {};
};

// Fills `out` from a row's values as libpq gives them (a null as an empty text; a missing field as
// null): the addresses through the address conversion, the key read from the first two fields (0
// where they are no number).
void readAlertRow(const char* const (&values)[kAlertRowFields], AlertRowTexts* out);

} // namespace alerts
