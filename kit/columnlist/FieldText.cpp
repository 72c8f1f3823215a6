#include "FieldText.h"

#include <text/Utf8.h>

namespace kit {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// A byte that needs a look: a control, a quote, or the start of a non-ASCII character.
inline bool Special(unsigned char c) { return c < 0x20 || c == '"' || c == ',' || c >= 0x7F; }

// Whether the safe form of `field` needs quotes in `format`.
bool NeedsQuotes(std::string_view field, FieldFormat format)
{
    for (const char ch : field) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\t' || c == '\n' || c == '"')
            return true;
        if (c == ',' && format == FieldFormat::kCsv)
            return true;
    }
    return false;
}

// Appends the safe form of `text`, doubling quotes when `quoted`.
void AppendSafe(std::string* out, std::string_view text, bool quoted)
{
    size_t plain = 0; // start of the bytes not yet copied that need no change
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (!Special(c) || c == ',' || c == '\t' || c == '\n') {
            ++at;
            continue;
        }
        if (c == '"') {
            out->append(text.data() + plain, at + 1 - plain);
            if (quoted)
                out->push_back('"');
            plain = ++at;
            continue;
        }
        if (c >= 0x80) {
            int length = 1;
            const int32_t code = utf8::DecodeAt(text, at, &length);
            if (code != utf8::kInvalid && code >= 0xA0) {
                at += size_t(length);
                continue;
            }
            out->append(text.data() + plain, at - plain);
            out->append(kReplacement); // a C1 control or a byte that is not UTF-8
            at += size_t(length);
            plain = at;
            continue;
        }
        // C0 controls and DEL: their signs, U+2400 + code and U+2421.
        out->append(text.data() + plain, at - plain);
        const unsigned code = c == 0x7F ? 0x21 : c;
        out->push_back('\xE2');
        out->push_back('\x90');
        out->push_back(char(0x80 + code));
        plain = ++at;
    }
    out->append(text.data() + plain, text.size() - plain);
}

} // namespace

void AppendField(std::string* out, std::string_view field, FieldFormat format)
{
    if (!NeedsQuotes(field, format)) {
        AppendSafe(out, field, false);
        return;
    }
    out->push_back('"');
    AppendSafe(out, field, true);
    out->push_back('"');
}

std::string FieldText(std::string_view field, FieldFormat format)
{
    std::string out;
    AppendField(&out, field, format);
    return out;
}

} // namespace kit
