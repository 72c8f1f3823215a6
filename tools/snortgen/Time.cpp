/*
 * Splits a Unix time into a day number and the seconds of that day and writes both as UTC digits
 * straight into the caller's buffer, without a terminating zero.
 */
#include "Time.h"

namespace snortgen {

namespace {

char* Two(int v, char* out)
{
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
    return out + 2;
}

} // namespace

char* FormatTimestamp(std::int64_t t, char* out)
{
    // Rounds down rather than toward zero, so secs stays within 0 to 86399 before 1970 too: t = -1
    // gives day -1 and second 86399.
    std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    int secs = static_cast<int>(t - days * 86400);
    std::int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(days, &y, &m, &d);
    int year = static_cast<int>(y);
    *out++ = static_cast<char>('0' + year / 1000 % 10);
    *out++ = static_cast<char>('0' + year / 100 % 10);
    out = Two(year % 100, out);
    *out++ = '-';
    out = Two(m, out);
    *out++ = '-';
    out = Two(d, out);
    *out++ = ' ';
    out = Two(secs / 3600, out);
    *out++ = ':';
    out = Two(secs / 60 % 60, out);
    *out++ = ':';
    out = Two(secs % 60, out);
    *out++ = '+';
    *out++ = '0';
    *out++ = '0';
    return out;
}

} // namespace snortgen
