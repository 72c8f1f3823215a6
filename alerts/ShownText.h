// Values read from the database as the windows' texts show them. Every value is
// untrusted: it may hold line breaks, escape sequences or megabytes, so a value
// put into a text of several lines is first made into one visible line of a
// bounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace alerts {

// The most of one value that a details line shows.
inline constexpr std::size_t kShownValueBytes = 1024;

// The value as one line: each C0 control and DEL as its control picture (U+2400
// to U+241F, U+2421: a newline shows as "␊", a tab as "␉", ESC as "␛"), each C1
// control (U+0080 to U+009F) and the line and paragraph separators U+2028 and
// U+2029 as "<U+0085>", so that no value can start a line of its own or reach a
// terminal as a control. Every other byte stays as stored (the kit shows invalid
// UTF-8 as U+FFFD). Of a longer value only its first `limit` bytes (cut at a
// character's start) are shown, followed by " … (N more bytes)".
std::string shownValue(std::string_view value, std::size_t limit = kShownValueBytes);

// The same for a text of many lines stored as one value (a payload shown as
// stored): its "\n" line ends stay, every other control is marked as above, and
// of a longer text the first `limit` bytes are shown, followed by a line
// "… N more bytes are not shown.".
std::string shownLines(std::string_view text, std::size_t limit);

} // namespace alerts
