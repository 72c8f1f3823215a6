// An alert's payload as the sensor stored it (the `data` table), decoded and
// shown as a hex dump. Pure functions of their inputs; nothing here touches
// the database.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace alerts {

// The sensor's `encoding` column, as Snort's database output writes it.
enum PayloadEncoding : int { kEncodingHex = 0, kEncodingBase64 = 1, kEncodingAscii = 2 };

// "hex", "base64" or "ascii"; "encoding N" for any other number.
std::string encodingName(int encoding);

// Pairs of hex digits (either case), nothing else; nullopt for an odd
// length or any other character. An empty text is an empty payload.
std::optional<std::string> decodeHex(std::string_view stored);

// The standard base64 alphabet with '=' padding (padding may be left off);
// line breaks and blanks between groups are skipped. nullopt for any other
// character, padding inside the text or a dangling sixth of a byte.
std::optional<std::string> decodeBase64(std::string_view stored);

// The payload's bytes for the given encoding; ascii is taken as it is stored
// (Snort already wrote '.' for what it could not print). nullopt when the text
// does not decode or the encoding is not one of the three.
std::optional<std::string> decodePayload(std::string_view stored, int encoding);

// An IP or TCP option's data (opt_data) as Snort stores it: base64 for a base64 sensor
// (`encoding` "1"), hex for any other; nullopt when it does not decode. A null or empty
// text is no data.
std::optional<std::string> decodeOptionData(const std::optional<std::string>& stored,
                                            const std::optional<std::string>& encoding);

// 16 bytes a line: the offset in hex (at least four digits, as many as the
// last offset needs), the bytes in hex in two groups of eight, and the bytes
// as ASCII with '.' for anything outside 0x20..0x7e. The hex of a short last
// line is padded so that its ASCII stands under the others'. Every line ends
// with '\n'; no bytes give an empty text.
//   0000  47 45 54 20 2f 20 48 54  54 50 2f 31 2e 31 0d 0a  GET / HTTP/1.1..
std::string hexDump(std::string_view bytes);

// The most of a payload the details show: the dump of its first 64 KB.
inline constexpr std::size_t kShownPayloadBytes = 64 * 1024;

// The payload part of the details text, every line ending in '\n':
// - no row or a null payload: "No payload in the database."
// - an empty payload: "The payload is empty."
// - decoded: "<n> bytes, stored as <encoding>:" and the hex dump of its first
//   `limit` bytes, then, when there are more, a line that says how many are left out;
// - not decodable, or an encoding that is unknown or null: one line that says
//   so, then the first `limit` bytes of the text as stored (shownLines: its
//   controls marked, what is left out said).
// `encoding` is the sensor's column (nullopt when the sensor row or its value
// is missing). The cost follows what is shown: a payload of any size is read
// once and only its shown part is kept.
std::string payloadText(const std::optional<std::string>& stored, const std::optional<std::string>& encoding,
                        std::size_t limit = kShownPayloadBytes);

} // namespace alerts
