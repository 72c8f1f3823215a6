// brisvane-rsrc: lists the resources that an executable (or a bare resource
// container) carries: type, ID, name, size and the value decoded by its type.
//   brisvane-rsrc <file>
// Exit status 0 when listed, 1 when the file carries no readable resources.
#include "ResourceFormat.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <executable or resource file>\n", argv[0]);
        return 2;
    }
    std::vector<rsrc::Resource> resources;
    std::string error;
    if (!rsrc::ReadFile(argv[1], resources, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%-6s  %4s  %-18s  %5s  %s\n", "Type", "ID", "Name", "Size", "Value");
    for (const rsrc::Resource& r : resources) {
        std::printf("%-6s  %4d  %-18s  %5zu  %s\n", rsrc::TypeText(r.type).c_str(), r.id,
                    r.name.c_str(), r.data.size(), rsrc::DescribeValue(r).c_str());
    }
    return 0;
}
