// The texts of the hourly bars: the hour label, the percentage, its band and the
// right-hand text, for any hour text and any count and total.
#include "FuzzCheck.h"
#include "HourlyText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool endsWith(const std::string& s, const char* tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first eight bytes, when there are that many, are a count and a total.
    int32_t count = 0, total = 0;
    if (size >= 8) {
        std::memcpy(&count, data, 4);
        std::memcpy(&total, data + 4, 4);
        data += 8;
        size -= 8;
    }
    std::string hourText(reinterpret_cast<const char*>(data), size);
    hourText = hourText.c_str();

    std::string label = alerts::hourLabel(hourText.c_str());
    long hour = std::strtol(hourText.c_str(), nullptr, 10);
    if (hour <= 11) {
        FUZZ_CHECK(label == hourText + " AM");
    } else if (hour == 12) {
        FUZZ_CHECK(label == hourText + " PM");
    } else {
        FUZZ_CHECK(endsWith(label, " PM"));
        FUZZ_CHECK(std::strtol(label.c_str(), nullptr, 10) == hour - 12);
    }
    if (hour >= 0 && hour <= 23 && hourText == std::to_string(hour)) {
        static const char* const kLabels[24] = {"0 AM", "1 AM", "2 AM",  "3 AM",  "4 AM",  "5 AM", "6 AM",  "7 AM",
                                                "8 AM", "9 AM", "10 AM", "11 AM", "12 PM", "1 PM", "2 PM",  "3 PM",
                                                "4 PM", "5 PM", "6 PM",  "7 PM",  "8 PM",  "9 PM", "10 PM", "11 PM"};
        FUZZ_CHECK(label == kLabels[hour]);
    }

    // The bar's value is the count as a float, as the status bar keeps it.
    float value = static_cast<float>(count);
    std::string percent = alerts::percentText(value, total);
    FUZZ_CHECK(!percent.empty());
    const char* dot = std::strchr(percent.c_str(), '.');
    if (std::isfinite(std::strtod(percent.c_str(), nullptr))) {
        FUZZ_CHECK(dot != nullptr && std::strlen(dot) == 3);
    }
    alerts::BandColour colour = alerts::bandColour(percent);
    long band = std::strtol(percent.c_str(), nullptr, 10);
    const alerts::BandColour expected = band >= 50   ? alerts::kBandRed
                                        : band >= 30 ? alerts::kBandOrange
                                        : band >= 10 ? alerts::kBandYellow
                                                     : alerts::kBandLightBlue;
    FUZZ_CHECK(colour == expected);
    FUZZ_CHECK(colour.alpha == 0);

    std::string trailing = alerts::trailingText(percent, value);
    FUZZ_CHECK(trailing.rfind("(" + percent + "%) ", 0) == 0);
    FUZZ_CHECK(trailing.size() >= percent.size() + 4 + 3);
    return 0;
}
