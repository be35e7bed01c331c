// The subtitle window and the settings window, drawn in a real Dear ImGui
// context with a headless renderer side and checked through Dear ImGui's state.
#include "overlay/overlay_ui.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/ini_config.h"
#include "headless_imgui.h"

namespace {

// The game's window for render(), and the keyboard the overlay reads.
const HWND kGameWindow = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0x1234));
// Key state per virtual-key code, in GetAsyncKeyState's layout: bit 0x8000 means held now, bit 1
// means pressed since the last read. Tests set it through tapKey and holdKey, and SetUp clears it.
std::array<SHORT, 256> fakeKeys{};
HWND fakeFront = nullptr;

// Stands in for GetAsyncKeyState. Codes outside 0..255 read as 0, and each read clears bit 1. So a
// tapped key reads 1 once and 0 after, while a held key reads 0x8001 and then 0x8000.
SHORT WINAPI fakeAsyncKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    const SHORT state = fakeKeys[key];
    fakeKeys[key] = static_cast<SHORT>(state & ~1);  // Windows clears "pressed since" when read
    return state;
}
// Stands in for GetForegroundWindow. The key test swaps fakeFront to put another program in front
// of the game window.
HWND WINAPI fakeForegroundWindow() { return fakeFront; }
// The overlay reads the keyboard only through these two function pointers, which SetUp installs.
KeyboardSource fakeKeyboard() { return KeyboardSource{&fakeAsyncKeyState, &fakeForegroundWindow}; }

// Sets only the "pressed since" bit, so the key counts as pressed once and is up at every read
// after.
void tapKey(int key) { fakeKeys[key] = 1; }
// Down sets both bits, 0x8001. Up clears the whole state, including any press not yet read.
void holdKey(int key, bool down) { fakeKeys[key] = down ? static_cast<SHORT>(0x8001) : 0; }

// Dear ImGui's built-in font measures lines exactly as tall as its size.
constexpr float kFontSize = 30.0f;
// Enough padding to keep every box above Dear ImGui's smallest window size.
constexpr float kPaddingY = 6.0f;

// Runs one overlay inside a fresh headless Dear ImGui context for each test. Tests change the
// overlay's public fields and the global g_subtitleSettings directly, then run frames and look at
// what Dear ImGui submitted and drew.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // g_subtitleSettings is global and the overlay reads it each frame. It is reset here and
        // again in TearDown so one test's changes stay out of the next.
        g_subtitleSettings = SubtitleSettings{};
        // The imgui member is constructed before SetUp runs, so the context and its font atlas
        // already exist here.
        g_subtitleSettings.font = ImGui::GetIO().Fonts->AddFontDefault();
        g_subtitleSettings.autoPosition = false;
        // A fixed, manual position, so the layout tests can centre their expected boxes on (640,
        // 500).
        g_subtitleSettings.position = ImVec2(640.0f, 500.0f);
        // The box adds 8 px to the text's width and kPaddingY to its height; the layout test adds
        // the same amounts.
        g_subtitleSettings.padding = ImVec2(8.0f, kPaddingY);
        overlay.keyboard = fakeKeyboard();
        // Cleared with the game set in front on the next line, so no key press left from an
        // earlier test toggles the settings window.
        fakeKeys.fill(0);
        fakeFront = kGameWindow;
    }
    void TearDown() override { g_subtitleSettings = SubtitleSettings{}; }

    // Both steps are needed: no subtitle window is drawn without text or while visible is false.
    void show(const std::string& text) {
        overlay.visible = true;
        overlay.setText(text);
    }
    void frame() {
        // One whole Dear ImGui frame in which the overlay draws itself for the game window.
        imgui.frame([&] { overlay.render(kGameWindow); });
    }
    // Width of the text in the subtitle font at the given scale, as Dear ImGui measures it.
    float measuredWidth(const char* text, float scale) {
        // Measured in a frame of its own, with the subtitle font pushed at 30 px times the scale,
        // the size the overlay is expected to use.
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
        // The first frame submits the window, so GetID can hash the label inside it the same way
        // the button was hashed. The activation frame then renders the overlay with that ID
        // active, and the last frame draws the window as it stands after the press.
        frame();
        ImGuiWindow* window = HeadlessImGui::submitted("Orvanta by Kestrin");
        // A failed ASSERT leaves only press; the calling test carries on with its later checks.
        ASSERT_NE(window, nullptr);
        const ImGuiID id = window->GetID(label);
        imgui.frame([&] {
            ImGui::ActivateItemByID(id);
            overlay.render(kGameWindow);
        });
        frame();
    }

    // Declared before overlay, so the context is created before the overlay and destroyed after
    // it.
    HeadlessImGui imgui;
    SubtitleOverlay overlay;
};

// One layout case: the text drawn, the line expected to set the width, the number of lines and the
// font scale.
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
    // Each line of the text must be drawn as its own string. A line with no newline after it is
    // the last, and stepping by its size lands on the terminating zero.
    for (const char* line = c.text; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        const std::string text = end ? std::string(line, end) : std::string(line);
        EXPECT_TRUE(imgui.drew(text)) << text;
        line = end ? end + 1 : line + text.size();
    }
    // Window sizes come out in whole pixels: the widest line's width plus the 8 px horizontal
    // padding, truncated.
    const float width = std::trunc(measuredWidth(c.widestLine, c.fontScale) + 8.0f);
    // Lines times 30 px times the scale, plus 6 px of padding. Two lines at scale 2 give 2 * 30 *
    // 2 + 6 = 126.
    const float height = static_cast<float>(c.lines) * kFontSize * c.fontScale + kPaddingY;
    EXPECT_EQ(window->Size.x, width);
    EXPECT_EQ(window->Size.y, height);
    // Centred on (640, 500) and truncated: a box 126 px tall starts at y = trunc(500 - 63) = 437.
    EXPECT_EQ(window->Pos.x, std::trunc(640.0f - width * 0.5f));
    EXPECT_EQ(window->Pos.y, std::trunc(500.0f - height * 0.5f));
}

// Each text runs at scale 1 and at scale 2. The two-line cases have the widest line first, so the
// width must follow the widest line and not the last one.
INSTANTIATE_TEST_SUITE_P(
    Texts, SubtitleLayoutTest,
    ::testing::Values(LayoutCase{"Where is everyone?", "Where is everyone?", 1, 1.0f},
                      LayoutCase{"Where is everyone?", "Where is everyone?", 1, 2.0f},
                      LayoutCase{"The longer first line\nshort", "The longer first line", 2, 1.0f},
                      LayoutCase{"The longer first line\nshort", "The longer first line", 2, 2.0f}));

// With the default padding the box asks for less than Dear ImGui's smallest
// window (scale 1: 5 px), or for no height at all (scale 0.8: -1 px, which
// Dear ImGui would take as "fit the content"); either way it gets the smallest
// window, centred on the position, frame after frame.
TEST_F(OverlayTest, SmallBoxesGetTheSmallestWindowCentred) {
    // The default padding is (8, -25), as the reset test expects. That gives 30 - 25 = 5 px of
    // height at scale 1, and 24 - 25 = -1 px at 0.8.
    g_subtitleSettings.padding = SubtitleSettings{}.padding;
    for (const float scale : {1.0f, 0.8f}) {
        g_subtitleSettings.fontScale = scale;
        show("Where is everyone?");
        // Several frames are run because Dear ImGui keeps a window's size and position from one
        // frame to the next. Each frame must still show the smallest height and the same centre.
        for (int i = 0; i < 4; ++i) {
            frame();
            const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->Size.y, ImGui::GetStyle().WindowMinSize.y) << scale;
            // Half a pixel of tolerance, since the window's position is truncated to a whole
            // pixel.
            EXPECT_NEAR(window->Pos.y + window->Size.y * 0.5f, 500.0f, 0.5f) << scale;
            EXPECT_NEAR(window->Pos.x + window->Size.x * 0.5f, 640.0f, 0.5f) << scale;
        }
    }
}

TEST_F(OverlayTest, ScaleTwoDrawsTwiceAsWide) {
    show("Where is everyone?");
    frame();
    // Subtracting the 8 px horizontal padding leaves the text's width. The 2 px tolerance covers
    // truncation of both sizes.
    const float narrow = HeadlessImGui::submitted("SubtitleOverlay")->Size.x - 8.0f;
    g_subtitleSettings.fontScale = 2.0f;
    frame();
    const float wide = HeadlessImGui::submitted("SubtitleOverlay")->Size.x - 8.0f;
    EXPECT_NEAR(wide, 2.0f * narrow, 2.0f);
}

TEST_F(OverlayTest, NoSubtitleWindowWithoutTextOrWhenHidden) {
    // An empty text gives no subtitle window even while visible is true.
    show("");
    frame();
    EXPECT_EQ(HeadlessImGui::submitted("SubtitleOverlay"), nullptr);

    show("Hidden line");
    overlay.visible = false;
    // The settings window is opened so the test can tell that hiding the subtitle leaves it drawn.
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

    // What is drawn is the shaped text, not the bytes passed to setText; the Latin part is
    // unchanged.
    EXPECT_TRUE(imgui.drew("\xEF\xBB\xBB ok"));
    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    bool background = false, text = false;
    // Colours are compared as packed 32-bit values. One vertex in the background colour proves the
    // box was drawn with it, and one in the text colour proves the text was.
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
    // With no subtitle font, the window is one line of the first font at its own size plus the 30
    // px vertical padding. The scale of 2 is not applied.
    EXPECT_EQ(window->Size.y, ImGui::GetIO().Fonts->Fonts[0]->LegacySize + 30.0f) << "not scaled";
}

// --- Settings window -----------------------------------------------------------

TEST_F(OverlayTest, SettingsWindowSitsTopLeftWithItsControls) {
    overlay.debugWindowOpen = true;
    frame();
    const ImGuiWindow* window = HeadlessImGui::submitted("Orvanta by Kestrin");
    ASSERT_NE(window, nullptr);
    // The window sits at the top-left corner, 300 by 600 px, and Dear ImGui draws the mouse cursor
    // while it is open.
    EXPECT_EQ(xy(window->Pos), xy(ImVec2(0.0f, 0.0f)));
    EXPECT_EQ(window->Size.x, 300.0f);
    EXPECT_EQ(window->Size.y, 600.0f);
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor);
    // Each entry is a label or the start of a status line. Lines whose ends vary, such as the
    // mouse coordinates and the version, are matched by their opening words.
    for (const char* text : {"Show subtitle",
                             "Auto position",
                             "Text Color",
                             "Background Color",
                             "Loaded font: no",
                             "Mouse: ",
                             "Padding",
                             "Font Scale",
                             "Outline",
                             "Shadow",
                             "Align",
                             "Reset to defaults",
                             "Save to .ini",
                             "Log voice lines",
                             "Last voice line: none yet",
                             "Reload subtitles",
                             "Text mode: basic",
                             "Version: ",
                             "Settings key: F1",
                             "Change key",
                             "F1 toggles this debug window.",
                             "This mod was developed and created by Kestrin"})
        EXPECT_TRUE(imgui.drew(text)) << text;
    EXPECT_FALSE(imgui.drew("Saved")) << "no save attempted yet";
}

TEST_F(OverlayTest, AutoPositionPlacesTheSubtitleAboveTheBottomCentre) {
    g_subtitleSettings.autoPosition = true;
    g_subtitleSettings.position = ImVec2(10.0f, 10.0f);
    overlay.debugWindowOpen = true;
    show("Placed");
    frame();
    // Auto position overrides the stored (10, 10) with the display's horizontal centre, 100 px
    // above its bottom edge. A 1280 x 720 display gives (640, 620).
    EXPECT_EQ(xy(g_subtitleSettings.position), xy(ImVec2(640.0f, 620.0f)));
    // The manual position control is hidden while auto position is on.
    EXPECT_FALSE(imgui.drew("Subtitle position"));
    const ImGuiWindow* subtitle = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_NEAR(subtitle->Pos.x + subtitle->Size.x * 0.5f, 640.0f, 1.0f);
    EXPECT_NEAR(subtitle->Pos.y + subtitle->Size.y * 0.5f, 620.0f, 1.0f);

    // Turning the checkbox off shows the control. From then on the stored position is left as the
    // test sets it.
    press("Auto position");
    EXPECT_FALSE(g_subtitleSettings.autoPosition);
    EXPECT_TRUE(imgui.drew("Subtitle position"));
    g_subtitleSettings.position = ImVec2(100.0f, 200.0f);
    frame();
    EXPECT_EQ(xy(g_subtitleSettings.position), xy(ImVec2(100.0f, 200.0f))) << "manual placement stays";
}

TEST_F(OverlayTest, ResetToDefaultsRestoresTheLookButNotThePreview) {
    SubtitleSettings& s = g_subtitleSettings;
    s.autoPosition = false;
    s.position = ImVec2(1.0f, 2.0f);
    s.padding = ImVec2(3.0f, 4.0f);
    s.textColor = ImVec4(0.1f, 0.2f, 0.3f, 0.4f);
    s.backgroundColor = ImVec4(0.5f, 0.6f, 0.7f, 0.8f);
    s.fontScale = 2.5f;
    s.outlineSize = 3.0f;
    s.outlineColor = ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
    s.shadowEnabled = true;
    s.shadowColor = ImVec4(0.0f, 1.0f, 0.0f, 1.0f);
    s.toggleKey = VK_F9;
    s.logVoiceLines = true;
    s.textAlign = TextAlign::Right;
    // The loaded font pointer is kept to check that reset leaves it unchanged.
    ImFont* font = s.font;
    // This is the overlay's preview state, not settings; reset must leave these three fields
    // alone.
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
    EXPECT_EQ(s.outlineSize, 0.0f);
    EXPECT_EQ(xyzw(s.outlineColor), xyzw(ImVec4(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_FALSE(s.shadowEnabled);
    EXPECT_EQ(xyzw(s.shadowColor), xyzw(ImVec4(0.0f, 0.0f, 0.0f, 0.6f)));
    EXPECT_EQ(s.toggleKey, VK_F1);
    EXPECT_EQ(s.textAlign, TextAlign::Left);
    // Logging is not part of the look, so it stays as set before the reset.
    EXPECT_TRUE(s.logVoiceLines) << "not a look setting";
    EXPECT_EQ(s.fontSize, 30.0f);
    EXPECT_EQ(s.font, font);
    EXPECT_TRUE(overlay.showSubtitle);
    EXPECT_EQ(overlay.debugOutput, "kept");
}

TEST_F(OverlayTest, SaveWritesTheSettingsFile) {
    const std::string iniUtf8 = getIniPath();
    // getIniPath gives UTF-8. Building the path from a u8string keeps non-ASCII folder names
    // intact.
    const std::filesystem::path ini(std::u8string(iniUtf8.begin(), iniUtf8.end()));
    // Removed first, so the file existing afterwards proves this save wrote it.
    std::filesystem::remove(ini);
    g_subtitleSettings.fontScale = 1.5f;
    overlay.debugWindowOpen = true;

    press("Save to .ini");
    // One more frame draws the status line that the save set.
    frame();

    ASSERT_TRUE(std::filesystem::exists(ini));
    std::string saved;
    {
        // Read in its own scope so the stream is closed before the file is removed.
        std::ifstream in(ini, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Removed before the checks, so a failing expectation does not leave the file behind for later
    // tests.
    std::filesystem::remove(ini);
    EXPECT_NE(saved.find("SubtitleFontScale=1.5"), std::string::npos) << saved;
    EXPECT_TRUE(imgui.drew("Saved to Orvanta.ini."));
}

// A folder where the file should be makes the save fail; the window says so
// until the next attempt, which succeeds.
TEST_F(OverlayTest, FailedSaveIsShownUnderTheButtonUntilTheNextAttempt) {
    const std::string iniUtf8 = getIniPath();
    const std::filesystem::path ini(std::u8string(iniUtf8.begin(), iniUtf8.end()));
    // remove_all clears either a file or a directory left by an earlier run, before a directory
    // takes the settings file's name.
    std::filesystem::remove_all(ini);
    std::filesystem::create_directory(ini);
    overlay.debugWindowOpen = true;

    press("Save to .ini");
    frame();
    EXPECT_TRUE(imgui.drew("Saving failed: "));
    EXPECT_FALSE(imgui.drew("Saved to Orvanta.ini."));
    // The failure stays on screen over further frames, not just the one after the press.
    frame();
    EXPECT_TRUE(imgui.drew("Saving failed: ")) << "still shown";

    // With the directory gone, the next save can create the file, and its success replaces the
    // failure message.
    std::filesystem::remove_all(ini);
    press("Save to .ini");
    frame();
    EXPECT_TRUE(imgui.drew("Saved to Orvanta.ini."));
    EXPECT_FALSE(imgui.drew("Saving failed"));
    std::filesystem::remove(ini);
}

TEST_F(OverlayTest, CloseButtonClosesTheWindowAndHidesTheCursorNextFrame) {
    overlay.debugWindowOpen = true;
    frame();
    // Dear ImGui hashes the title bar's close button in the window under "#CLOSE".
    const ImGuiID close = HeadlessImGui::submitted("Orvanta by Kestrin")->GetID("#CLOSE");
    imgui.frame([&] {
        ImGui::ActivateItemByID(close);
        overlay.render(kGameWindow);
    });
    // debugWindowOpen reads false from the frame after the activation.
    frame();
    EXPECT_FALSE(overlay.debugWindowOpen);
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor) << "still set from before the close";
    // The cursor flag follows the window one frame later, and the closed window is no longer
    // submitted.
    frame();
    EXPECT_FALSE(ImGui::GetIO().MouseDrawCursor);
    EXPECT_EQ(HeadlessImGui::submitted("Orvanta by Kestrin"), nullptr);
}

// --- Placement on the display --------------------------------------------------

TEST_F(OverlayTest, AutoPositionFollowsTheDisplayWithTheWindowClosed) {
    g_subtitleSettings.autoPosition = true;
    // The default position is stored for a larger display; auto position replaces it using the
    // current display size.
    g_subtitleSettings.position = SubtitleSettings{}.position;  // made for 1920 x 1080
    show("Hello there.");
    frame();
    EXPECT_EQ(xy(g_subtitleSettings.position), xy(ImVec2(640.0f, 620.0f)));
    // Changing the display size alone moves the subtitle: 1600 x 900 gives (800, 900 - 100) =
    // (800, 800).
    ImGui::GetIO().DisplaySize = ImVec2(1600.0f, 900.0f);
    frame();
    EXPECT_EQ(xy(g_subtitleSettings.position), xy(ImVec2(800.0f, 800.0f)));
    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->Pos.y + window->Size.y * 0.5f, 800.0f, 0.5f);
}

// A position off the display (saved on a larger one), or a line wider than the
// display at the largest font scale, which is broken to fit: the box is fully
// on screen.
TEST_F(OverlayTest, BoxStaysOnTheDisplay) {
    // This position is far beyond the 1280 x 720 display. The box is clamped so its right and
    // bottom edges lie exactly on the display's edges.
    g_subtitleSettings.position = ImVec2(1900.0f, 1000.0f);
    show("Where is everyone?");
    frame();
    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x + window->Size.x, 1280.0f);
    EXPECT_EQ(window->Pos.y + window->Size.y, 720.0f);

    g_subtitleSettings.position = ImVec2(640.0f, 620.0f);
    // At scale 4 a line is 120 px tall, so a box more than twice that height proves the text was
    // broken into at least three lines.
    g_subtitleSettings.fontScale = 4.0f;
    show("A line far too long to fit on this display at the largest scale");
    frame();
    window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    // The broken lines keep the box within 90 percent of the display width, 1152 px, and still
    // centred on x = 640.
    EXPECT_LE(window->Size.x, 1280.0f * 0.9f);
    EXPECT_GT(window->Size.y, 2.0f * kFontSize * 4.0f) << "several lines";
    EXPECT_NEAR(window->Pos.x + window->Size.x * 0.5f, 640.0f, 0.5f);
    EXPECT_LE(window->Pos.y + window->Size.y, 720.0f);
}

// --- Outline and shadow ------------------------------------------------------------

struct DrawnColours {
    int text = 0, outline = 0, shadow = 0;
    ImVec2 firstText, firstShadow;
};

// Vertices are counted by packed colour, so the counts only mean something if the three colours
// differ. A vertex that matches two colours counts for both.
DrawnColours drawnColours(const ImGuiWindow& window) {
    const SubtitleSettings& s = g_subtitleSettings;
    const ImU32 text = ImGui::ColorConvertFloat4ToU32(s.textColor);
    const ImU32 outline = ImGui::ColorConvertFloat4ToU32(s.outlineColor);
    const ImU32 shadow = ImGui::ColorConvertFloat4ToU32(s.shadowColor);
    DrawnColours found;
    for (const ImDrawVert& v : window.DrawList->VtxBuffer) {
        // The post-increment reads zero only for the first match, so only that vertex's position
        // is kept.
        if (v.col == text && found.text++ == 0) found.firstText = v.pos;
        if (v.col == shadow && found.shadow++ == 0) found.firstShadow = v.pos;
        if (v.col == outline) ++found.outline;
    }
    return found;
}

TEST_F(OverlayTest, OutlineAndShadowAreTheTextDrawnAgainBeneathIt) {
    SubtitleSettings& s = g_subtitleSettings;
    s.textColor = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    s.outlineColor = ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
    s.shadowColor = ImVec4(0.0f, 1.0f, 0.0f, 0.6f);
    // A fully transparent box, so the outline and shadow must show as copies of the text even
    // without a visible background.
    s.backgroundColor = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);  // no box: they still show
    show("Outlined");
    frame();
    const ImGuiWindow* window = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(window, nullptr);
    const DrawnColours plain = drawnColours(*window);
    // Kept to check below that the outline and shadow add at most one draw command.
    const int plainCommands = window->DrawList->CmdBuffer.Size;
    EXPECT_EQ(plainCommands, 1) << "the box and its text in one draw call";
    ASSERT_GT(plain.text, 0);
    EXPECT_EQ(plain.outline + plain.shadow, 0) << "both off by default";

    for (const float scale : {1.0f, 2.0f}) {
        s.fontScale = scale;
        s.outlineSize = 2.0f;
        s.shadowEnabled = true;
        frame();
        window = HeadlessImGui::submitted("SubtitleOverlay");
        const DrawnColours both = drawnColours(*window);
        // Each outline copy repeats the text's vertices, so the outline count is a whole multiple
        // of the text count. A 2 px outline gives at least 8 copies.
        EXPECT_EQ(both.outline % both.text, 0) << "whole copies of the text";
        EXPECT_GE(both.outline, 8 * both.text) << "all around the text";
        EXPECT_EQ(both.shadow, both.text);
        // The shadow is one copy shifted by 2 px times the scale on both axes: (2, 2) at scale 1,
        // (4, 4) at scale 2.
        EXPECT_EQ(xy(both.firstShadow),
                  xy(ImVec2(both.firstText.x + 2.0f * scale, both.firstText.y + 2.0f * scale)))
            << "offset (2, 2) at scale " << scale;
        EXPECT_LE(window->DrawList->CmdBuffer.Size, plainCommands + 1) << "the box, then all the text";
        const ImVec4 clip = window->DrawList->CmdBuffer.back().ClipRect;
        // The text commands clip to the whole 1280 x 720 display rather than to the window.
        EXPECT_EQ(xyzw(clip), xyzw(ImVec4(0.0f, 0.0f, 1280.0f, 720.0f))) << "not cut at the box's edges";
        // Beneath: every shadow and outline vertex comes before the first text vertex.
        const ImDrawVert* vertices = window->DrawList->VtxBuffer.Data;
        // lastUnder is the index of the last outline or shadow vertex, and firstText the index of
        // the first text vertex; -1 means none was found.
        int lastUnder = -1, firstText = -1;
        for (int i = 0; i < window->DrawList->VtxBuffer.Size; ++i) {
            const ImU32 c = vertices[i].col;
            if (c == ImGui::ColorConvertFloat4ToU32(s.textColor) && firstText < 0) firstText = i;
            if (c == ImGui::ColorConvertFloat4ToU32(s.outlineColor) ||
                c == ImGui::ColorConvertFloat4ToU32(s.shadowColor))
                lastUnder = i;
        }
        EXPECT_LT(lastUnder, firstText);
    }

    s.shadowEnabled = false;
    s.outlineSize = 1000.0f;  // edited into Orvanta.ini by hand: drawn as the widest outline, 4 px
    frame();
    const DrawnColours widest = drawnColours(*HeadlessImGui::submitted("SubtitleOverlay"));
    // Clamped to 4 px, the outline is drawn as 16 copies of the text, against at least 8 at 2 px.
    EXPECT_EQ(widest.outline, 16 * widest.text);
}

// The shaped text and its size are kept between frames; each thing they depend
// on must still change what is drawn.
TEST_F(OverlayTest, TextChangesShowAtOnce) {
    show("One");
    frame();
    // The width at scale 1, taken before the text grows.
    const float one = HeadlessImGui::submitted("SubtitleOverlay")->Size.x;
    show("One two");
    frame();
    EXPECT_TRUE(imgui.drew("One two"));
    const float two = HeadlessImGui::submitted("SubtitleOverlay")->Size.x;
    EXPECT_GT(two, one);
    g_subtitleSettings.fontScale = 2.0f;
    frame();
    // A new font scale with the same text must also resize the box.
    EXPECT_GT(HeadlessImGui::submitted("SubtitleOverlay")->Size.x, two);

    // Digits in Arabic text, which the two text modes order differently.
    const std::string arabic = "\xD8\xB9\xD9\x85\xD8\xB1 25";
    show(arabic);
    frame();
    // displayText gives the expected drawing for each text order. Switching textOrder without a
    // new text must still redraw the line in the new order.
    EXPECT_TRUE(imgui.drew(displayText(arabic, TextOrder::Basic)));
    overlay.textOrder = TextOrder::Unicode;
    frame();
    EXPECT_TRUE(imgui.drew(displayText(arabic, TextOrder::Unicode)));
}

// --- Settings window: status lines ------------------------------------------------

TEST_F(OverlayTest, SettingsWindowShowsFontAndTranslatorStatus) {
    overlay.debugWindowOpen = true;
    overlay.fontStatus.loaded = false;
    overlay.fontStatus.problem = "subtitles.ttf is cut short";
    overlay.fontStatus.inUse = "built-in";
    overlay.status.heardAny = true;
    // The voice line's ID is shown in hex, followed by whether it had a subtitle.
    overlay.status.lastHeardId = 0x1a000123;
    overlay.status.lastHeardHadSubtitle = false;
    overlay.status.entryCount = 42;
    overlay.status.lastLoadTime = "12:34:56";
    overlay.textOrder = TextOrder::Unicode;
    frame();
    for (const char* text :
         {"Loaded font: no", "Font problem: subtitles.ttf is cut short", "Subtitle font: built-in",
          "Last voice line: 0x1a000123 (missing)", "Entries: 42, loaded at 12:34:56", "Text mode: unicode"})
        EXPECT_TRUE(imgui.drew(text)) << text;

    // A loaded font with no problem text, so the window must drop the problem line.
    overlay.fontStatus = FontStatus{"", true, "", "subtitles.ttf"};
    overlay.status.lastHeardHadSubtitle = true;
    // The button only raises reloadRequested, and the test reads the flag straight after.
    press("Reload subtitles");
    EXPECT_TRUE(overlay.status.reloadRequested);
    EXPECT_TRUE(imgui.drew("Loaded font: yes"));
    EXPECT_FALSE(imgui.drew("Font problem"));
    EXPECT_TRUE(imgui.drew("Last voice line: 0x1a000123 (subtitle)"));

    // Logging starts off after SetUp's reset; this press turns it on.
    press("Log voice lines");
    EXPECT_TRUE(g_subtitleSettings.logVoiceLines);

    // Failures the translator would not see otherwise.
    overlay.status.voiceLogProblem = "Is a directory";
    overlay.status.reloadProblem = "the file is incomplete (it ends inside a string)";
    frame();
    EXPECT_TRUE(imgui.drew("Orvanta-voicelines.log cannot be written: Is a directory"));
    EXPECT_TRUE(imgui.drew(
        "Not reloaded: the file is incomplete (it ends inside a string); the entries in use are kept"));
    // The second press turns logging off, which hides the log file message but not the reload
    // problem.
    press("Log voice lines");
    EXPECT_FALSE(imgui.drew("cannot be written")) << "said only while voice lines are logged";
}

// --- The settings key --------------------------------------------------------------

TEST_F(OverlayTest, SettingsKeyTogglesOnlyWhileTheGameIsInFront) {
    // One tap opens the window and turns on Dear ImGui's cursor; the next tap closes it.
    tapKey(VK_F1);
    frame();
    EXPECT_TRUE(overlay.debugWindowOpen);
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor);
    tapKey(VK_F1);
    frame();
    EXPECT_FALSE(overlay.debugWindowOpen);

    // With another program in front, the tap must not toggle the window.
    fakeFront = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0x5678));  // another program
    tapKey(VK_F1);
    frame();
    EXPECT_FALSE(overlay.debugWindowOpen);
    fakeFront = kGameWindow;
    // The tap's bit stays set until something reads it. This frame checks that a press made while
    // another program was in front is not acted on once the game is back.
    frame();
    EXPECT_FALSE(overlay.debugWindowOpen) << "a press elsewhere does not act later";

    // Only the configured key toggles, and the on-screen hints must name it.
    g_subtitleSettings.toggleKey = VK_F9;
    tapKey(VK_F1);
    frame();
    EXPECT_FALSE(overlay.debugWindowOpen) << "F1 is no longer the key";
    tapKey(VK_F9);
    frame();
    EXPECT_TRUE(overlay.debugWindowOpen);
    EXPECT_TRUE(imgui.drew("Settings key: F9"));
    EXPECT_TRUE(imgui.drew("F9 toggles this debug window."));
    EXPECT_FALSE(imgui.drew("F1 toggles"));

    // With 0 as the key, F1 acts, closing the window that F9 opened.
    g_subtitleSettings.toggleKey = 0;  // no key: F1 all the same
    tapKey(VK_F1);
    frame();
    EXPECT_FALSE(overlay.debugWindowOpen);
}

// --- Typing into the settings window -------------------------------------------------

class TypingTest : public OverlayTest {
protected:
    // Opens the settings window with its text box active, as a click into it would.
    void activateTextBox() {
        overlay.debugWindowOpen = true;
        frame();
        ImGuiWindow* window = HeadlessImGui::submitted("Orvanta by Kestrin");
        ASSERT_NE(window, nullptr);
        const ImGuiID box = window->GetID("##debug_output");
        imgui.frame([&] {
            ImGui::ActivateItemByID(box);
            overlay.render(kGameWindow);
        });
        frame();  // the text box takes the activation
        ASSERT_EQ(ImGui::GetActiveID(), box);
        frame();  // ... and Dear ImGui says it wants text from this frame on
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    }
    // One frame as the runtime makes it while the window is open: the preview shows what was typed.
    void previewFrame() {
        // As the runtime does, the preview puts the typed text into the subtitle each frame. The
        // subtitle window therefore appears once the text box holds a character.
        overlay.visible = true;
        overlay.setText(overlay.debugOutput);
        frame();
    }
};

// The preview's subtitle appears after the first character; a voice line's
// subtitle may appear at any time. Neither takes the keyboard.
TEST_F(TypingTest, AppearingSubtitleLeavesTheKeyboardInTheTextBox) {
    activateTextBox();
    // Each character is queued for Dear ImGui, then a frame lets the text box take it.
    for (const char c : std::string("word")) {
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned int>(c));
        previewFrame();
    }
    EXPECT_EQ(overlay.debugOutput, "word");
    EXPECT_NE(HeadlessImGui::submitted("SubtitleOverlay"), nullptr);
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);

    // A voice line replaces the text between keystrokes, and the keyboard must stay with the text
    // box.
    overlay.setText("A voice line arrives");
    frame();
    ImGui::GetIO().AddInputCharacter('s');
    previewFrame();
    EXPECT_EQ(overlay.debugOutput, "words");
}

// A letter chosen as the settings key can be typed into the text box; a key
// that types nothing (F1) closes the window as ever.
TEST_F(TypingTest, SettingsKeyThatTypesGoesToTheTextBox) {
    // A letter key pressed while the text box is active goes into the box rather than toggling the
    // window.
    g_subtitleSettings.toggleKey = 'Q';
    activateTextBox();
    tapKey('Q');
    frame();
    EXPECT_TRUE(overlay.debugWindowOpen) << "typed into the text box";

    // F1 types nothing, so it still closes the window while the text box is active.
    g_subtitleSettings.toggleKey = VK_F1;
    tapKey(VK_F1);
    frame();
    EXPECT_FALSE(overlay.debugWindowOpen);

    g_subtitleSettings.toggleKey = 'Q';
    // This frame lets Dear ImGui drop the closed window's active text box before the letter is
    // tapped.
    frame();  // the window is closed: nothing has the keyboard any more
    tapKey('Q');
    frame();
    EXPECT_TRUE(overlay.debugWindowOpen) << "with no text box active the letter toggles";
}

TEST_F(OverlayTest, ChangeKeyTakesTheNextKeyPressedAndEscapeKeepsTheOld) {
    overlay.debugWindowOpen = true;
    // Return is held through the press that starts the wait, so only a key that goes down
    // afterwards is taken.
    holdKey(VK_RETURN, true);  // down already when the wait begins: does not count
    press("Change key");
    EXPECT_TRUE(overlay.choosingKey);
    frame();
    // The prompt names the current key, which Escape keeps.
    EXPECT_TRUE(imgui.drew("Press the new key (Escape keeps F1)"));
    holdKey(VK_LBUTTON, true);  // a mouse click neither
    frame();
    EXPECT_TRUE(overlay.choosingKey);
    // A key that newly goes down during the wait becomes the settings key in that same frame.
    holdKey('K', true);
    frame();
    holdKey('K', false);
    EXPECT_FALSE(overlay.choosingKey);
    EXPECT_EQ(g_subtitleSettings.toggleKey, 'K');
    // The chosen key's press is used up by the choice and does not toggle the window.
    EXPECT_TRUE(overlay.debugWindowOpen) << "choosing the key does not toggle the window";
    frame();
    // Another frame with K released leaves the window open, and the hint names K.
    EXPECT_TRUE(overlay.debugWindowOpen);
    EXPECT_TRUE(imgui.drew("K toggles this debug window."));

    holdKey(VK_RETURN, false);
    press("Change key");
    // Escape ends the wait and keeps K.
    holdKey(VK_ESCAPE, true);
    frame();
    EXPECT_FALSE(overlay.choosingKey);
    EXPECT_EQ(g_subtitleSettings.toggleKey, 'K');
}

}  // namespace
