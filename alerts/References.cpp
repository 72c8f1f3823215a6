/*
 * Turns a reference system's name and tag into a Reference whose url is filled only when the
 * finished address passes isLinkable. Each row goes from referencesFromRows to makeReference,
 * which picks an address rule, encodes the parts and then checks the whole. The order matters:
 * isLinkable refuses blanks and non-ASCII bytes, so they must be percent-encoded before it looks.
 */
#include "References.h"

#include <cctype>

namespace alerts {

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWithNoCase(const std::string& s, const std::string& prefix)
{
    // Only s is lowered, so the prefix must be given in lower case.
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

void percentEncode(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    // High four bits first: '/' (0x2F) becomes "%2F".
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xf]);
}

// A tag as one part of an address: only unreserved characters stay.
std::string encodeTag(const std::string& tag)
{
    std::string out;
    for (char ch : tag) {
        const auto c = static_cast<unsigned char>(ch);
        // '%' is encoded too, so a tag's own escapes are taken literally: "a/b" gives "a%2Fb" and
        // "%41" gives "%2541".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out.push_back(ch);
        else
            percentEncode(out, c);
    }
    return out;
}

// A whole address: its structure stays, what may not appear in one is encoded.
std::string encodeUrl(const std::string& url)
{
    std::string out;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // '%' is not in this set, so escapes already in the address survive: "a b" becomes
        // "a%20b", and "a%20b" stays as it is.
        if (c <= 0x20 || c >= 0x7f || std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos)
            percentEncode(out, c);
        else
            out.push_back(ch);
    }
    return out;
}

// The scheme of "scheme://...", lower case; empty when the text starts with none.
std::string schemeOf(const std::string& url)
{
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    std::size_t i = 1;
    while (i < url.size() &&
           (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    if (i < url.size() && url[i] == ':')
        return lower(url.substr(0, i));
    return {};
}

// A text such as "www.example.com:8080/x" has no scheme although it starts like one;
// a scheme counts only when "://" or a known non-web scheme follows.
bool hasScheme(const std::string& url)
{
    const std::string scheme = schemeOf(url);
    if (scheme.empty())
        return false;
    if (url.compare(scheme.size(), 3, "://") == 0)
        return true;
    for (const char* known : {"javascript", "file", "data", "mailto", "vbscript", "about", "ftp", "news"})
        if (scheme == known)
            return true;
    return false;
}

} // namespace

bool isLinkable(const std::string& url)
{
    if (url.size() > kMaxLinkBytes)
        return false;
    const std::string scheme = schemeOf(url);
    if ((scheme != "http" && scheme != "https") || url.size() <= scheme.size() + 3 ||
        url.compare(scheme.size(), 3, "://") != 0)
        return false;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    const std::size_t authority = scheme.size() + 3;
    const std::size_t end = url.find_first_of("/?#", authority);
    const std::size_t at = url.find('@', authority);
    return at == std::string::npos || (end != std::string::npos && at > end);
}

std::string Reference::Label() const { return system + " " + tag; }

Reference makeReference(const std::string& system, const std::string& tag, const std::optional<std::string>& systemUrl)
{
    Reference ref{system, tag, {}};
    // An encoded tag is never shorter than the tag: one beyond a link's length cannot give one.
    if (tag.empty() || tag.size() > kMaxLinkBytes)
        return ref;
    const std::string name = lower(system);
    std::string url;
    // An empty system url falls through to the built-in table, but one that is too long does not:
    // url then stays empty and the reference is plain text.
    if (systemUrl && !systemUrl->empty()) {
        if (systemUrl->size() <= kMaxLinkBytes)
            url = encodeUrl(*systemUrl) + encodeTag(tag);
    } else if (name == "cve") {
        // "CVE-2003-0109" and "2003-0109" both end as "CVE-2003-0109".
        const std::string number = startsWithNoCase(tag, "cve-") ? tag.substr(4) : tag;
        url = "https://www.cve.org/CVERecord?id=CVE-" + encodeTag(number);
    } else if (name == "bugtraq") {
        url = "https://www.securityfocus.com/bid/" + encodeTag(tag);
    } else if (name == "nessus") {
        url = "https://www.tenable.com/plugins/nessus/" + encodeTag(tag);
    } else if (name == "url") {
        url = encodeUrl(hasScheme(tag) ? tag : "http://" + tag);
    }
    // Encoding can triple the length, so the limit is tested again on the result: a url tag of 700
    // blanks is within it, but its encoded form is not.
    if (isLinkable(url))
        ref.url = url;
    return ref;
}

std::vector<Reference> referencesFromRows(const std::vector<std::vector<std::optional<std::string>>>& rows)
{
    std::vector<Reference> refs;
    for (const auto& row : rows) {
        // A row with too few columns reads like one with nulls there.
        auto text = [&](std::size_t i) { return i < row.size() && row[i] ? *row[i] : std::string(); };
        std::optional<std::string> systemUrl = row.size() > 2 ? row[2] : std::nullopt;
        refs.push_back(makeReference(text(0), text(1), systemUrl));
    }
    return refs;
}

} // namespace alerts
