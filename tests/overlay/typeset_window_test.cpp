// The subtitle window in the Unicode text mode with a typesetting font, in a
// headless Dear ImGui context: an Urdu line in Noto Nastaliq Urdu, a font
// without presentation forms, drawn as glyph-index quads with no missing
// glyph, shaped once however its look changes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "config/subtitle_settings.h"
#include "headless_imgui.h"
#include "overlay/glyph_index_font.h"
#include "overlay/subtitle_font.h"
#include "overlay/subtitle_window.h"
#include "test_fonts.h"

namespace {

// "Urdu is a beautiful language": an Urdu line.
const std::string kUrdu =
    "\xD8\xA7\xD8\xB1\xD8\xAF\xD9\x88 \xD8\xA7\xDB\x8C\xDA\xA9 "
    "\xD8\xAE\xD9\x88\xD8\xA8\xD8\xB5\xD9\x88\xD8\xB1"
    "\xD8\xAA \xD8\xB2\xD8\xA8\xD8\xA7\xD9\x86 \xDB\x81\xDB\x92";

class TypesetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = testFontBytes(kNastaliq);
        if (bytes.empty()) GTEST_SKIP() << "the test fonts are missing";
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        g_subtitleSettings = SubtitleSettings{};
        g_subtitleSettings.font = addSubtitleFont(atlas, bytes);
        typesetting = addTypesettingFont(atlas, bytes);
        ASSERT_TRUE(typesetting);
        g_subtitleSettings.typesettingFont = typesetting.get();
        g_subtitleSettings.position = ImVec2(640.0f, 620.0f);
    }
    void TearDown() override { g_subtitleSettings = SubtitleSettings{}; }

    // The quads of the window in `colour`, by their texture corner.
    std::set<std::pair<float, float>> quads(ImU32 colour) {
        imgui.frame([&] { window.draw(kUrdu, TextOrder::Unicode, "ur"); });
        std::set<std::pair<float, float>> found;
        const ImGuiWindow* w = HeadlessImGui::submitted("SubtitleOverlay");
        EXPECT_NE(w, nullptr);
        if (w == nullptr) return found;
        const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
        for (int i = 0; i + 3 < v.Size; i += 4)
            if (v[i].col == colour) found.emplace(v[i].uv.x, v[i].uv.y);
        return found;
    }

    // The texture corners of the glyphs the glyph-index font holds at the
    // drawn size, and whether .notdef is among them.
    std::set<std::pair<float, float>> glyphIndexQuads(bool& notdef) {
        const float lineHeight = g_subtitleSettings.fontSize * g_subtitleSettings.fontScale;
        ImFontBaked* baked =
            typesetting->glyphs->GetFontBaked(glyphIndexEmSize(*typesetting->glyphs, lineHeight));
        std::set<std::pair<float, float>> found;
        for (const ImFontGlyph& glyph : baked->Glyphs)
            if (glyph.Visible) found.emplace(glyph.U0, glyph.V0);
        notdef = baked->IsGlyphLoaded(glyphCodepoint(0));
        return found;
    }

    HeadlessImGui imgui{ImVec2(1280.0f, 720.0f)};
    std::string bytes;
    std::unique_ptr<TypesettingFont> typesetting;
    SubtitleWindow window;
};

TEST_F(TypesetWindowTest, UrduInNastaliqIsDrawnByGlyphIndexWithNoMissingGlyph) {
    const std::set<std::pair<float, float>> drawn = quads(IM_COL32_WHITE);
    bool notdef = true;
    const std::set<std::pair<float, float>> glyphs = glyphIndexQuads(notdef);
    EXPECT_FALSE(notdef) << "a missing glyph was drawn";
    EXPECT_GE(drawn.size(), 10u) << "the letters, marks and dots";
    for (const auto& quad : drawn) EXPECT_TRUE(glyphs.contains(quad)) << "a quad not of the glyph-index font";
    EXPECT_EQ(window.paragraphsShaped(), 1u);
}

TEST_F(TypesetWindowTest, ANewSizeColourOrPositionShapesNothingAgain) {
    EXPECT_FALSE(quads(IM_COL32_WHITE).empty());
    g_subtitleSettings.fontScale = 1.5f;
    g_subtitleSettings.textColor = ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
    g_subtitleSettings.position = ImVec2(400.0f, 300.0f);
    g_subtitleSettings.outlineSize = 2.0f;
    EXPECT_FALSE(quads(IM_COL32(255, 0, 0, 255)).empty()) << "drawn in the new colour";
    EXPECT_FALSE(quads(IM_COL32(0, 0, 0, 255)).empty()) << "with an outline";
    EXPECT_EQ(window.paragraphsShaped(), 1u);
}

}  // namespace
