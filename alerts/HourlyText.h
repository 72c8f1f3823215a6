// The texts and colours of the five hourly bars: the hour label at the left,
// the percentage and count at the right, the bar colour chosen by the share.
#pragma once

#include <cstdint>
#include <string>

namespace alerts {

// "0 AM" .. "11 AM", "12 PM", "1 PM" .. "11 PM". Hours up to 12 keep their text
// as the database wrote it; an empty text reads as hour 0 and gives " AM".
std::string hourLabel(const char* hourText);

// The share of value in total, in percent with two decimals ("25.00"). A total
// of 0 gives "0.00".
std::string percentText(float value, int32_t total);

// The four bytes of an rgb_color; alpha is 0 throughout, as the bars use it.
struct BandColour {
    uint8_t red, green, blue, alpha;
    bool operator==(const BandColour&) const = default;
};

inline constexpr BandColour kBandRed{255, 0, 0, 0};
inline constexpr BandColour kBandOrange{255, 150, 0, 0};
inline constexpr BandColour kBandYellow{255, 255, 0, 0};
inline constexpr BandColour kBandLightBlue{119, 150, 255, 0};

// The band is the integer part of the printed percentage: 50 and above red,
// 30 to 49 orange, 10 to 29 yellow, below light blue.
BandColour bandColour(const std::string& percent);

// "(" percent "%) " and the value with "%3.0f": "(25.00%)  12".
std::string trailingText(const std::string& percent, float value);

} // namespace alerts
