/*
 * Checks how an hourly count is worded and coloured. The count becomes a percent text, and that
 * text rather than the count decides the band colour and goes into the trailing text.
 */
#include "HourlyText.h"

#include <gtest/gtest.h>

using namespace alerts;

TEST(HourlyText, HourLabels)
{
    // The hour is text and keeps its digits up to 12, so "07" stays "07"; from 13 on, 12 is
    // subtracted.
    struct Case {
        const char* hour;
        const char* label;
    } cases[] = {
        {"0", "0 AM"},  {"9", "9 AM"},   {"11", "11 AM"}, {"12", "12 PM"},
        {"13", "1 PM"}, {"23", "11 PM"}, {"", " AM"},     {"07", "07 AM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hourLabel(c.hour), c.label) << '"' << c.hour << '"';
}

TEST(HourlyText, PercentTextAndBandAtTheEdges)
{
    // The bands begin at exactly 10.00, 30.00 and 50.00. A total of 0 must give 0.00, not the
    // result of a division by zero.
    struct Case {
        float count;
        int32_t total;
        const char* percent;
        BandColour colour;
    } cases[] = {
        {999, 10000, "9.99", kBandLightBlue}, {1000, 10000, "10.00", kBandYellow},
        {2999, 10000, "29.99", kBandYellow},  {3000, 10000, "30.00", kBandOrange},
        {4999, 10000, "49.99", kBandOrange},  {5000, 10000, "50.00", kBandRed},
        {9996, 100000, "10.00", kBandYellow}, // 9.996 rounds into the next band
        {250, 250, "100.00", kBandRed},       {0, 48, "0.00", kBandLightBlue},
        {0, 0, "0.00", kBandLightBlue}, // no alerts at all
    };
    for (const Case& c : cases) {
        std::string p = percentText(c.count, c.total);
        EXPECT_EQ(p, c.percent) << c.count << " of " << c.total;
        EXPECT_EQ(bandColour(p), c.colour) << p;
    }
}

TEST(HourlyText, TrailingTextPadsTheCountToThreeColumns)
{
    EXPECT_EQ(trailingText("25.00", 12), "(25.00%)  12");
    EXPECT_EQ(trailingText("0.00", 0), "(0.00%)   0");
    EXPECT_EQ(trailingText("100.00", 250), "(100.00%) 250");
    // Three columns are a minimum: a longer count widens the text and is not cut.
    EXPECT_EQ(trailingText("3.00", 12345), "(3.00%) 12345");
}
