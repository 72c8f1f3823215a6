// The resource container that the brisvane executable carries.
//
// The platform keeps resources in a container of the executable; on Linux we
// put our own container into an ELF section named ".brisvane.rsrc". Layout,
// every integer little-endian:
//
//   char   magic[4]     "BRSR"
//   uint32 version      1
//   uint32 count        number of resources
//   count times:
//     uint32 type       four-character code as an integer ('MIMS' = 0x4D494D53)
//     int32  id
//     uint32 nameLength, then nameLength bytes of name (no NUL)
//     uint32 size, then size bytes of data
//
// Data of the types used: 'MIMS' text with its NUL; 'APPF' one uint32 of
// launch flags; 'APPV' two VersionInfo records (application, then system);
// 'MSGG' a flattened message (see EmptyFlattenedMessage); 'ICON' 32x32 and
// 'MICN' 16x16 bytes of indices into the colour map of IconPalette.h, row by row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rsrc {

constexpr char kMagic[4] = {'B', 'R', 'S', 'R'};
constexpr uint32_t kVersion = 1;
constexpr const char* kSectionName = ".brisvane.rsrc";

constexpr uint32_t FourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// Launch flags of 'APPF'.
constexpr uint32_t kSingleLaunch = 0x0;
constexpr uint32_t kMultipleLaunch = 0x1;
constexpr uint32_t kExclusiveLaunch = 0x2;
constexpr uint32_t kLaunchMask = 0x3;
constexpr uint32_t kBackgroundApp = 0x4;
constexpr uint32_t kArgvOnly = 0x8;

// One version record of 'APPV', byte for byte as stored (340 bytes).
struct VersionInfo {
    uint32_t major;
    uint32_t middle;
    uint32_t minor;
    uint32_t variety; // 0 development, 1 alpha, 2 beta, 3 gamma, 4 golden master, 5 final
    uint32_t internal;
    char shortInfo[64];
    char longInfo[256];
};
static_assert(sizeof(VersionInfo) == 340);

// A flattened message with no fields: magic "MSG1", uint32 what, uint32 field count.
constexpr char kMessageMagic[4] = {'M', 'S', 'G', '1'};
std::vector<uint8_t> EmptyFlattenedMessage(uint32_t what = 0);

struct Resource {
    uint32_t type = 0;
    int32_t id = 0;
    std::string name;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> WriteContainer(const std::vector<Resource>& resources);
// Parses a container; on failure answers false and puts the reason into error.
bool ReadContainer(const uint8_t* bytes, size_t size, std::vector<Resource>& out, std::string& error);
// Finds the container in an ELF file (its section) or takes a bare container file.
bool ReadFile(const std::string& path, std::vector<Resource>& out, std::string& error);

std::string TypeText(uint32_t type);
// One line describing the resource's value, decoded by its type.
std::string DescribeValue(const Resource& resource);

} // namespace rsrc
