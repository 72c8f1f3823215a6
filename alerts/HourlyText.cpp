/*
 * Formats one hourly bar: its hour label, its share of the total, the colour for that share and
 * the count. bandColour and trailingText both take the string percentText made.
 */
#include "HourlyText.h"

#include <cstdio>
#include <cstdlib>

namespace alerts {

std::string hourLabel(const char* hourText)
{
    if (hourText == nullptr)
        hourText = "";
    long hour = std::strtol(hourText, nullptr, 10);
    if (hour <= 11)
        return std::string(hourText) + " AM";
    if (hour == 12)
        return std::string(hourText) + " PM";
    // Hour 13 becomes "1 PM".
    return std::to_string(hour - 12) + " PM";
}

std::string percentText(float value, int32_t total)
{
    // The test for 0 comes before the division; 3 of 12 gives 25.00.
    double percent = total == 0 ? 0.0 : static_cast<double>(value) / total * 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", percent);
    return text;
}

BandColour bandColour(const std::string& percent)
{
    // Parsing stops at the decimal point, so "49.99" counts as 49 and stays orange.
    long band = std::strtol(percent.c_str(), nullptr, 10);
    if (band >= 50)
        return kBandRed;
    if (band >= 30)
        return kBandOrange;
    if (band >= 10)
        return kBandYellow;
    return kBandLightBlue;
}

std::string trailingText(const std::string& percent, float value)
{
    char count[64];
    std::snprintf(count, sizeof count, "%3.0f", static_cast<double>(value));
    return "(" + percent + "%) " + count;
}

} // namespace alerts
