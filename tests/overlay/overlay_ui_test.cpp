// The subtitle window and the settings window, drawn in a real Dear ImGui
// context with a headless renderer side and checked through Dear ImGui's state.
#include "overlay/overlay_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/ini_config.h"
#include "headless_imgui.h"

namespace {

// Dear ImGui's built-in font measures lines exactly as tall as its size.
constexpr float kFontSize = 30.0f;
// Enough padding to keep every box above Dear ImGui's smallest window size.
constexpr float kPaddingY = 6.0f;

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_subtitleSettings = SubtitleSettings{};
        g_subtitleSettings.font = ImGui::GetIO().Fonts->AddFontDefault();
        g_subtitleSettings.position = ImVec2(640.0f, 500.0f);
        g_subtitleSettings.padding = ImVec2(8.0f, kPaddingY);
    }
    void TearDown() override { g_subtitleSettings = SubtitleSettings{}; }

    void show(const std::string& text) {
        overlay.visible = true;
        overlay.setText(text);
    }
    void frame() {
        imgui.frame([&] { overlay.render(nullptr); });
    }
    // Width of the text in the subtitle font at the given scale, as Dear ImGui measures it.
    float measuredWidth(const char* text, float scale) {
        float width = 0.0f;
        imgui.frame([&] {
            ImGui::PushFont(g_subtitleSettings.font, kFontSize * scale);
            width = ImGui::CalcTextSize(text).x;
            ImGui::PopFont();
        });
        return width;
    }
    // Presses a button of the settings window, as keyboard navigation would.
    void press(const char* label) {
        frame();
        ImGuiWindow* window = HeadlessImGui::submitted("Orvanta by Kestrin");
        ASSERT_NE(window, nullptr);
        const ImGuiID id = window->GetID(label);
        imgui.frame([&] {
            ImGui::ActivateItemByID(id);
            overlay.render(nullptr);
        });
        frame();
    }

    HeadlessImGui imgui;
    SubtitleOverlay overlay;
};

struct LayoutCase {
    const char* text;
    const char* widestLine;
    int lines;
    float fontScale;
};

class SubtitleLayoutTest : public OverlayTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SubtitleLayoutTest, WindowFitsTheTextAndIsCentredOnThePosition) {
    const LayoutCase& c = GetParam();
    g_subtitleSettings.fontScale = c.fontScale;
    show(c.text);
    frame();

    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    for (const char* line = c.text; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        const std::string text = end ? std::string(line, end) : std::string(line);
        EXPECT_TRUE(imgui.drew(text)) << text;
        line = end ? end + 1 : line + text.size();
    }
    const float width = measuredWidth(c.widestLine, c.fontScale) + 8.0f;
    const float height = static_cast<float>(c.lines) * kFontSize * c.fontScale + kPaddingY;
    EXPECT_EQ(window->Size.x, std::trunc(width));
    EXPECT_EQ(window->Size.y, height);
    EXPECT_EQ(window->Pos.x, std::trunc(640.0f - width * 0.5f));
    EXPECT_EQ(window->Pos.y, std::trunc(500.0f - height * 0.5f));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SubtitleLayoutTest,
    ::testing::Values(LayoutCase{"Where is everyone?", "Where is everyone?", 1, 1.0f},
                      LayoutCase{"Where is everyone?", "Where is everyone?", 1, 2.0f},
                      LayoutCase{"The longer first line\nshort", "The longer first line", 2, 1.0f},
                      LayoutCase{"The longer first line\nshort", "The longer first line", 2, 2.0f}));

TEST_F(OverlayTest, BoxBelowTheMinimumWindowSizeStaysCentred) {
    g_subtitleSettings.padding = ImVec2(8.0f, -25.0f);  // the default: 5 px for one line
    show("Where is everyone?");
    frame();
    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.y, ImGui::GetStyle().WindowMinSize.y);
    EXPECT_NEAR(window->Pos.y + window->Size.y * 0.5f, 500.0f, 1.0f);
    EXPECT_NEAR(window->Pos.x + window->Size.x * 0.5f, 640.0f, 1.0f);
}

TEST_F(OverlayTest, ScaleTwoDrawsTwiceAsWide) {
    show("Where is everyone?");
    frame();
    const float narrow = HeadlessImGui::submitted("SubtitleOverlay")->Size.x - 8.0f;
    g_subtitleSettings.fontScale = 2.0f;
    frame();
    const float wide = HeadlessImGui::submitted("SubtitleOverlay")->Size.x - 8.0f;
    EXPECT_NEAR(wide, 2.0f * narrow, 2.0f);
}

TEST_F(OverlayTest, NoSubtitleWindowWithoutTextOrWhenHidden) {
    show("");
    frame();
    EXPECT_EQ(HeadlessImGui::submitted("SubtitleOverlay"), nullptr);

    show("Hidden line");
    overlay.visible = false;
    overlay.debugWindowOpen = true;
    frame();
    EXPECT_EQ(HeadlessImGui::submitted("SubtitleOverlay"), nullptr);
    EXPECT_FALSE(imgui.drew("Hidden line"));
    EXPECT_NE(HeadlessImGui::submitted("Orvanta by Kestrin"), nullptr)
        << "the settings window is drawn all the same";
}

TEST_F(OverlayTest, DrawsTheShapedTextInTheConfiguredColours) {
    g_subtitleSettings.textColor = ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
    g_subtitleSettings.backgroundColor = ImVec4(0.0f, 0.0f, 1.0f, 0.5f);
    show("\xD9\x84\xD8\xA7 ok");  // lam, alef: one ligature when shaped
    frame();

    EXPECT_TRUE(imgui.drew("\xEF\xBB\xBB ok"));
    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    bool background = false, text = false;
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
        background |= vertex.col == ImGui::ColorConvertFloat4ToU32(g_subtitleSettings.backgroundColor);
        text |= vertex.col == ImGui::ColorConvertFloat4ToU32(g_subtitleSettings.textColor);
    }
    EXPECT_TRUE(background);
    EXPECT_TRUE(text);
}

TEST_F(OverlayTest, WithoutAFontTheCurrentFontIsUsed) {
    g_subtitleSettings.font = nullptr;
    g_subtitleSettings.fontScale = 2.0f;
    g_subtitleSettings.padding = ImVec2(0.0f, 30.0f);
    show("Plain");
    frame();
    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.y, ImGui::GetIO().Fonts->Fonts[0]->LegacySize + 30.0f) << "not scaled";
}

// --- Settings window -----------------------------------------------------------

TEST_F(OverlayTest, SettingsWindowSitsTopLeftWithItsControls) {
    overlay.debugWindowOpen = true;
    frame();
    const ImGuiWindow* window = HeadlessImGui::submitted("Orvanta by Kestrin");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(xy(window->Pos), xy(ImVec2(0.0f, 0.0f)));
    EXPECT_EQ(xy(window->Size), xy(ImVec2(300.0f, 550.0f)));
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor);
    for (const char* text :
         {"Show subtitle", "Auto position", "Text Color", "Background Color", "Loaded font: yes",
          "Mouse: ", "Padding", "Font Scale", "Reset to defaults", "Save to .ini",
          "F1 toggles this debug window.", "This mod was developed and created by Kestrin"})
        EXPECT_TRUE(imgui.drew(text)) << text;
}

TEST_F(OverlayTest, AutoPositionPlacesTheSubtitleAboveTheBottomCentre) {
    g_subtitleSettings.position = ImVec2(10.0f, 10.0f);
    overlay.debugWindowOpen = true;
    show("Placed");
    frame();
    EXPECT_EQ(xy(g_subtitleSettings.position), xy(ImVec2(640.0f, 620.0f)));
    EXPECT_FALSE(imgui.drew("Subtitle position"));
    const ImGuiWindow* subtitle = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_NEAR(subtitle->Pos.x + subtitle->Size.x * 0.5f, 640.0f, 1.0f);
    EXPECT_NEAR(subtitle->Pos.y + subtitle->Size.y * 0.5f, 620.0f, 1.0f);

    press("Auto position");
    EXPECT_FALSE(g_subtitleSettings.autoPosition);
    EXPECT_TRUE(imgui.drew("Subtitle position"));
    g_subtitleSettings.position = ImVec2(100.0f, 200.0f);
    frame();
    EXPECT_EQ(xy(g_subtitleSettings.position), xy(ImVec2(100.0f, 200.0f))) << "manual placement stays";

    // Closed, the window places nothing.
    g_subtitleSettings.autoPosition = true;
    overlay.debugWindowOpen = false;
    frame();
    EXPECT_EQ(xy(g_subtitleSettings.position), xy(ImVec2(100.0f, 200.0f)));
}

TEST_F(OverlayTest, ResetToDefaultsRestoresTheLookButNotThePreview) {
    SubtitleSettings& s = g_subtitleSettings;
    s.autoPosition = false;
    s.position = ImVec2(1.0f, 2.0f);
    s.padding = ImVec2(3.0f, 4.0f);
    s.textColor = ImVec4(0.1f, 0.2f, 0.3f, 0.4f);
    s.backgroundColor = ImVec4(0.5f, 0.6f, 0.7f, 0.8f);
    s.fontScale = 2.5f;
    ImFont* font = s.font;
    overlay.showSubtitle = true;
    overlay.debugOutput = "kept";
    overlay.debugWindowOpen = true;

    press("Reset to defaults");

    EXPECT_TRUE(s.autoPosition);
    EXPECT_EQ(xy(s.position), xy(ImVec2(640.0f, 620.0f)));
    EXPECT_EQ(xy(s.padding), xy(ImVec2(8.0f, -25.0f)));
    EXPECT_EQ(xyzw(s.textColor), xyzw(ImVec4(1.0f, 1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(xyzw(s.backgroundColor), xyzw(ImVec4(0.0f, 0.0f, 0.0f, 0.5f)));
    EXPECT_EQ(s.fontScale, 1.0f);
    EXPECT_EQ(s.fontSize, 30.0f);
    EXPECT_EQ(s.font, font);
    EXPECT_TRUE(overlay.showSubtitle);
    EXPECT_EQ(overlay.debugOutput, "kept");
}

TEST_F(OverlayTest, SaveWritesTheSettingsFile) {
    const std::string iniUtf8 = getIniPath();
    const std::filesystem::path ini(std::u8string(iniUtf8.begin(), iniUtf8.end()));
    std::filesystem::remove(ini);
    g_subtitleSettings.fontScale = 1.5f;
    overlay.debugWindowOpen = true;

    press("Save to .ini");

    ASSERT_TRUE(std::filesystem::exists(ini));
    std::string saved;
    {
        std::ifstream in(ini, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(ini);
    EXPECT_NE(saved.find("SubtitleFontScale=1.5"), std::string::npos) << saved;
}

TEST_F(OverlayTest, CloseButtonClosesTheWindowAndHidesTheCursorNextFrame) {
    overlay.debugWindowOpen = true;
    frame();
    const ImGuiID close = HeadlessImGui::submitted("Orvanta by Kestrin")->GetID("#CLOSE");
    imgui.frame([&] {
        ImGui::ActivateItemByID(close);
        overlay.render(nullptr);
    });
    imgui.frame([&] { overlay.render(nullptr); });
    EXPECT_FALSE(overlay.debugWindowOpen);
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor) << "still set from before the close";
    frame();
    EXPECT_FALSE(ImGui::GetIO().MouseDrawCursor);
    EXPECT_EQ(HeadlessImGui::submitted("Orvanta by Kestrin"), nullptr);
}

}  // namespace
