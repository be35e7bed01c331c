// The glyph-index font in a headless Dear ImGui context: glyphs loaded by
// index from the font file into the atlas at the em's scale, and a shaped
// line drawn where HarfBuzz's positions put its glyphs.
#include "overlay/glyph_index_font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "headless_imgui.h"
#include "overlay/line_layout.h"
#include "overlay/shaping_font.h"
#include "test_fonts.h"

namespace {

constexpr float kSize = 30.0f;

struct Loaded {
    std::string bytes;
    ShapingFont shaping;
    ImFont* font = nullptr;
};

bool load(Loaded& loaded, const char* name) {
    loaded.bytes = testFontBytes(name);
    std::string problem;
    if (!loaded.shaping.load(loaded.bytes, problem)) return false;
    loaded.font = addGlyphIndexFont(*ImGui::GetIO().Fonts, loaded.bytes, kSize, problem);
    EXPECT_NE(loaded.font, nullptr) << problem;
    return loaded.font != nullptr;
}

TEST(GlyphIndexFont, LoadsGlyphsByIndexAtTheEmsScale) {
    HeadlessImGui imgui;
    Loaded naskh, nastaliq;
    if (!load(naskh, kNaskh) || !load(nastaliq, kNastaliq)) GTEST_SKIP() << "the test fonts are missing";
    // Nastaliq has no presentation forms: its joined letters exist only as
    // glyphs that shaping picks.
    const ShapedParagraph word = typesetParagraph(nastaliq.shaping, "\u0628\u0628\u0628", "ur");
    imgui.frame([&] {
        ImFontBaked* baked = nastaliq.font->GetFontBaked(kSize);
        const float unit = kSize / static_cast<float>(nastaliq.shaping.unitsPerEm());
        for (const ShapedGlyph& shaped : word.glyphs) {
            const ImFontGlyph* glyph = baked->FindGlyphNoFallback(glyphCodepoint(shaped.glyph));
            ASSERT_NE(glyph, nullptr) << shaped.glyph;
            EXPECT_EQ(glyph->Codepoint, glyphCodepoint(shaped.glyph));
        }
        // Scaled by the em: Noto Nastaliq Urdu rises 1.904 em above its
        // baseline, well over the 30 px that a line-height scale would fit it in.
        EXPECT_EQ(baked->Ascent, std::ceil(1904 * unit));

        // HarfBuzz's advance of a glyph without kerning is the font's own.
        const ShapedParagraph alef = typesetParagraph(naskh.shaping, "\u0627", "ar");
        ASSERT_EQ(alef.glyphs.size(), 1u);
        const ImFontGlyph* glyph =
            naskh.font->GetFontBaked(kSize)->FindGlyphNoFallback(glyphCodepoint(alef.glyphs[0].glyph));
        ASSERT_NE(glyph, nullptr);
        EXPECT_TRUE(glyph->Visible);
        EXPECT_FLOAT_EQ(glyph->AdvanceX, static_cast<float>(alef.glyphs[0].xAdvance) * kSize /
                                             static_cast<float>(naskh.shaping.unitsPerEm()));

        // .notdef is glyph 0 and drawn as the font's box; past the last glyph there is nothing.
        const ImFontGlyph* notdef = baked->FindGlyphNoFallback(glyphCodepoint(0));
        ASSERT_NE(notdef, nullptr);
        EXPECT_TRUE(notdef->Visible);
        EXPECT_EQ(baked->FindGlyphNoFallback(glyphCodepoint(nastaliq.shaping.glyphCount())), nullptr);
    });
    EXPECT_EQ(glyphCodepoint(kMaxGlyphIndex + 1), 0);
}

TEST(GlyphIndexFont, DrawsGlyphsAtHarfBuzzsFractionalPositions) {
    HeadlessImGui imgui;
    Loaded naskh;
    if (!load(naskh, kNaskh)) GTEST_SKIP() << "the test fonts are missing";
    // Harakat: the marks carry x and y offsets.
    const ShapedParagraph paragraph =
        typesetParagraph(naskh.shaping, "\u0628\u0650\u0633\u0652\u0645\u0650", "ar");
    const LineLayout line = layoutLine(paragraph, 0, paragraph.text.size());
    const float size = 45.0f, unit = size / static_cast<float>(naskh.shaping.unitsPerEm());
    const ImVec2 origin(100.25f, 50.5f);
    imgui.frame([&] {
        ImDrawList* drawList = ImGui::GetForegroundDrawList();
        const int before = drawList->VtxBuffer.Size;
        drawGlyphs(*drawList, *naskh.font, size, origin, line.glyphs, naskh.shaping.unitsPerEm(),
                   IM_COL32_WHITE);
        ImFontBaked* baked = naskh.font->GetFontBaked(size);

        int vertex = before;
        float pen = 0;
        bool offsetSeen = false;
        for (const ShapedGlyph& shaped : line.glyphs) {
            const ImFontGlyph* glyph = baked->FindGlyphNoFallback(glyphCodepoint(shaped.glyph));
            ASSERT_NE(glyph, nullptr);
            if (glyph->Visible) {
                ASSERT_LT(vertex, drawList->VtxBuffer.Size);
                const ImVec2 corner = drawList->VtxBuffer[vertex].pos;  // top left
                EXPECT_NEAR(corner.x,
                            origin.x + (pen + static_cast<float>(shaped.xOffset)) * unit + glyph->X0, 1e-3);
                EXPECT_NEAR(corner.y, origin.y - static_cast<float>(shaped.yOffset) * unit + glyph->Y0, 1e-3);
                vertex += 4;
            }
            offsetSeen = offsetSeen || shaped.yOffset != 0;
            pen += static_cast<float>(shaped.xAdvance);
        }
        EXPECT_EQ(vertex, drawList->VtxBuffer.Size) << "one quad per visible glyph, nothing else";
        EXPECT_TRUE(offsetSeen) << "the marks sit above and below their letters";
    });
}

}  // namespace
