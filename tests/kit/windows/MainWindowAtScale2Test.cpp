// The main window on the headless display at scale 2: its frame in device pixels, and what it
// shows at (x, y) at scale 1 it shows at every device pixel of (2x, 2y) at scale 2.
#include "Form1.h"
#include "TStatusBar.h"

#include <HeadlessDisplay.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

constexpr rgb_color kBarBlue = {119, 150, 255, 255};

bool Same(rgb_color a, rgb_color b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

std::string Str(rgb_color c)
{
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

struct Probe {
    const char* what;
    int32 x, y; // window coordinates
};

// Points away from text and edges.
const Probe kProbes[] = {
    {"menu bar", 400, 10},
    {"background", 5, 200},
    {"background between the boxes", 182, 450},
    {"status line", 700, 600},
};

struct Shot {
    BRect frameSize;
    std::vector<rgb_color> probes;
    int32 barBlue = 0;
    BPoint firstBlue{-1, -1};
};

// The main window at the scale, with sb3's bar half filled.
Shot Take(const char* scale)
{
    if (scale != nullptr)
        setenv("BRISVANE_SCALE", scale, 1);
    TestApp app;
    unsetenv("BRISVANE_SCALE");
    const int32 s = int32(DisplayScale());
    Shot shot;
    auto* form = new TForm1;
    form->Show();
    EXPECT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] { form->sb3->Update(50); });
    EXPECT_TRUE(WaitIdle(form));
    shot.frameSize = FrameSize(form);
    for (const Probe& p : kProbes)
        shot.probes.push_back(Pixel(form, p.x * s, p.y * s));
    BRect bar = RunLocked(form, [&] {
        return form->sb3->ConvertToScreen(form->sb3->Bounds()).OffsetByCopy(-form->Frame().left, -form->Frame().top);
    });
    for (int32 y = int32(bar.top) * s; y < int32(bar.bottom + 1) * s; y++) {
        for (int32 x = int32(bar.left) * s; x < int32(bar.right + 1) * s; x++) {
            if (Same(Pixel(form, x, y), kBarBlue)) {
                if (shot.barBlue++ == 0)
                    shot.firstBlue = BPoint(float(x), float(y));
            }
        }
    }
    return shot;
}

TEST(MainWindowAtScale2, ShowsAtDoubledPositionsWhatScale1Shows)
{
    const Shot one = Take(nullptr);
    const Shot two = Take("2");
    EXPECT_EQ(one.frameSize, BRect(0, 0, 787, 608));
    EXPECT_EQ(two.frameSize, BRect(0, 0, 1575, 1217));
    for (size_t i = 0; i < one.probes.size(); i++)
        EXPECT_TRUE(Same(one.probes[i], two.probes[i]))
            << kProbes[i].what << ": " << Str(one.probes[i]) << " at scale 1, " << Str(two.probes[i]) << " at 2";
    // The bar's fill: each of its pixels is four device pixels, from twice the first one's place.
    ASSERT_GT(one.barBlue, 0);
    EXPECT_EQ(two.barBlue, 4 * one.barBlue);
    EXPECT_EQ(two.firstBlue, BPoint(one.firstBlue.x * 2, one.firstBlue.y * 2));
}

} // namespace
