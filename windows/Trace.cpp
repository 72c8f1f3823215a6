/*
 * Writes printf-style lines to standard output and standard error, flushing each, and spreads a
 * failure report over both streams and the status line.
 */
#include "Trace.h"

#include "FailureReport.h"

#include <TextView.h>

#include <cstdarg>
#include <cstdio>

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

void reportFailure(BTextView* status, const alerts::FailureReport& report)
{
    // Passed through "%s" so that a percent sign in the report is not read as a conversion.
    errorLine("%s", report.error.c_str());
    if (status != nullptr && report.status)
        status->SetText(report.status->c_str());
    if (!report.trace.empty())
        traceLine("%s", report.trace.c_str());
}
