/*
 * Turns stored text into display text in two steps: cutAt picks a byte length that does not split
 * a character, then appendMarked copies that part and replaces control characters with visible
 * marks. The limit counts stored bytes, so the marked output can be longer than it.
 */
#include "ShownText.h"

namespace alerts {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The end of the first `limit` bytes, moved back to a character's start.
std::size_t cutAt(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t end = limit;
    // text[end] exists because the text is longer than the limit. Three steps suffice, as a UTF-8
    // character has at most three continuation bytes; a longer run of them is invalid and is cut
    // where the steps end.
    for (int back = 0; back < 3 && end > 0 && isContinuation(static_cast<unsigned char>(text[end])); ++back)
        --end;
    return end;
}

void appendCodePoint(std::string& out, unsigned cp)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += "<U+";
    // Four hex digits, highest first, so 0x85 gives 0085; a code point above 0xFFFF would lose its
    // upper bits.
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(kHex[(cp >> shift) & 0xF]);
    out.push_back('>');
}

// Appends text[0, end) with its controls marked; a newline stays when keepNewlines.
void appendMarked(std::string& out, std::string_view text, bool keepNewlines)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' && keepNewlines) {
            out.push_back('\n');
        } else if (c < 0x20 || c == 0x7F) {
            // U+2400 + c (U+2421 for DEL) in UTF-8: E2 90 80+c, E2 90 A1.
            out += "\xE2\x90";
            out.push_back(static_cast<char>(c == 0x7F ? 0xA1 : 0x80 + c));
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // After a C2 lead the second byte equals the code point: C2 85 is U+0085.
            appendCodePoint(out, static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            appendCodePoint(out, text[i + 2] == '\xA8' ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

} // namespace

std::string shownValue(std::string_view value, std::size_t limit)
{
    const std::size_t end = cutAt(value, limit);
    std::string out;
    out.reserve(end + 16);
    appendMarked(out, value.substr(0, end), false);
    if (end < value.size())
        out += " \xE2\x80\xA6 (" + std::to_string(value.size() - end) + " more bytes)";
    return out;
}

std::string shownLines(std::string_view text, std::size_t limit)
{
    const std::size_t end = cutAt(text, limit);
    std::string out;
    out.reserve(end + 48);
    appendMarked(out, text.substr(0, end), true);
    if (end < text.size()) {
        // Keeps the notice on its own line without adding a blank one.
        if (!out.empty() && out.back() != '\n')
            out.push_back('\n');
        out += "\xE2\x80\xA6 " + std::to_string(text.size() - end) + " more bytes are not shown.\n";
    }
    return out;
}

} // namespace alerts
