/*
 * Turns typed field texts into typed search criteria, or into one error line for the first field
 * that cannot be read. readFindFields calls the readers in a fixed order and then applies the
 * rules that no single reader can check. The readers trim first and share small parsers: number
 * judges a whole text, while take, takeDigits and quadPart eat from the front of a view passed by
 * reference. A format is therefore a sequence of such calls, ended by a test that nothing is left
 * over. No state is kept between calls.
 */
#include "FindCriteria.h"

#include <charconv>
#include <cstdio>

namespace alerts {

namespace {

// Space and tab only; a line break counts as content. These tests compare plain characters, so the
// locale has no influence.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns a view into the caller's text, without copying. A text of blanks becomes empty, and the
// readers then treat the field as not filled in.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The input as the status line repeats it: cut after 40 bytes (on a UTF-8
// character boundary) so that a pasted page does not fill the line.
std::string shown(std::string_view text)
{
    constexpr size_t kMax = 40;
    if (text.size() <= kMax)
        return std::string(text);
    size_t cut = kMax;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back while the first dropped
    // byte is one of them removes the whole character: if it occupies bytes 39 to 41, the cut
    // moves from 40 to 39.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "\xE2\x80\xA6"; // an ellipsis
}

// expects completes the sentence after "is not", so it must begin with its article.
FindError error(FindField field, std::string_view input, const char* expects)
{
    return {field, std::string(findFieldName(field)) + ": " + shown(input) + " is not " + expects};
}

// A run of decimal digits, all of the text, as a value of at most max.
std::optional<int64_t> number(std::string_view text, int64_t max)
{
    // 18 digits always fit in an int64_t, so the conversion below cannot overflow and its result
    // needs no check. The limit counts leading zeros too; within it they are accepted, and "0080"
    // is 80.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    for (char c : text)
        if (!isDigit(c))
            return std::nullopt;
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > max)
        return std::nullopt;
    return value;
}

// Takes one to `most` digits from the front of text.
std::optional<int> takeDigits(std::string_view& text, size_t least, size_t most)
{
    size_t n = 0;
    while (n < text.size() && n < most && isDigit(text[n]))
        ++n;
    // A further digit means the run is too long: "123" with most 2 is refused instead of being
    // read as 12 with a 3 left over. On failure text is unchanged.
    if (n < least || (n < text.size() && isDigit(text[n])))
        return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < n; ++i)
        value = value * 10 + (text[i] - '0');
    text.remove_prefix(n);
    return value;
}

// Consumes the character only when it matches, so a call can also test for an optional part, as
// clockTime does for the seconds.
bool take(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; readTime checks the month before it calls this.
int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// HH:MM or HH:MM:SS (hour one or two digits), all of text; "HH:MM:SS" out.
std::optional<std::string> clockTime(std::string_view text)
{
    auto hour = takeDigits(text, 1, 2);
    if (!hour || *hour > 23 || !take(text, ':'))
        return std::nullopt;
    auto minute = takeDigits(text, 2, 2);
    if (!minute || *minute > 59)
        return std::nullopt;
    // Seconds may be left out, but a second colon demands them: "9:05" gives "09:05:00" and
    // "9:05:" is refused.
    int second = 0;
    if (take(text, ':')) {
        auto s = takeDigits(text, 2, 2);
        if (!s || *s > 59)
            return std::nullopt;
        second = *s;
    }
    if (!text.empty())
        return std::nullopt;
    char out[40];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", *hour, *minute, second);
    return std::string(out);
}

// One part of a dotted quad: 0 to 255, decimal, no leading zero.
std::optional<uint32_t> quadPart(std::string_view& text)
{
    // Counts up to four digits although three are allowed, so that a fourth is noticed and refused
    // here. "0" passes, "01" does not.
    size_t n = 0;
    while (n < text.size() && n < 4 && isDigit(text[n]))
        ++n;
    if (n == 0 || n > 3 || (n > 1 && text[0] == '0'))
        return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    if (value > 255)
        return std::nullopt;
    text.remove_prefix(n);
    return value;
}

std::optional<uint32_t> dottedQuad(std::string_view text)
{
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && !take(text, '.'))
            return std::nullopt;
        auto value = quadPart(text);
        if (!value)
            return std::nullopt;
        address = (address << 8) | *value;
    }
    if (!text.empty())
        return std::nullopt;
    return address;
}

// Folds only text, and only ASCII letters, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

constexpr const char* kTimeForms = "a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)";

} // namespace

const char* findFieldName(FindField field)
{
    switch (field) {
    case FindField::Signature: return "Signature";
    case FindField::Source: return "Source";
    case FindField::Destination: return "Destination";
    case FindField::Port: return "Port";
    case FindField::Sensor: return "Sensor";
    case FindField::From: return "From";
    case FindField::To: return "To";
    case FindField::Protocols: return "Protocols";
    case FindField::Limit: return "Limit";
    }
    return "";
}

Reading<SignatureCriterion> readSignature(std::string_view input)
{
    std::string_view text = trim(input);
    if (text.empty())
        return {};
    // The prefix decides, in any letter case: a text that begins with it is never searched as a
    // name, even when the number after it is wrong. Blanks after the colon are not skipped, so
    // "sid: 5" is an error.
    if (startsWithNoCase(text, "sid:")) {
        std::string_view rest = text.substr(4);
        size_t colon = rest.find(':');
        constexpr int64_t kMax = INT64_MAX;
        SignatureCriterion rule;
        if (colon == std::string_view::npos) {
            rule.ruleSid = number(rest, kMax);
        } else {
            rule.ruleGid = number(rest.substr(0, colon), kMax);
            rule.ruleSid = number(rest.substr(colon + 1), kMax);
            // A bad generator also clears the rule number, so the one test below catches an error
            // in either part. Otherwise "sid:x:5" would search for rule 5 of any generator.
            if (!rule.ruleGid)
                rule.ruleSid.reset();
        }
        if (!rule.ruleSid)
            return error(FindField::Signature, text, "a rule number (sid:N or sid:G:N)");
        return rule;
    }
    // ILIKE with '\' as its escape character: the user's wildcards are plain text.
    std::string pattern = "%";
    // "50%_x" becomes "%50\%\_x%": the outer signs match any surrounding text, the escaped ones
    // only themselves.
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    SignatureCriterion name;
    name.namePattern = pattern;
    return name;
}

Reading<Network> readAddress(FindField field, std::string_view input)
{
    std::string_view text = trim(input);
    if (text.empty())
        return {};
    size_t slash = text.find('/');
    // Without a slash the position is npos, and substr then takes the whole text.
    auto address = dottedQuad(text.substr(0, slash));
    if (!address)
        return error(field, text, "an address (A.B.C.D or A.B.C.D/n)");
    int prefix = 32;
    if (slash != std::string_view::npos) {
        std::string_view bits = text.substr(slash + 1);
        auto n = number(bits, 32);
        // number accepts leading zeros, so "/08" is refused separately, as in the address parts;
        // "/0" is valid.
        if (!n || (bits.size() > 1 && bits[0] == '0'))
            return error(field, text, "a network (A.B.C.D/n, n from 0 to 32)");
        prefix = static_cast<int>(*n);
    }
    uint32_t mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
    return Network{*address & mask, (*address & mask) | ~mask};
}

Reading<int32_t> readPort(std::string_view input)
{
    std::string_view text = trim(input);
    if (text.empty())
        return {};
    auto port = number(text, 65535);
    if (!port)
        return error(FindField::Port, text, "a port (0 to 65535)");
    return static_cast<int32_t>(*port);
}

// Has no error case: any text can be a host name. A number is kept as a name as well, and one
// above INT32_MAX is a name only.
Reading<SensorCriterion> readSensor(std::string_view input)
{
    std::string_view text = trim(input);
    if (text.empty())
        return {};
    SensorCriterion sensor;
    sensor.hostname = std::string(text);
    if (auto sid = number(text, INT32_MAX))
        sensor.sid = static_cast<int32_t>(*sid);
    return sensor;
}

Reading<TimeBound> readTime(FindField field, std::string_view input)
{
    std::string_view text = trim(input);
    if (text.empty())
        return {};
    // HH:MM[:SS] of today: the hour is followed by ':' within its two digits.
    if (text.size() < 6 || text[4] != '-') {
        // A date has '-' as its fifth character and more than five characters, so here a clock
        // time is the only form left.
        if (auto clock = clockTime(text))
            return TimeBound{*clock, true};
        return error(field, text, kTimeForms);
    }
    // ok carries the result along: a value is dereferenced, and the next part read, only after
    // everything before it succeeded. This also ensures that daysInMonth gets a valid month. The
    // separators are consumed by take within the conditions.
    std::string_view rest = text;
    auto year = takeDigits(rest, 4, 4);
    bool ok = year && *year >= 1 && take(rest, '-');
    auto month = ok ? takeDigits(rest, 1, 2) : std::nullopt;
    ok = ok && month && *month >= 1 && *month <= 12 && take(rest, '-');
    auto day = ok ? takeDigits(rest, 1, 2) : std::nullopt;
    ok = ok && day && *day >= 1 && *day <= daysInMonth(*year, *month);
    if (!ok)
        return error(field, text, kTimeForms);
    std::string clock = "00:00:00";
    if (!rest.empty()) {
        // One or more blanks, or ISO's 'T', between the day and the time.
        size_t gap = 0;
        while (gap < rest.size() && isBlank(rest[gap]))
            ++gap;
        if (gap == 0 && rest.front() == 'T')
            gap = 1;
        // Leftover text with no gap, as in "2024-01-05x", is refused. The input was trimmed, so a
        // gap is always followed by something, and clockTime must accept all of it.
        auto parsed = gap > 0 ? clockTime(rest.substr(gap)) : std::nullopt;
        if (!parsed)
            return error(field, text, kTimeForms);
        clock = *parsed;
    }
    char out[64];
    // Zero padding gives one fixed width, which the comparison of From and To depends on:
    // "2024-1-5" becomes "2024-01-05 00:00:00".
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %s", *year, *month, *day, clock.c_str());
    return TimeBound{out, false};
}

Reading<int32_t> readLimit(std::string_view input)
{
    std::string_view text = trim(input);
    // Unlike the other readers, this one answers an empty field with a value, so a result that is
    // ok always holds a limit.
    if (text.empty())
        return kDefaultFindLimit;
    auto limit = number(text, kMaxFindLimit);
    // number checks the upper bound; zero has to be refused here.
    if (!limit || *limit < 1)
        return error(FindField::Limit, text, "a limit (1 to 100000)");
    return static_cast<int32_t>(*limit);
}

// The order of the checks decides which error is shown when several fields are wrong. From equal
// to To is refused as well: To is exclusive, so such a search could find nothing. The two are
// compared only when both have a date or both have none, since their texts have different layouts
// otherwise.
std::variant<FindCriteria, FindError> readFindFields(const FindFields& f)
{
    FindCriteria c;
    // Each field in Tab order; the first that cannot be read is the answer.
    auto signature = readSignature(f.signature);
    if (!signature.ok())
        return signature.error();
    c.signature = signature.value();
    auto source = readAddress(FindField::Source, f.source);
    if (!source.ok())
        return source.error();
    c.source = source.value();
    auto destination = readAddress(FindField::Destination, f.destination);
    if (!destination.ok())
        return destination.error();
    c.destination = destination.value();
    auto port = readPort(f.port);
    if (!port.ok())
        return port.error();
    c.port = port.value();
    auto sensor = readSensor(f.sensor);
    if (!sensor.ok())
        return sensor.error();
    c.sensor = sensor.value();
    auto from = readTime(FindField::From, f.from);
    if (!from.ok())
        return from.error();
    c.from = from.value();
    auto to = readTime(FindField::To, f.to);
    if (!to.ok())
        return to.error();
    c.to = to.value();
    // Both texts have the same fixed layout, so their order is their text order.
    if (c.from && c.to && c.from->today == c.to->today && !(c.from->text < c.to->text))
        return FindError{FindField::From,
                         "From: " + shown(trim(f.from)) + " is not before To (" + shown(trim(f.to)) + ")"};
    if (f.protocols.none())
        return FindError{FindField::Protocols, "Protocols: none is checked (TCP, UDP, ICMP or Other)"};
    c.protocols = f.protocols;
    auto limit = readLimit(f.limit);
    if (!limit.ok())
        return limit.error();
    // Dereferenced without a test, which holds only as long as readLimit never answers with
    // nothing.
    c.limit = *limit.value();
    return c;
}

} // namespace alerts
