// The options that every program of Brisvane answers in the same way: --help (or -h) prints the
// program's usage on standard output, --version its name and the version of Brisvane; both end
// the program with status 0 before it does anything else (no display, no database). A wrong use
// prints one line naming the fault, then the usage, on standard error, and ends with status 2.
// Each program looks at its arguments in its own order, so that a value that looks like one of
// these options ("--server --help") stays a value where it was one before.
#pragma once

#include <optional>
#include <string>

namespace cli {

// The version of Brisvane (the CMake project's version), for example "1.0.1".
const char* Version();

// True for --help, -h and --version.
bool IsStandardOption(const std::string& argument);

// For --help, -h or --version: prints what it asks for and answers 0, the status to end with
// (1 when standard output cannot be written). Nothing for any other argument.
std::optional<int> AnswerStandardOption(const std::string& argument, const char* name, const char* usage);

// Prints "<name>: <fault>" and the usage on standard error and answers 2.
int UsageError(const char* name, const std::string& fault, const char* usage);

} // namespace cli
