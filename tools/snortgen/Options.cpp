/*
 * Turns argv into an Options value, checking each setting as it is read. ParseOptions walks the
 * arguments once, from defaults, and stops at the first one it cannot accept; a repeated option
 * generally overrides the earlier one. The small parsers report failure by their return value
 * alone, and ParseOptions adds the message naming the option and the rejected text. Nothing here
 * prints or exits: that is left to the caller, who tells a bad option from a help or version
 * request by which of the two output strings is filled.
 */
#include "Options.h"

#include "CommandLine.h"

#include "Time.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace snortgen {

namespace {

// The alerts' times are held in memory (8 bytes each) to be sorted.
constexpr std::int64_t kMaxAlerts = 100000000;

// Succeeds only if the whole text is one number that fits T: "12x", " 12", "+12" and "" all fail.
// *out may still have been written on failure, as 12 is for "12x", so callers must not use it
// then.
template <typename T> bool ParseNumber(const std::string& text, T* out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, *out);
    return ec == std::errc() && ptr == last && !text.empty();
}

// Takes three or four parts, the fourth defaulting to 0: "60/30/10" gives 60, 30, 10, 0, while
// "50/50" fails for having only two. mix is written only on success.
bool ParseMix(const std::string& text, int mix[4])
{
    int values[4] = {0, 0, 0, 0};
    int count = 0;
    std::size_t start = 0;
    while (count < 4) {
        std::size_t slash = text.find('/', start);
        std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!ParseNumber(part, &values[count]) || values[count] < 0)
            return false;
        ++count;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
        // A slash after the fourth part means a fifth follows. Without this test the loop would
        // just end and "60/30/10/0/5" would pass with its tail ignored.
        if (count == 4)
            return false;
    }
    if (count < 3 || values[0] + values[1] + values[2] + values[3] != 100)
        return false;
    // The size has to come from values: mix is a pointer here, despite its array notation.
    std::memcpy(mix, values, sizeof values);
    return true;
}

} // namespace

// The defaults quoted here are typed by hand and have to be changed together with the initializers
// in Options.
const char* Usage()
{
    return "usage: snortgen [options]\n"
           "Fills a Snort database with sample alerts (COPY; deterministic from the seed).\n"
           "  --db CONNINFO      libpq connection string (default \"dbname=snort\"; host, port and\n"
           "                     user come from PGHOST, PGPORT, PGUSER)\n"
           "  --alerts N         number of alerts (default 50000)\n"
           "  --sensors N        number of sensors (default 3)\n"
           "  --span DURATION    time covered, ending at --end: 30d, 12h, 90m, 45s (default 3d)\n"
           "  --end TIME         newest alert: \"YYYY-MM-DD HH:MM:SS\" UTC, or @unixtime (default now)\n"
           "  --mix T/U/I[/R]    percentages of TCP, UDP, ICMP and raw IP alerts (default 60/30/10)\n"
           "  --no-class PCT     percentage of alerts whose signature has no class (default 10)\n"
           "  --sources N        distinct source addresses (default 2000)\n"
           "  --skew S           Zipf exponent of the source addresses (default 1.0; 0 = even)\n"
           "  --seed N           random seed (default 1)\n"
           "  --truncate         empty the alert tables first (otherwise alerts are added)\n"
           "  --quiet            print nothing but errors\n"
           "  -h, --help         print this help and exit\n"
           "  --version          print the name and version and exit\n";
}

// The last character picks the unit and is cut off, so "90m" is 90 * 60 = 5400 and a bare "45"
// stays 45 seconds. A lone "d" leaves no digits and fails.
std::optional<std::int64_t> ParseDuration(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::int64_t unit = 1;
    std::string digits = text;
    switch (text.back()) {
    case 's':
        unit = 1;
        digits.pop_back();
        break;
    case 'm':
        unit = 60;
        digits.pop_back();
        break;
    case 'h':
        unit = 3600;
        digits.pop_back();
        break;
    case 'd':
        unit = 86400;
        digits.pop_back();
        break;
    default: break;
    }
    std::int64_t value = 0;
    // Caps the result at 100 years of 365 days. Dividing the cap by the unit checks the value
    // before it is multiplied, so the product cannot overflow: "36500d" passes and "36501d" does
    // not.
    if (!ParseNumber(digits, &value) || value <= 0 || value > (std::int64_t(100) * 365 * 86400) / unit)
        return std::nullopt;
    return value * unit;
}

std::optional<std::int64_t> ParseTime(const std::string& text)
{
    if (!text.empty() && text[0] == '@') {
        std::int64_t value = 0;
        // A sign is allowed after the @, so times before 1970 can be given.
        if (!ParseNumber(text.substr(1), &value))
            return std::nullopt;
        return value;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The count of converted fields tells the forms apart: 3 is a date, 5 adds hours and minutes,
    // 6 adds seconds. An hour without minutes gives 4, and a character after the seconds fills
    // tail and gives 7; both are refused.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    // The month is tested before the day, so DaysInMonth is only asked about months 1 to 12.
    if (!(n == 3 || n == 5 || n == 6) || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 ||
        s > 59 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error, std::string* standardOption)
{
    Options o;
    // Both strings are cleared first because callers read them to learn why nothing was returned;
    // text left from before would mislead them.
    error->clear();
    standardOption->clear();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Whatever it looks like, it is the value: "--db --quiet" sets conninfo to "--quiet".
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        // Ends parsing at once, leaving later arguments unchecked. An error in an earlier argument
        // has already returned by then and wins.
        if (cli::IsStandardOption(arg)) {
            *standardOption = arg;
            return std::nullopt;
        } else if (arg == "--truncate") {
            o.truncate = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--db") {
            if (!value(&o.conninfo))
                return std::nullopt;
        } else if (arg == "--alerts") {
            if (!value(&v))
                return std::nullopt;
            // Parsing straight into o is fine here, as a failure drops the whole object. 0 is
            // accepted and asks for no alerts.
            if (!ParseNumber(v, &o.alerts) || o.alerts < 0 || o.alerts > kMaxAlerts) {
                *error = "bad --alerts (0 to 100000000): " + v;
                return std::nullopt;
            }
        } else if (arg == "--sensors") {
            if (!value(&v))
                return std::nullopt;
            if (!ParseNumber(v, &o.sensors) || o.sensors < 1 || o.sensors > 1000) {
                *error = "bad --sensors: " + v;
                return std::nullopt;
            }
        } else if (arg == "--span") {
            if (!value(&v))
                return std::nullopt;
            auto d = ParseDuration(v);
            if (!d) {
                *error = "bad --span: " + v;
                return std::nullopt;
            }
            o.spanSeconds = *d;
        } else if (arg == "--end") {
            if (!value(&v))
                return std::nullopt;
            // "now" stores nothing, since an empty end already stands for the current time.
            if (v != "now") {
                auto t = ParseTime(v);
                if (!t) {
                    *error = "bad --end: " + v;
                    return std::nullopt;
                }
                o.end = *t;
            }
        } else if (arg == "--mix") {
            if (!value(&v))
                return std::nullopt;
            if (!ParseMix(v, o.mix)) {
                *error = "bad --mix (T/U/I[/R] adding up to 100): " + v;
                return std::nullopt;
            }
        } else if (arg == "--no-class") {
            if (!value(&v))
                return std::nullopt;
            // Written as a negated range because a floating-point parse accepts "nan", which fails
            // both comparisons; testing for < 0 or > 100 would let it through. --skew below does
            // the same.
            if (!ParseNumber(v, &o.noClassPercent) || !(o.noClassPercent >= 0 && o.noClassPercent <= 100)) {
                *error = "bad --no-class: " + v;
                return std::nullopt;
            }
        } else if (arg == "--sources") {
            if (!value(&v))
                return std::nullopt;
            // Zero has to be refused, since AlertMaker draws each alert's source from a list of
            // this length.
            if (!ParseNumber(v, &o.sources) || o.sources < 1 || o.sources > 10000000) {
                *error = "bad --sources: " + v;
                return std::nullopt;
            }
        } else if (arg == "--skew") {
            if (!value(&v))
                return std::nullopt;
            if (!ParseNumber(v, &o.skew) || !(o.skew >= 0 && o.skew <= 10)) {
                *error = "bad --skew: " + v;
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            if (!value(&v))
                return std::nullopt;
            // The seed is unsigned, so "-1" is refused, and any value that fits 64 bits is good.
            if (!ParseNumber(v, &o.seed)) {
                *error = "bad --seed: " + v;
                return std::nullopt;
            }
        } else {
            *error = "unknown option: " + arg;
            return std::nullopt;
        }
    }
    return o;
}

} // namespace snortgen
