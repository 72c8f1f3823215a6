// Which fonts the kit's text is drawn with under the tests' own fontconfig configuration
// (tools/testfonts.sh): Latin in the Liberation fonts, CJK in the WenQuanYi fallback rather
// than as missing-glyph boxes, and no font but the project's own visible at all.
#include <Font.h>
#include <TextEngine.h>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TextRun {
    std::string family;
    std::string text;
    bool boxed = false; // some glyph of the run is pango's missing-glyph box
};

// The runs pango made for a line of text in the font, each with the family of the font it uses.
std::vector<TextRun> RunsOf(const BFont& font, const std::string& text)
{
    std::vector<TextRun> runs;
    kit::text::PangoGuard guard(kit::text::PangoLock());
    const kit::text::LayoutInfo& info = kit::text::Layout(font, text);
    PangoLayoutIter* iter = pango_layout_get_iter(info.layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (run == nullptr)
            continue;
        TextRun r;
        PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
        r.family = pango_font_description_get_family(desc);
        pango_font_description_free(desc);
        r.text = text.substr(size_t(run->item->offset), size_t(run->item->length));
        for (int i = 0; i < run->glyphs->num_glyphs; i++)
            if (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                r.boxed = true;
        runs.push_back(r);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return runs;
}

std::string Describe(const std::vector<TextRun>& runs)
{
    std::string out;
    for (const TextRun& r : runs)
        out += "[" + r.text + "] " + r.family + (r.boxed ? " (boxed)" : "") + "; ";
    return out;
}

TEST(FontFallback, TheTestsUseTheProjectsOwnConfiguration)
{
    const char* file = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(file, nullptr) << "ctest sets FONTCONFIG_FILE (tools/testfonts.sh)";
    EXPECT_EQ(std::filesystem::path(file).filename(), "fonts.conf");
}

// Every font fontconfig offers comes from the project's folder of links, which holds the files of
// the font packages of tools/deps.sh and nothing else.
TEST(FontFallback, NoFontButTheProjectsIsVisible)
{
    const char* file = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(file, nullptr);
    const std::string files = (std::filesystem::path(file).parent_path() / "files").string() + "/";
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(config, all, objects);
    ASSERT_NE(set, nullptr);
    std::set<std::string> families;
    for (int i = 0; i < set->nfont; i++) {
        FcChar8* path = nullptr;
        ASSERT_EQ(FcPatternGetString(set->fonts[i], FC_FILE, 0, &path), FcResultMatch);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(path)).rfind(files, 0), 0u) << path;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.insert(reinterpret_cast<char*>(family));
    }
    for (const char* wanted : {"Liberation Sans", "Liberation Mono", "DejaVu Sans", "WenQuanYi Micro Hei"})
        EXPECT_EQ(families.count(wanted), 1u) << wanted;
    FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    FcConfigDestroy(config);
}

// Pango splits a line into runs by script and font (a space goes with the run before it); every
// run holding CJK text must use the fallback, every other run the font the kit asks for.
TEST(FontFallback, LatinUsesLiberationAndCjkFallsBackToWenQuanYi)
{
    struct Case {
        const BFont* font;
        const char* text;
        const char* latin; // the family of the runs without CJK
        const char* cjk;   // the family of the runs with CJK
        size_t cjkRuns;
    };
    const Case cases[] = {
        {be_plain_font, "Refresh", "Liberation Sans", "", 0},
        {be_bold_font, "Total Alerts (Grüße)", "Liberation Sans", "", 0},
        {be_fixed_font, "10.0.0.1", "Liberation Mono", "", 0},
        {be_plain_font, "東京", "", "WenQuanYi Micro Hei", 1},
        {be_plain_font, "(Grüße, 東京)", "Liberation Sans", "WenQuanYi Micro Hei", 1},
        {be_bold_font, "ET SCAN 東京 probe", "Liberation Sans", "WenQuanYi Micro Hei", 1},
        {be_fixed_font, "ET 東京 scan", "Liberation Mono", "WenQuanYi Micro Hei Mono", 1},
        {be_plain_font, "한국어 中文 かな", "", "WenQuanYi Micro Hei", 3},
    };
    for (const Case& c : cases) {
        std::vector<TextRun> runs = RunsOf(*c.font, c.text);
        SCOPED_TRACE(std::string(c.text) + ": " + Describe(runs));
        ASSERT_FALSE(runs.empty());
        size_t cjkRuns = 0;
        for (const TextRun& r : runs) {
            bool cjk = false;
            for (const char* p = r.text.c_str(); *p; p = g_utf8_next_char(p))
                cjk = cjk || g_utf8_get_char(p) >= 0x2E80;
            cjkRuns += cjk;
            EXPECT_EQ(r.family, cjk ? c.cjk : c.latin) << "[" << r.text << "]";
            EXPECT_FALSE(r.boxed) << "[" << r.text << "]";
        }
        EXPECT_EQ(cjkRuns, c.cjkRuns);
    }
}

} // namespace
