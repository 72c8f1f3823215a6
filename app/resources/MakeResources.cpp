// Build-time tool: writes the resource container of the brisvane executable
// and the two icons as PNG files for the desktop entry.
//   make_resources <container> <png 32x32> <png 16x16>
// The icons are drawn with cairo (a shield carrying a radar screen with a red
// alert blip), then mapped onto the colour map of IconPalette.h; the PNG files
// are made from the mapped pixels, so they show exactly the stored icons.
#include "IconPalette.h"
#include "ResourceFormat.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The same text as APP_SIG in app/Brisvane.cpp; change both together.
constexpr const char* kSignature = "application/x-vnd.tarno-brisvane";
constexpr const char* kFileType = "application/x-vnd.Be-elfexecutable";

// The + 1 keeps the terminating zero: "abc" becomes four bytes.
std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text) + 1); }

// Lowest byte first, whatever the host's order: 0x01020304 gives 04 03 02 01.
std::vector<uint8_t> U32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

std::vector<uint8_t> Versions()
{
    // The braces zero both records, so the second record and the unused tail of shortInfo go into
    // the container as zeros, not as stray stack bytes.
    rsrc::VersionInfo records[2] = {};
    records[0].major = BRISVANE_VERSION_MAJOR;
    records[0].middle = BRISVANE_VERSION_MIDDLE;
    records[0].minor = BRISVANE_VERSION_MINOR;
    records[0].variety = 0;
    records[0].internal = 1;
    std::snprintf(records[0].shortInfo, sizeof records[0].shortInfo, "%s", "Brisvane");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(records);
    return std::vector<uint8_t>(bytes, bytes + sizeof records);
}

// Drawn in a unit square, clockwise from the top centre. The left half mirrors the right one (each
// x becomes 1 - x, as 0.66 and 0.34), so a change to one side needs its twin on the other.
void ShieldPath(cairo_t* cr)
{
    cairo_move_to(cr, 0.5, 0.03);
    cairo_curve_to(cr, 0.66, 0.12, 0.80, 0.14, 0.94, 0.14);
    cairo_curve_to(cr, 0.95, 0.55, 0.84, 0.80, 0.5, 0.98);
    cairo_curve_to(cr, 0.16, 0.80, 0.05, 0.55, 0.06, 0.14);
    cairo_curve_to(cr, 0.20, 0.14, 0.34, 0.12, 0.5, 0.03);
    cairo_close_path(cr);
}

void DrawIcon(cairo_t* cr, int side)
{
    // After the scaling below, the icon spans 0 to 1, and px is the width of one pixel in those
    // units: 0.03125 for side 32.
    const double px = 1.0 / side;
    cairo_scale(cr, side, side);

    ShieldPath(cr);
    cairo_set_source_rgb(cr, 0.0, 0.2, 0.4);
    // The path is kept so that the stroke below can outline the same shield.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.8, 1.0);
    cairo_set_line_width(cr, (side >= 32 ? 1.6 : 1.0) * px);
    cairo_stroke(cr);

    // In pixels the radius is 9.6 for the large icon and about 4.3 for the small one, which is why
    // the small one goes without the sweep, the inner ring and the yellow core.
    const double cx = 0.5, cy = 0.47, radius = side >= 32 ? 0.30 : 0.27;
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.0, 0.2, 0.0);
    cairo_fill(cr);

    // The sweep: a wedge behind the beam, brightest at the beam.
    if (side >= 32) {
        cairo_move_to(cr, cx, cy);
        // cairo's y axis points down, so negative angles lie above the centre: the wedge runs
        // clockwise from just left of straight up to the upper right, where the beam is drawn.
        cairo_arc(cr, cx, cy, radius, -M_PI / 2 - 0.2, -M_PI / 4);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.0, 0.6, 0.0);
        cairo_fill(cr);
    }

    cairo_set_source_rgb(cr, 0.0, 1.0, 0.0);
    cairo_set_line_width(cr, 1.0 * px);
    // The circle is built again because cairo_fill cleared the earlier path.
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (side >= 32) {
        cairo_arc(cr, cx, cy, radius * 0.55, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + radius * std::cos(-M_PI / 4), cy + radius * std::sin(-M_PI / 4));
    cairo_stroke(cr);

    // The alert: a red blip with a yellow core.
    const double bx = cx + radius * 0.55, by = cy + radius * 0.35;
    cairo_arc(cr, bx, by, side >= 32 ? 3.0 * px : 1.6 * px, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1.0, 0.2, 0.0);
    cairo_fill(cr);
    if (side >= 32) {
        // Rounded down to whole pixels, so that exactly one pixel is filled with no blended edge.
        // For side 32 the blip's centre (0.665, 0.575) is at 21.28, 18.4 in pixels, which gives
        // pixel 21, 18.
        cairo_rectangle(cr, std::floor(bx * side) * px, std::floor(by * side) * px, px, px);
        cairo_set_source_rgb(cr, 1.0, 1.0, 0.0);
        cairo_fill(cr);
    }
}

// Compares squared RGB distances. Index 255 is left out, so an opaque pixel can never turn
// transparent, and on a tie the lower index stays. The shield's fill (0, 51, 102) is matched
// exactly by cube index 6 * 1 + 2 = 8.
uint8_t NearestIndex(int r, int g, int b)
{
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 255; i++) {
        rsrc::PaletteRgb c = rsrc::PaletteColor(uint8_t(i));
        int d = (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

std::vector<uint8_t> MakeIcon(int side)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr, side);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);

    std::vector<uint8_t> indices(size_t(side) * side);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            uint32_t pixel;
            // ARGB32 pixels are 32-bit values in the host's byte order, so copying a whole pixel
            // and shifting finds alpha on any machine. Rows are stepped by stride, which may be
            // larger than side * 4.
            std::memcpy(&pixel, data + y * stride + x * 4, 4);
            int a = pixel >> 24;
            uint8_t& out = indices[size_t(y) * side + x];
            // The palette has no partial transparency, so edge pixels become fully clear or fully
            // opaque at half coverage. This also keeps a zero alpha away from the divisions below;
            // at alpha 128, a stored red of 64 becomes 64 * 255 / 128 = 127.
            if (a < 128) {
                out = rsrc::kTransparentIndex;
                continue;
            }
            // cairo stores premultiplied colour.
            int r = (pixel >> 16 & 0xff) * 255 / a, g = (pixel >> 8 & 0xff) * 255 / a, b = (pixel & 0xff) * 255 / a;
            out = NearestIndex(r, g, b);
        }
    }
    cairo_surface_destroy(surface);
    return indices;
}

bool WritePng(const std::vector<uint8_t>& indices, int side, const char* path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            // Opaque pixels are the same premultiplied or not.
            uint32_t pixel = rsrc::PaletteArgb(indices[size_t(y) * side + x]);
            std::memcpy(data + y * stride + x * 4, &pixel, 4);
        }
    }
    // Tells cairo that the pixels were changed behind its back, so that the PNG is written from
    // the new ones.
    cairo_surface_mark_dirty(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <container> <png 32x32> <png 16x16>\n", argv[0]);
        return 2;
    }
    using rsrc::FourCC;
    // Each icon is made once and used for both the container and its PNG file.
    std::vector<uint8_t> large = MakeIcon(32), small = MakeIcon(16);
    std::vector<rsrc::Resource> resources = {
        {FourCC("MIMS"), 1, "BEOS:APP_SIG", Text(kSignature)},
        {FourCC("MIMS"), 2, "BEOS:TYPE", Text(kFileType)},
        {FourCC("APPF"), 1, "BEOS:APP_FLAGS", U32(rsrc::kMultipleLaunch)},
        {FourCC("APPV"), 1, "BEOS:APP_VERSION", Versions()},
        {FourCC("MSGG"), 1, "BEOS:FILE_TYPES", rsrc::EmptyFlattenedMessage()},
        {FourCC("ICON"), 101, "BEOS:L:STD_ICON", large},
        {FourCC("MICN"), 101, "BEOS:M:STD_ICON", small},
    };
    std::vector<uint8_t> container = rsrc::WriteContainer(resources);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    // Closed before the test, because the last buffered bytes are written only here; the stream's
    // state then covers opening, writing and closing together.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // By now the container is already written; if the first PNG fails, the second is not tried.
    if (!WritePng(large, 32, argv[2]) || !WritePng(small, 16, argv[3])) {
        std::fprintf(stderr, "cannot write the icon PNG files\n");
        return 1;
    }
    return 0;
}
