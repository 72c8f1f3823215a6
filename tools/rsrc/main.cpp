// brisvane-rsrc: lists the resources that an executable (or a bare resource
// container) carries: type, ID, name, size and the value decoded by its type.
//   brisvane-rsrc <file>   (see --help)
// Exit status 0 when listed, 1 when the file carries no readable resources.
#include "CommandLine.h"
#include "ResourceFormat.h"

#include <cstdio>

namespace {
constexpr const char* kName = "brisvane-rsrc";
constexpr const char* kUsage =
    "usage: brisvane-rsrc <executable or resource file>\n"
    "Lists the resources that a brisvane executable (or a bare resource container) carries: type,\n"
    "ID, name, size and the value decoded by its type. Exit status 1 when the file carries none.\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the name and version and exit\n";
} // namespace

int main(int argc, char** argv)
{
    // A file whose name is one of the standard options can be given as ./--help.
    if (argc == 2) {
        if (std::optional<int> status = cli::AnswerStandardOption(argv[1], kName, kUsage))
            return *status;
        if (argv[1][0] == '-' && argv[1][1] != '\0')
            return cli::UsageError(kName, std::string("unknown option ") + argv[1], kUsage);
    } else {
        return cli::UsageError(kName, argc < 2 ? "no file given" : "one file only", kUsage);
    }
    std::vector<rsrc::Resource> resources;
    std::string error;
    if (!rsrc::ReadFile(argv[1], resources, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%-6s  %4s  %-18s  %5s  %s\n", "Type", "ID", "Name", "Size", "Value");
    for (const rsrc::Resource& r : resources) {
        std::printf("%-6s  %4d  %-18s  %5zu  %s\n", rsrc::TypeText(r.type).c_str(), r.id, r.name.c_str(), r.data.size(),
                    rsrc::DescribeValue(r).c_str());
    }
    return 0;
}
