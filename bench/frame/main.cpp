// Frame benchmark: a full redraw of a 787 x 608 window holding 250 short text cells, against a bare
// cairo + pango loop drawing the same text into a surface of the same size, in the same run.
// Prints the times per frame and the ratios; the aim is a ratio of at most 1.5. With BRISVANE_SCALE
// both draw at that display scale (the bare loop's surface scale times the size, device scale set).
//   bench_frame [frames]
#include <HeadlessDisplay.h>

#include <View.h>
#include <Window.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 10, kRows = 25; // 250 cells
constexpr float kCellWidth = 78, kRowHeight = 20;

std::vector<std::string> CellTexts()
{
    static const char* words[] = {"10.1.2.3", "TCP", "ICMP PING",           "4521",      "192.168.7.77",
                                  "UDP",      "80",  "2026-12-22 04:10:11", "Port scan", "1"};
    std::vector<std::string> texts;
    for (int i = 0; i < kColumns * kRows; i++)
        texts.push_back(std::string(words[i % 10]) + (i % 3 == 0 ? std::to_string(i) : ""));
    return texts;
}

class Grid : public BView {
public:
    explicit Grid(BRect frame) : BView(frame, "grid", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fTexts(CellTexts())
    {
        SetViewColor(255, 255, 255);
    }
    void Draw(BRect) override
    {
        SetHighColor(0, 0, 0);
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kColumns; c++)
                DrawString(fTexts[size_t(r * kColumns + c)].c_str(), BPoint(4 + c * kCellWidth, 15 + r * kRowHeight));
    }

private:
    std::vector<std::string> fTexts;
};

double Now() { return double(system_time()) / 1000.0; } // milliseconds

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same picture with cairo and pango alone: one layout, its text set for each cell.
double BareFrame(cairo_surface_t* surface, PangoLayout* layout, const std::vector<std::string>& texts)
{
    double t0 = Now();
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
    for (int r = 0; r < kRows; r++)
        for (int c = 0; c < kColumns; c++) {
            const std::string& t = texts[size_t(r * kColumns + c)];
            pango_layout_set_text(layout, t.data(), int(t.size()));
            cairo_move_to(cr, 4 + c * kCellWidth, 15 + r * kRowHeight - baseline);
            pango_cairo_show_layout(cr, layout);
        }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return Now() - t0;
}

// The fastest bare loop: one layout per cell, made once, only shown each frame.
double BareCachedFrame(cairo_surface_t* surface, const std::vector<PangoLayout*>& layouts)
{
    double t0 = Now();
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int r = 0; r < kRows; r++)
        for (int c = 0; c < kColumns; c++) {
            PangoLayout* layout = layouts[size_t(r * kColumns + c)];
            cairo_move_to(cr, 4 + c * kCellWidth,
                          15 + r * kRowHeight - pango_layout_get_baseline(layout) / PANGO_SCALE);
            pango_cairo_show_layout(cr, layout);
        }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return Now() - t0;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    using namespace kit::headless;
    TestApp app("application/x-vnd.brisvane-bench-frame");
    auto* window = new BWindow(BRect(100, 100, 886, 707), "Frame bench", B_TITLED_WINDOW, 0);
    auto* grid = new Grid(window->Bounds());
    window->AddChild(grid);
    window->Show();
    if (!WaitIdle(window)) {
        std::fprintf(stderr, "bench_frame: the window did not come up\n");
        return 1;
    }

    // Bare loop: same surface size, same font as be_plain_font.
    const double scale = DisplayScale();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(787 * scale + 0.5),
                                                          int(608 * scale + 0.5));
    cairo_surface_set_device_scale(surface, scale, scale);
    PangoLayout* layout = nullptr;
    {
        cairo_t* cr = cairo_create(surface);
        layout = pango_cairo_create_layout(cr);
        cairo_destroy(cr);
        PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans,DejaVu Sans");
        pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
    }
    std::vector<std::string> texts = CellTexts();
    std::vector<PangoLayout*> cached;
    for (const std::string& t : texts) {
        PangoLayout* l = pango_layout_copy(layout);
        pango_layout_set_text(l, t.data(), int(t.size()));
        cached.push_back(l);
    }

    std::vector<double> bare, bareCached, draw, full;
    for (int i = 0; i < 10; i++) // warm up
        BareFrame(surface, layout, texts);
    for (int i = 0; i < frames; i++) {
        bare.push_back(BareFrame(surface, layout, texts));
        bareCached.push_back(BareCachedFrame(surface, cached));
        // Drawing only: invalidate everything and draw at once in the window's thread.
        RunLocked(window, [&] {
            double t0 = Now();
            grid->Invalidate();
            window->UpdateIfNeeded();
            draw.push_back(Now() - t0);
        });
        // The whole pipeline: invalidate from outside, the window draws and hands the frame over.
        double t0 = Now();
        RunLocked(window, [&] { grid->Invalidate(); });
        WaitIdle(window);
        full.push_back(Now() - t0);
    }
    double b = Median(bare), bc = Median(bareCached), d = Median(draw), f = Median(full);
    std::printf("frame 787x608 at scale %g, 250 text cells, %d frames (medians)\n", scale, frames);
    std::printf("  bare cairo+pango, set_text per cell   %.3f ms\n", b);
    std::printf("  bare cairo+pango, layouts kept        %.3f ms\n", bc);
    std::printf("  kit redraw (window thread)            %.3f ms   ratio %.2f / %.2f\n", d, d / b, d / bc);
    std::printf("  kit frame incl. hand-over             %.3f ms   ratio %.2f / %.2f (aim <= 1.5)\n", f, f / b, f / bc);
    for (PangoLayout* l : cached)
        g_object_unref(l);
    g_object_unref(layout);
    cairo_surface_destroy(surface);
    return 0;
}
