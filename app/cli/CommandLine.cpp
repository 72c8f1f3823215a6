/*
 * Answers the options common to the programs and reports wrong use, returning the exit status and
 * leaving it to the caller to end the program.
 */
#include "CommandLine.h"

#include <cstdio>

#ifndef BRISVANE_VERSION
#error "BRISVANE_VERSION is the project's version"
#endif

namespace cli {

const char* Version() { return BRISVANE_VERSION; }

bool IsStandardOption(const std::string& argument)
{
    return argument == "--help" || argument == "-h" || argument == "--version";
}

std::optional<int> AnswerStandardOption(const std::string& argument, const char* name, const char* usage)
{
    if (!IsStandardOption(argument))
        return std::nullopt;
    if (argument == "--version")
        std::printf("%s %s\n", name, Version());
    else
        std::fputs(usage, stdout);
    // Flushing here brings out errors that buffering would hide, such as a full disk, while they
    // can still change the status.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int UsageError(const char* name, const std::string& fault, const char* usage)
{
    std::fprintf(stderr, "%s: %s\n%s", name, fault.c_str(), usage);
    return 2;
}

} // namespace cli
