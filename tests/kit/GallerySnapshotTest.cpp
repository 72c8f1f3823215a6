// The gallery window drawn on the headless display, compared with a golden
// picture. BRISVANE_UPDATE_GOLDEN=1 rewrites the picture; on a mismatch the
// expected and actual pictures are written side by side into the working
// directory.
#include "../../tools/gallery/GalleryWindow.h"

#include <HeadlessDisplay.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace kit::headless;

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface Load(const std::string& path)
{
    return Surface(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
}

bool Usable(cairo_surface_t* s) { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }

// Pixels whose channels differ by more than the tolerance (text antialiasing
// may move by a shade between machines).
long Differing(cairo_surface_t* a, cairo_surface_t* b, int tolerance)
{
    int w = cairo_image_surface_get_width(a);
    int h = cairo_image_surface_get_height(a);
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    int sa = cairo_image_surface_get_stride(a);
    int sb = cairo_image_surface_get_stride(b);
    long count = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++)
                if (std::abs(pa[y * sa + x * 4 + c] - pb[y * sb + x * 4 + c]) > tolerance) {
                    count++;
                    break;
                }
    return count;
}

void WriteSideBySide(cairo_surface_t* expected, cairo_surface_t* actual, const std::string& path)
{
    int w = cairo_image_surface_get_width(expected);
    int h = cairo_image_surface_get_height(expected);
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * 2 + 8, h), &cairo_surface_destroy);
    cairo_t* cr = cairo_create(out.get());
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, expected, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, actual, w + 8, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(out.get(), path.c_str());
}

// The gallery drawn at the display scale (device pixels per unit), compared with its golden picture.
void CompareWithGolden(const char* scale, const std::string& name)
{
    if (scale != nullptr)
        setenv("BRISVANE_SCALE", scale, 1);
    TestApp app;
    if (scale != nullptr)
        unsetenv("BRISVANE_SCALE");
    auto* window = new gallery::GalleryWindow(BPoint(100, 100), false);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));

    // The build compiles this file by its full path: the golden picture sits beside it.
    const std::string golden = (std::filesystem::path(__FILE__).parent_path() / ("golden/" + name + ".png")).string();
    const std::string actualPath = (std::filesystem::current_path() / (name + "-actual.png")).string();
    ASSERT_EQ(Snapshot(window, actualPath.c_str()), B_OK);
    if (const char* update = std::getenv("BRISVANE_UPDATE_GOLDEN"); update && *update == '1') {
        std::filesystem::copy_file(actualPath, golden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "rewrote " << golden;
    }
    Surface expected = Load(golden);
    Surface actual = Load(actualPath);
    ASSERT_TRUE(Usable(expected.get())) << "no golden picture at " << golden << " (BRISVANE_UPDATE_GOLDEN=1 writes it)";
    ASSERT_TRUE(Usable(actual.get()));
    ASSERT_EQ(cairo_image_surface_get_width(actual.get()), cairo_image_surface_get_width(expected.get()));
    ASSERT_EQ(cairo_image_surface_get_height(actual.get()), cairo_image_surface_get_height(expected.get()));
    long total = long(cairo_image_surface_get_width(actual.get())) * cairo_image_surface_get_height(actual.get());
    long differing = Differing(expected.get(), actual.get(), 48);
    if (differing > total / 200) {
        std::string path = (std::filesystem::current_path() / (name + "-mismatch.png")).string();
        WriteSideBySide(expected.get(), actual.get(), path);
        ADD_FAILURE() << differing << " of " << total << " pixels differ; expected and actual side by side in " << path;
    }
}

TEST(GallerySnapshot, MatchesTheGoldenPicture) { CompareWithGolden(nullptr, "gallery"); }

// At scale 2 every line and letter is drawn at twice the resolution: a picture of its own.
TEST(GallerySnapshot, MatchesTheGoldenPictureAtScale2) { CompareWithGolden("2", "gallery@2"); }

} // namespace
