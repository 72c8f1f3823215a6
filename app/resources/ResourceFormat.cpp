/*
 * Writes and parses the resource container and turns single resources into one line of readable
 * text. ReadFile takes the input as a bare container when it starts with the container magic, and
 * otherwise has FindElfSection locate the container inside an ELF file; both routes end in
 * ReadContainer, which copies the contents into Resource objects. DescribeValue works on such a
 * parsed resource and picks a decoder by its type. Parsing failures come back as false plus a
 * reason in error, whereas DescribeValue returns its complaint about malformed data as the
 * description itself.
 */
#include "ResourceFormat.h"

#include "IconPalette.h"

#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>

namespace rsrc {

namespace {

// Shifting out the lowest byte first gives little-endian output on any host: 0x4D494D53 is stored
// as 53 49 4D 4D.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Reading single bytes means p needs no alignment, but the caller must have made sure that four
// bytes are there. Each byte is widened before its shift, since p[3] << 24 as a plain int would
// overflow from 0x80 up.
uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bounded reads over the container: every length is checked against what is left.
struct Reader {
    const uint8_t* p;
    size_t left;
    // A failed read leaves value and the position as they were.
    bool U32(uint32_t& value)
    {
        if (left < 4)
            return false;
        value = GetU32(p);
        p += 4;
        left -= 4;
        return true;
    }
    // Hands out a pointer into the container, not a copy, so it is good only while the underlying
    // bytes live. A length of 0 succeeds even at the very end.
    bool Bytes(size_t n, const uint8_t*& at)
    {
        if (left < n)
            return false;
        at = p;
        p += n;
        left -= n;
        return true;
    }
};

// Stops at the first NUL or after maxLength characters, so a fixed-size field that is filled to
// the end without a NUL is not read past its array.
std::string Quoted(const char* text, size_t maxLength)
{
    std::string out = "\"";
    for (size_t i = 0; i < maxLength && text[i] != '\0'; i++) {
        // Where char is signed, bytes from 0x80 up would be negative and fall under the < 0x20
        // test; as unsigned they pass through unescaped, which keeps UTF-8 text intact.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

const char* VarietyName(uint32_t variety)
{
    static const char* const names[] = {"development", "alpha", "beta", "gamma", "golden master", "final"};
    return variety < 6 ? names[variety] : "unknown";
}

std::string DescribeVersion(const VersionInfo& v)
{
    // Five numbers of up to ten digits, the longest variety name and the fixed words stay below
    // 100 characters, so nothing is cut off.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%u.%u.%u variety %u (%s) internal %u short ", v.major, v.middle, v.minor, v.variety,
                  VarietyName(v.variety), v.internal);
    return buf + Quoted(v.shortInfo, sizeof v.shortInfo) + " long " + Quoted(v.longInfo, sizeof v.longInfo);
}

std::string DescribeIcon(const Resource& r, int side)
{
    // One byte per pixel: side 32 needs exactly 1024 bytes, side 16 needs 256.
    if (r.data.size() != size_t(side) * side)
        return "not a " + std::to_string(side) + "x" + std::to_string(side) + " icon";
    // Counts distinct colour map indices; the transparent index is counted apart and is not one of
    // the colours.
    std::set<uint8_t> colours;
    size_t transparent = 0;
    for (uint8_t index : r.data) {
        if (index == kTransparentIndex)
            transparent++;
        else
            colours.insert(index);
    }
    return std::to_string(side) + "x" + std::to_string(side) + " 8-bit colour-mapped, " +
           std::to_string(colours.size()) + " colours, " + std::to_string(transparent) + " transparent pixels";
}

// On success, at points into file, so the vector must outlive its use. Offsets and sizes from the
// file are checked before anything is read through them.
bool FindElfSection(const std::vector<uint8_t>& file, const uint8_t*& at, size_t& size, std::string& error)
{
    if (file.size() < sizeof(Elf64_Ehdr) || file[EI_CLASS] != ELFCLASS64 || file[EI_DATA] != ELFDATA2LSB) {
        error = "not a 64-bit little-endian ELF file";
        return false;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    // The order matters: e_shoff is known to lie within the file before it is subtracted, so the
    // difference cannot wrap around. The last test also rejects a file with no sections.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff > file.size() ||
        uint64_t(header.e_shnum) * sizeof(Elf64_Shdr) > file.size() - header.e_shoff ||
        header.e_shstrndx >= header.e_shnum) {
        error = "damaged ELF section table";
        return false;
    }
    // Copies the header out because the table may start at an offset that is not aligned for
    // Elf64_Shdr.
    auto section = [&](size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + i * sizeof s, sizeof s);
        return s;
    };
    Elf64_Shdr names = section(header.e_shstrndx);
    if (names.sh_offset > file.size() || names.sh_size > file.size() - names.sh_offset) {
        error = "damaged ELF section names";
        return false;
    }
    const size_t wantedLength = std::strlen(kSectionName);
    for (size_t i = 0; i < header.e_shnum; i++) {
        Elf64_Shdr s = section(i);
        // The name and its NUL must both fit in the name table. The 14 characters of the section
        // name need 15 bytes, and comparing all 15 keeps a longer name with the same beginning
        // from matching.
        if (s.sh_name >= names.sh_size || names.sh_size - s.sh_name <= wantedLength)
            continue;
        const char* name = reinterpret_cast<const char*>(file.data() + names.sh_offset + s.sh_name);
        if (std::memcmp(name, kSectionName, wantedLength + 1) != 0)
            continue;
        // A SHT_NOBITS section takes up no bytes in the file, so its offset and size cannot be
        // used to read data.
        if (s.sh_type == SHT_NOBITS || s.sh_offset > file.size() || s.sh_size > file.size() - s.sh_offset) {
            error = "damaged resource section";
            return false;
        }
        at = file.data() + s.sh_offset;
        size = s.sh_size;
        return true;
    }
    error = std::string("no ") + kSectionName + " section: the file carries no resources";
    return false;
}

} // namespace

std::vector<uint8_t> EmptyFlattenedMessage(uint32_t what)
{
    std::vector<uint8_t> out(std::begin(kMessageMagic), std::end(kMessageMagic));
    PutU32(out, what);
    PutU32(out, 0);
    return out;
}

// Keeps the order given and does not look for duplicates. One resource with an empty name and 4
// bytes of data gives 12 + 16 + 4 = 32 bytes.
std::vector<uint8_t> WriteContainer(const std::vector<Resource>& resources)
{
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutU32(out, kVersion);
    PutU32(out, uint32_t(resources.size()));
    for (const Resource& r : resources) {
        PutU32(out, r.type);
        PutU32(out, uint32_t(r.id));
        PutU32(out, uint32_t(r.name.size()));
        out.insert(out.end(), r.name.begin(), r.name.end());
        PutU32(out, uint32_t(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

// Leaves out alone until the header has been accepted; a failure further on leaves the resources
// parsed so far in it. Bytes after the last counted resource are ignored.
bool ReadContainer(const uint8_t* bytes, size_t size, std::vector<Resource>& out, std::string& error)
{
    Reader in{bytes, size};
    const uint8_t* magic;
    uint32_t version, count;
    if (!in.Bytes(4, magic) || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not a resource container (bad magic)";
        return false;
    }
    if (!in.U32(version) || version != kVersion) {
        error = "unknown resource container version";
        return false;
    }
    if (!in.U32(count)) {
        error = "truncated resource container";
        return false;
    }
    out.clear();
    for (uint32_t i = 0; i < count; i++) {
        Resource r;
        uint32_t id, nameLength, dataSize;
        const uint8_t *name, *data;
        // Evaluation stops at the first failed read, so nameLength and dataSize are used only once
        // they have been filled in.
        if (!in.U32(r.type) || !in.U32(id) || !in.U32(nameLength) || !in.Bytes(nameLength, name) || !in.U32(dataSize) ||
            !in.Bytes(dataSize, data)) {
            error = "truncated resource container at resource " + std::to_string(i + 1);
            return false;
        }
        r.id = int32_t(id);
        r.name.assign(reinterpret_cast<const char*>(name), nameLength);
        r.data.assign(data, data + dataSize);
        out.push_back(std::move(r));
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<Resource>& out, std::string& error)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = "cannot open " + path;
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // A file of fewer than four bytes goes the ELF way and gets that error text.
    if (file.size() >= 4 && std::memcmp(file.data(), kMagic, 4) == 0)
        return ReadContainer(file.data(), file.size(), out, error);
    const uint8_t* at = nullptr;
    size_t size = 0;
    if (!FindElfSection(file, at, size, error))
        return false;
    return ReadContainer(at, size, out, error);
}

std::string TypeText(uint32_t type)
{
    std::string out = "'";
    // Takes the top byte first, the reverse of FourCC, so 0x4D494D53 reads 'MIMS'.
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char(type >> shift);
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return out + "'";
}

std::string DescribeValue(const Resource& r)
{
    const std::vector<uint8_t>& d = r.data;
    if (r.type == FourCC("MIMS")) {
        if (d.empty() || d.back() != 0)
            return "text without its terminating NUL";
        return Quoted(reinterpret_cast<const char*>(d.data()), d.size());
    }
    if (r.type == FourCC("APPF")) {
        if (d.size() != 4)
            return "not one 32-bit value";
        uint32_t flags = GetU32(d.data());
        // Indexed by the two low bits, so the fourth entry is needed to cover the value 3.
        static const char* const launch[] = {"B_SINGLE_LAUNCH", "B_MULTIPLE_LAUNCH", "B_EXCLUSIVE_LAUNCH",
                                             "launch mode 3"};
        char buf[32];
        // Flags of 5 come out as "0x00000005 (B_MULTIPLE_LAUNCH | B_BACKGROUND_APP)"; bits without
        // a name show only in the hex number.
        std::snprintf(buf, sizeof buf, "0x%08x (", flags);
        std::string out = buf;
        out += launch[flags & kLaunchMask];
        if (flags & kBackgroundApp)
            out += " | B_BACKGROUND_APP";
        if (flags & kArgvOnly)
            out += " | B_ARGV_ONLY";
        return out + ")";
    }
    if (r.type == FourCC("APPV")) {
        if (d.size() != 2 * sizeof(VersionInfo))
            return "not two version records";
        VersionInfo app, system;
        std::memcpy(&app, d.data(), sizeof app);
        std::memcpy(&system, d.data() + sizeof app, sizeof system);
        return "app " + DescribeVersion(app) + "; system " + DescribeVersion(system);
    }
    if (r.type == FourCC("MSGG")) {
        // The minimum of 12 bytes is also what makes the reads at offsets 4 and 8 valid.
        if (d.size() < 12 || std::memcmp(d.data(), kMessageMagic, 4) != 0)
            return "not a flattened message";
        uint32_t fields = GetU32(d.data() + 8);
        if (d.size() == 12 && fields == 0)
            return "empty message (what " + std::to_string(GetU32(d.data() + 4)) + ", no fields)";
        // This is the count stored in the header; the fields themselves are not walked.
        return "message with " + std::to_string(fields) + " fields";
    }
    if (r.type == FourCC("ICON"))
        return DescribeIcon(r, 32);
    if (r.type == FourCC("MICN"))
        return DescribeIcon(r, 16);
    return std::to_string(d.size()) + " bytes";
}

} // namespace rsrc
