/*
 * Formats printf-style messages onto the two standard streams and flushes after each one; the
 * failure report uses both and also sets the status view.
 */
#include "Trace.h"

#include <TextView.h>

#include <cstdarg>
#include <cstdio>

namespace alerts {

void traceLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

void errorLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

void reportSelectFailure(BTextView* status, const char* statusName)
{
    errorLine("SELECT command failed\n");
    // Without a view, the report still reaches both streams.
    if (status != nullptr)
        status->SetText(statusName);
    traceLine("The message was %s ok\n", statusName);
}

}  // namespace alerts
