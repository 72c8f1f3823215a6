// The fields of the Find window read into search criteria. Pure functions: no
// database, no controls. Every reader takes the field's text as typed (blanks
// around it ignored) and answers either what it means, nothing when the field
// is empty (an empty field does not restrict the search), or the status line
// that names the field, repeats the input and says what the field expects,
// e.g. "Source: 300.1.1.1 is not an address (A.B.C.D or A.B.C.D/n)".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace alerts {

// The fields in their Tab order; Protocols stands for the four boxes.
enum class FindField { Signature, Source, Destination, Port, Sensor, From, To, Protocols, Limit };

// "Signature", "Source", ... as the window labels them ("Protocols" for the boxes).
const char* findFieldName(FindField field);

// A field that cannot be read: which one (it gets the focus) and the status line.
struct FindError {
    FindField field;
    std::string text;

    bool operator==(const FindError&) const = default;
};

// What a reader answers: a value, nothing (the field is empty), or an error.
template <typename T> class Reading {
public:
    Reading() = default; // the field is empty
    Reading(T value) : fValue(std::move(value)) {}
    Reading(FindError error) : fError(std::move(error)) {}

    bool ok() const { return !fError; }
    bool empty() const { return ok() && !fValue; }
    const std::optional<T>& value() const { return fValue; }
    const FindError& error() const { return *fError; }

private:
    std::optional<T> fValue;
    std::optional<FindError> fError;
};

// Signature: a case-insensitive part of the name, or a rule number typed as
// "sid:N" (any generator) or "sid:G:N" (generator G, rule N, as Snort writes
// "G:N"). The part is kept as an ILIKE pattern whose %, _ and \ match
// themselves.
struct SignatureCriterion {
    std::string namePattern;        // "%part%", escaped; empty for a rule number
    std::optional<int64_t> ruleSid; // sig_sid
    std::optional<int64_t> ruleGid; // sig_gid, only with ruleSid

    bool operator==(const SignatureCriterion&) const = default;
};

// An address (a /32) or a network: every address from first to last.
struct Network {
    uint32_t first = 0;
    uint32_t last = 0;

    bool operator==(const Network&) const = default;
};

// Sensor: its host name, matched exactly, or, when the text is a number, also
// the sensor of that number.
struct SensorCriterion {
    std::string hostname;
    std::optional<int32_t> sid;

    bool operator==(const SensorCriterion&) const = default;
};

// A From or To time, read in the session's time zone by the server. `text` is
// "YYYY-MM-DD HH:MM:SS", or "HH:MM:SS" when `today` (the server's current date
// in the session's zone is put before it).
struct TimeBound {
    std::string text;
    bool today = false;

    bool operator==(const TimeBound&) const = default;
};

// The four protocol boxes. An alert is TCP, UDP or ICMP when it has that
// header row (as the main list decides), Other when it has none of the three.
struct ProtocolBoxes {
    bool tcp = true;
    bool udp = true;
    bool icmp = true;
    bool other = true;

    bool all() const { return tcp && udp && icmp && other; }
    bool none() const { return !tcp && !udp && !icmp && !other; }
    bool operator==(const ProtocolBoxes&) const = default;
};

inline constexpr int32_t kDefaultFindLimit = 1000;
inline constexpr int32_t kMaxFindLimit = 100000;

// Each reader: a value, nothing for an empty field, or its error.
Reading<SignatureCriterion> readSignature(std::string_view text);
// A.B.C.D or A.B.C.D/n (n 0 to 32): four decimal parts 0 to 255, no sign and no
// leading zero ("010" could mean octal 8 to other tools, so it is refused).
// Bits below the prefix are ignored: 10.1.2.3/24 is 10.1.2.0/24.
Reading<Network> readAddress(FindField field, std::string_view text);
Reading<int32_t> readPort(std::string_view text); // 0 to 65535
Reading<SensorCriterion> readSensor(std::string_view text);
// YYYY-MM-DD (midnight), YYYY-MM-DD HH:MM[:SS], or HH:MM[:SS] for today; a day
// that the calendar does not have is refused here.
Reading<TimeBound> readTime(FindField field, std::string_view text);
// 1 to 100000; the default when empty.
Reading<int32_t> readLimit(std::string_view text);

// The texts of the Find window, as typed.
struct FindFields {
    std::string signature{}, source{}, destination{}, port{}, sensor{}, from{}, to{}, limit{};
    ProtocolBoxes protocols{};
};

// Everything a search needs; empty members do not restrict it.
struct FindCriteria {
    std::optional<SignatureCriterion> signature;
    std::optional<Network> source;
    std::optional<Network> destination;
    std::optional<int32_t> port;
    std::optional<SensorCriterion> sensor;
    std::optional<TimeBound> from; // inclusive
    std::optional<TimeBound> to;   // exclusive
    ProtocolBoxes protocols;
    int32_t limit = kDefaultFindLimit;

    bool operator==(const FindCriteria&) const = default;
};

// Reads every field in Tab order and answers the first error, or the criteria.
// No protocol box checked is an error of Protocols (nothing could match).
// From must be before To; that is checked here when both carry a date or both
// are times of today (a date against a time of today needs the server's date,
// and such a search simply finds nothing when it is empty).
std::variant<FindCriteria, FindError> readFindFields(const FindFields& fields);

} // namespace alerts
