// The display scale: reading BRISVANE_SCALE and the desktop's settings, and which one wins.
#include "DisplayScale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The accepted form is digits with at most one point, from 1 to 4 inclusive. Forms that strtod
// would take, such as "1e0", "+2", " 2", "nan" and "inf", must be refused, so the parser cannot be
// replaced by a bare strtod. "2." passes, but a point without digits does not.
TEST(DisplayScale, ParsesNumbersFromOneToFour)
{
    struct Case {
        const char* text;
        bool ok;
        double scale;
    } cases[] = {
        {"1", true, 1},       {"2", true, 2},    {"1.5", true, 1.5}, {"4", true, 4},      {"4.0", true, 4},
        {"1.25", true, 1.25}, {"2.", true, 2},   {"0.5", false, 0},  {"0", false, 0},     {"4.01", false, 0},
        {"5", false, 0},      {"-2", false, 0},  {"+2", false, 0},   {"", false, 0},      {"two", false, 0},
        {"2x", false, 0},     {" 2", false, 0},  {"1e0", false, 0},  {"1.5.1", false, 0}, {".", false, 0},
        {"nan", false, 0},    {"inf", false, 0}, {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        double scale = 0;
        // Fresh for each case, so a message left by an earlier failure cannot satisfy the check
        // for an error text.
        std::string error;
        EXPECT_EQ(kit::ParseScale(c.text, &scale, &error), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(scale, c.scale) << c.text;
        else
            EXPECT_FALSE(error.empty()) << c.text;
    }
}

// The order is BRISVANE_SCALE, the window system's ratio, GDK_SCALE, then Xft.dpi. Null, or 0 for
// the ratio, means not set. A bad BRISVANE_SCALE ends the search: "9" with a ratio of 2 gives 1
// and a warning, not 2.
TEST(DisplayScale, TakesTheFirstSourceThatIsSet)
{
    // The dpi cases are divided by 96, rounded to quarters and held between 1 and 4. 110 / 96 is
    // about 1.146, or 4.58 quarters, which rounds to 5 quarters, 1.25; 72 gives 0.75 and is raised
    // to 1; 960 gives 10 and is cut to 4.
    struct Case {
        const char* brisvane;
        double windowSystem;
        const char* gdk;
        const char* xftDpi;
        double scale;
        bool warns;
    } cases[] = {
        {nullptr, 0, nullptr, nullptr, 1, false}, // nothing set
        {"2", 3, "3", "288", 2, false},           // BRISVANE_SCALE first
        {"1", 2, nullptr, nullptr, 1, false},     // even to draw small on a scaling compositor
        {"1.5", 0, nullptr, nullptr, 1.5, false},
        {"9", 2, "2", nullptr, 1, true}, // invalid: 1, not the next source
        {"abc", 0, nullptr, nullptr, 1, true},
        {"", 0, nullptr, nullptr, 1, true},
        {nullptr, 2, "3", "288", 2, false}, // the compositor's ratio next
        {nullptr, 1.5, nullptr, nullptr, 1.5, false},
        {nullptr, 0, "2", "144", 2, false},   // then GDK_SCALE
        {nullptr, 0, "8", nullptr, 4, false}, // clamped to 4
        {nullptr, 0, "0", nullptr, 1, true},
        {nullptr, 0, "1.5", nullptr, 1, true},  // GDK_SCALE is whole
        {nullptr, 0, "", "192", 2, false},      // empty GDK_SCALE: not set
        {nullptr, 0, nullptr, "192", 2, false}, // then Xft.dpi / 96
        {nullptr, 0, nullptr, "144", 1.5, false},
        {nullptr, 0, nullptr, "96", 1, false},
        {nullptr, 0, nullptr, "120", 1.25, false},
        {nullptr, 0, nullptr, "110", 1.25, false}, // to the nearest quarter
        {nullptr, 0, nullptr, "72", 1, false},     // never below 1
        {nullptr, 0, nullptr, "960", 4, false},
        {nullptr, 0, nullptr, "lots", 1, true},
    };
    for (const Case& c : cases) {
        kit::ScaleSources s;
        s.brisvane = c.brisvane;
        s.windowSystem = c.windowSystem;
        s.gdk = c.gdk;
        s.xftDpi = c.xftDpi;
        std::string warning;
        // Names the case in failures, with "-" for null so that it can be told from an empty
        // string.
        const std::string name = std::string(c.brisvane ? c.brisvane : "-") + " " + std::to_string(c.windowSystem) +
                                 " " + (c.gdk ? c.gdk : "-") + " " + (c.xftDpi ? c.xftDpi : "-");
        EXPECT_EQ(kit::ChooseScale(s, &warning), c.scale) << name;
        // Clamping is silent: GDK_SCALE "8" becomes 4 without a warning, while "0" or "1.5" is
        // refused with one.
        EXPECT_EQ(!warning.empty(), c.warns) << name << ": " << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos) << name;
    }
    std::string warning;
    kit::ScaleSources bad;
    bad.brisvane = "3.5x";
    kit::ChooseScale(bad, &warning);
    EXPECT_EQ(warning, "BRISVANE_SCALE \"3.5x\" is not a number; drawing at scale 1");
}

// The input is lines of name, colon, white space and value; the value comes back without the white
// space or newline. The name must match in full, so "Xft.dpihack" does not count, and null or no
// match gives an empty string.
TEST(DisplayScale, FindsXftDpiInTheResources)
{
    struct Case {
        const char* resources;
        std::string dpi;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"Xft.dpi:\t192\n", "192"},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", "144"},
        {"Xft.dpi: 120", "120"}, // no newline at the end
        {"*dpi:\t96\n", "96"},
        {"*dpi:\t96\nXft.dpi:\t192\n", "192"}, // Xft.dpi is the more specific
        {"Xft.dpihack:\t3\n", ""},
        {"XTerm*faceName:\tMono\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::XftDpiOf(c.resources), c.dpi) << (c.resources ? c.resources : "null");
}

TEST(DisplayScale, DeviceEdgesTile)
{
    // Rects that touch in the kit's units touch in device pixels at any scale.
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0, 4.0}) {
        for (int e = 0; e < 50; e++) {
            EXPECT_LE(kit::DeviceEdge(e, scale), kit::DeviceEdge(e + 1, scale)) << scale;
            // Each edge is rounded by itself from its exact position, so two rects that share an
            // edge get the same device pixel and rounding errors do not add up. At 1.25, edge 3
            // lies at 3.75 and becomes 4.
            EXPECT_NEAR(double(kit::DeviceEdge(e, scale)), e * scale, 0.5) << scale;
        }
        // 788 is a multiple of four, so these scales all give whole numbers, such as 985 at 1.25.
        EXPECT_EQ(kit::DeviceEdge(788, scale), long(788 * scale + 0.5));
    }
}

} // namespace
