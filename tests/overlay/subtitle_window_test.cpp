// The subtitle window with lines too wide for the display, drawn in a real
// Dear ImGui context with a headless renderer side: the lines it breaks them
// into, how "Text align" lines them up, and the display, never the box, as
// the text's clip.
#include "overlay/subtitle_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "config/subtitle_settings.h"
#include "headless_imgui.h"

namespace {

constexpr float kScale = 2.5f;
constexpr float kLineHeight = 30.0f * kScale;  // Dear ImGui's font: lines as tall as its size
const std::string kLong =
    "The guards at the northern gate are changing now, so we must move quickly and quietly.";
// "Peace be upon you" and "welcome": an Arabic line.
const std::string kArabic =
    "\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85";

class SubtitleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_subtitleSettings = SubtitleSettings{};
        g_subtitleSettings.font = ImGui::GetIO().Fonts->AddFontDefault();
        g_subtitleSettings.position = ImVec2(640.0f, 620.0f);
        g_subtitleSettings.fontScale = kScale;
    }
    void TearDown() override { g_subtitleSettings = SubtitleSettings{}; }

    const ImGuiWindow& draw(const std::string& text, TextOrder order = TextOrder::Basic) {
        imgui.frame([&] { window.draw(text, order); });
        const ImGuiWindow* drawn = HeadlessImGui::submitted("SubtitleOverlay");
        EXPECT_NE(drawn, nullptr);
        return *drawn;
    }
    static int lines(const ImGuiWindow& w) {
        return static_cast<int>(std::lround((w.Size.y - g_subtitleSettings.padding.y) / kLineHeight));
    }
    // The left edge of each drawn line's text (white glyph quads), top to bottom.
    static std::vector<float> lineLefts(const ImGuiWindow& w) {
        const float top = w.Pos.y + (w.Size.y - static_cast<float>(lines(w)) * kLineHeight) * 0.5f;
        std::vector<float> lefts(lines(w), 1e9f);
        const ImVector<ImDrawVert>& v = w.DrawList->VtxBuffer;
        for (int i = 0; i + 3 < v.Size; i += 4) {
            if (v[i].col != IM_COL32_WHITE) continue;
            const float middle = (v[i].pos.y + v[i + 2].pos.y) * 0.5f;
            const auto line = static_cast<std::size_t>(std::clamp((middle - top) / kLineHeight, 0.0f, 99.0f));
            if (line < lefts.size())
                lefts[line] = std::min(lefts[line], std::min(v[i].pos.x, v[i + 2].pos.x));
        }
        return lefts;
    }

    HeadlessImGui imgui{ImVec2(1280.0f, 720.0f)};
    SubtitleWindow window;
};

TEST_F(SubtitleWindowTest, WideLineIsBrokenToFitTheDisplayWithItsMargins) {
    int narrow = 0;
    for (const TextOrder order : {TextOrder::Basic, TextOrder::Unicode}) {
        const ImGuiWindow& w = draw(kLong, order);
        narrow = lines(w);
        EXPECT_LE(w.Size.x, 1280.0f * 0.9f) << "text at most 1144 px, plus the padding of 8";
        EXPECT_GT(w.Size.x, 1280.0f * 0.6f) << "each line filled";
        EXPECT_GE(narrow, 3);
        EXPECT_NEAR(w.Pos.x + w.Size.x * 0.5f, 640.0f, 0.5f);
        EXPECT_EQ(imgui.drawnText().rfind("The guards", 0), 0u) << imgui.drawnText();
    }
    // The kept lines are made anew for another display width.
    ImGui::GetIO().DisplaySize = ImVec2(1920.0f, 1080.0f);
    EXPECT_LT(lines(draw(kLong)), narrow);
}

// The text's clip is the display: with the default padding the box is lower
// than the text and would cut its tops and descenders.
TEST_F(SubtitleWindowTest, TextIsClippedToTheDisplayNotTheBox) {
    const ImGuiWindow& w = draw("gjpqy");
    EXPECT_EQ(w.Size.y, kLineHeight - 25.0f) << "the box keeps its size";
    const ImVec4 clip = w.DrawList->CmdBuffer.back().ClipRect;
    EXPECT_EQ(xyzw(clip), xyzw(ImVec4(0.0f, 0.0f, 1280.0f, 720.0f)));
    EXPECT_EQ(w.DrawList->CmdBuffer.Size, 1) << "the box and its text in one draw call";

    g_subtitleSettings.outlineSize = 2.0f;
    g_subtitleSettings.shadowEnabled = true;
    const ImGuiWindow& decorated = draw("gjpqy");
    EXPECT_EQ(decorated.DrawList->CmdBuffer.Size, 1) << "outline and shadow too";
}

TEST_F(SubtitleWindowTest, TextAlignLinesUpTheLines) {
    const std::string kMiddle = kLong.substr(0, 20);  // the widest line
    const std::string text = "A short line\n" + kMiddle + "\n" + kArabic;
    const std::vector<float> left = lineLefts(draw(text));
    ASSERT_EQ(left.size(), 3u);

    struct Case {
        TextAlign align;
        bool shifted[3];  // which lines move right, compared with the left-aligned look
    };
    for (const Case& c :
         {Case{TextAlign::Centre, {true, false, true}}, Case{TextAlign::Right, {true, false, true}},
          Case{TextAlign::ByDirection, {false, false, true}}}) {
        g_subtitleSettings.textAlign = c.align;
        const ImGuiWindow& w = draw(text);
        const std::vector<float> aligned = lineLefts(w);
        ASSERT_EQ(aligned.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(aligned[i] > left[i] + 1.0f, c.shifted[i])
                << static_cast<int>(c.align) << " line " << i;
    }
    // How far: to end where the widest line ends, or half that.
    float room = 0.0f;
    imgui.frame([&] {
        ImGui::PushFont(g_subtitleSettings.font, kLineHeight);
        room = ImGui::CalcTextSize(kMiddle.c_str()).x - ImGui::CalcTextSize("A short line").x;
        ImGui::PopFont();
    });
    g_subtitleSettings.textAlign = TextAlign::Right;
    EXPECT_NEAR(lineLefts(draw(text))[0] - left[0], room, 1.0f);
    g_subtitleSettings.textAlign = TextAlign::Centre;
    EXPECT_NEAR(lineLefts(draw(text))[0] - left[0], room * 0.5f, 1.0f);
}

}  // namespace
