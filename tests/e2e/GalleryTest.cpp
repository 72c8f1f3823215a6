// The kit gallery on a real X server: a click on its button and a pick from
// its menu reach the program (it prints a line for each).
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace e2e;

namespace {

// The gallery is built beside this test: build/tools/gallery next to build/tests/e2e.
std::string GalleryPath()
{
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path().parent_path() / "tools/gallery/kit-gallery").string();
}

TEST(Gallery, ButtonClickAndMenuPickReachTheProgram)
{
    std::string gallery = GalleryPath();
    if (access(gallery.c_str(), X_OK) != 0)
        GTEST_SKIP() << "kit-gallery is not built at " << gallery;
    XServer x;
    ASSERT_TRUE(x.Ok());
    Process program({gallery}, {{"DISPLAY", x.Display()}, {"BRISVANE_DISPLAY", "sdl"}});
    auto id = x.FindWindow("Kit Gallery", 20s);
    ASSERT_TRUE(id) << program.Text(Process::Err);
    auto origin = x.WindowOrigin(*id);
    ASSERT_TRUE(origin);
    auto [ox, oy] = *origin;
    // Wait for the first frame: the panel grey behind the Push button.
    Rect push{ox + 20, oy + 62, ox + 110, oy + 87};
    ASSERT_TRUE(WaitUntil([&] { return CountColour(x.Screenshot(), push, {216, 216, 216}) > 500; }, 20s));

    x.Click(ox + 65, oy + 74);
    EXPECT_TRUE(program.WaitFor(Process::Out, "button: Push\n", 10s)) << program.Text(Process::Out);

    // File, then its second item.
    Image before = x.Screenshot();
    Rect menuArea{ox + 2, oy + 20, ox + 120, oy + 140};
    x.Click(ox + 15, oy + 10);
    ASSERT_TRUE(x.WaitForChange(before, menuArea, 10s, 200)) << "the File menu opens";
    x.SavePng(ArtifactDir() + "/gallery-menu.png");
    x.Click(ox + 40, oy + 52);
    EXPECT_TRUE(program.WaitFor(Process::Out, "menu: Open\n", 10s)) << program.Text(Process::Out);
    EXPECT_EQ(program.Count(Process::Out, "menu: "), 1u);

    // Quit from the menu ends the program cleanly.
    x.Click(ox + 15, oy + 10);
    ASSERT_TRUE(WaitUntil([&] { return CountDark(x.Screenshot(), {ox + 2, oy + 120, ox + 120, oy + 150}) > 20; }, 10s));
    x.SavePng(ArtifactDir() + "/gallery-menu-open.png");
    x.Key("Escape");
    x.Key("ctrl+q");
    EXPECT_EQ(program.Wait(20s), std::optional<int>(0)) << program.Text(Process::Err);
}

} // namespace
