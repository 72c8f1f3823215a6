// How a cell's text is written where other programs read it: a copied row
// (tab-separated, what spreadsheets read from the clipboard) and a saved file
// (tab-separated or CSV). Pure functions.
//
// The text is made safe first: each C0 control other than tab and newline
// becomes its Control Pictures sign (U+2400 + code: ESC is "␛", CR is "␍"), DEL
// becomes "␡", each C1 control (U+0080..U+009F) and each byte that is not UTF-8
// becomes U+FFFD. So no control but tab and newline leaves raw, and a terminal
// or spreadsheet the text reaches sees signs, not commands.
//
// Then a field is quoted when it must be, the way spreadsheets read it: in
// double quotes with inner quotes doubled, when it holds a tab, newline or
// quote (tab-separated) or a comma, tab, newline or quote (CSV, RFC 4180).
#pragma once

#include <string>
#include <string_view>

namespace kit {

enum class FieldFormat { kTabSeparated, kCsv };

// Appends `field` to `out` made safe, quoted when the format needs it.
void AppendField(std::string* out, std::string_view field, FieldFormat format);
// The same as a value, for tests and single fields.
std::string FieldText(std::string_view field, FieldFormat format);

} // namespace kit
