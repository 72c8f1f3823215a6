// A signature's references (reference, reference_system, sig_reference) as
// the alert details show them: each a link to the advisory where the system
// is known, else plain text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace alerts {

struct Reference {
    std::string system; // the system's name as stored ("cve", "bugtraq", ...)
    std::string tag;    // the tag as stored
    std::string url;    // where the link goes; empty for plain text
    // "cve 2003-0109", the text the details show (followed by the url when there is one).
    std::string Label() const;
};

// The longest address that becomes a link: what browsers take.
inline constexpr std::size_t kMaxLinkBytes = 2000;

// Whether an address may become a link: http or https with "://", at most
// kMaxLinkBytes, no byte outside printable ASCII, and no user information in its
// authority ("https://www.cve.org@evil.example/x" is shown as text: it would open
// evil.example while it reads as www.cve.org).
bool isLinkable(const std::string& url);

// The rule for a reference's address (system names compared without regard to case):
// - a system whose reference_system row gives a ref_system_url (the column of the
//   later schema version; null where the database has no such column): that prefix
//   followed by the tag;
// - otherwise the built-in table: cve: https://www.cve.org/CVERecord?id=CVE-<tag> (a
//   tag that already starts with "CVE-" is not given a second one); bugtraq:
//   https://www.securityfocus.com/bid/<tag>; nessus:
//   https://www.tenable.com/plugins/nessus/<tag>; url: the tag, with "http://" put in
//   front when it has no scheme;
// - otherwise no link: the system's name and the tag as plain text.
// A tag appended to an address has every character but letters, digits and "-._~"
// percent-encoded, and a url tag has blanks, controls, non-ASCII bytes and "\"<>\\^`{|}"
// encoded, so that no tag can change which address or which part of it is meant. Only
// addresses that isLinkable takes become links (a "file:" or "javascript:" tag, a system
// url of such a scheme, one with user information, or one longer than kMaxLinkBytes,
// stays plain text), and so does an empty tag.
Reference makeReference(const std::string& system, const std::string& tag,
                        const std::optional<std::string>& systemUrl = std::nullopt);

// The references query's rows (system name, tag, system url: kReferencesSql's columns),
// in their order; a null name or tag reads as an empty text.
std::vector<Reference> referencesFromRows(const std::vector<std::vector<std::optional<std::string>>>& rows);

} // namespace alerts
