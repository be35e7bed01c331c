// Where the subtitle box goes: its size as Dear ImGui will make it, centred on
// the configured point, moved onto the display when it would stick out.
#include "overlay/subtitle_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace {

// A tuple can be compared and printed by EXPECT_EQ, so a failure shows both coordinates.
std::tuple<float, float> xy(ImVec2 v) { return {v.x, v.y}; }

// The smallest box size passed in; it is why heights such as 30 - 25 = 5 come out as 32.
const ImVec2 kMinWindow(32.0f, 32.0f);
const ImVec2 kDisplay(1280.0f, 720.0f);

// The inputs are the text size, padding, configured centre and display, followed by the expected
// top-left corner and box size.
struct BoxCase {
    const char* what;
    ImVec2 text, padding, centre, display;
    ImVec2 corner, size;
};

class SubtitleBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SubtitleBoxTest, PlacesTheBox) {
    const BoxCase& c = GetParam();
    const SubtitleBox box = layoutSubtitleBox(c.text, c.padding, c.centre, kMinWindow, c.display);
    EXPECT_EQ(xy(box.size), xy(c.size)) << c.what;
    EXPECT_EQ(xy(box.corner), xy(c.corner)) << c.what;
}

// In the first case, 200.6 + 8 = 208.6 keeps only the whole 208, 30 + 6 = 36, and 640 - 104 and
// 500 - 18 give the corner 536, 482. A box past an edge moves back: 980 - 33 = 947 with 66 below
// ends at 1013, so it becomes 720 - 66 = 654. A box wider than the display is centred on it, (1280
// - 1408) / 2 = -64, and a zero display moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubtitleBoxTest,
    ::testing::Values(
        BoxCase{"centred, size in whole pixels",
                {200.6f, 30},
                {8, 6},
                {640, 500},
                kDisplay,
                {536, 482},
                {208, 36}},
        BoxCase{"below the minimum height", {100, 30}, {8, -25}, {640, 620}, kDisplay, {586, 604}, {108, 32}},
        BoxCase{
            "no height asked (scale 0.8)", {100, 24}, {8, -25}, {640, 620}, kDisplay, {586, 604}, {108, 32}},
        BoxCase{"saved for 1920 x 1080", {300, 60}, {8, 6}, {960, 980}, kDisplay, {806, 654}, {308, 66}},
        BoxCase{"off the top left", {100, 30}, {0, 0}, {10, -50}, kDisplay, {0, 0}, {100, 32}},
        BoxCase{"wider than the display", {1400, 120}, {8, 6}, {100, 620}, kDisplay, {-64, 557}, {1408, 126}},
        BoxCase{"taller than the display", {200, 800}, {0, 0}, {640, 620}, kDisplay, {540, -40}, {200, 800}},
        BoxCase{"exactly as wide", {1280, 30}, {0, 0}, {100, 100}, kDisplay, {0, 84}, {1280, 32}},
        BoxCase{"no display yet", {100, 30}, {0, 0}, {960, 980}, {0, 0}, {910, 964}, {100, 32}},
        // The default padding makes the box lower than three lines of text:
        // the text, not only the box, is kept on the display.
        BoxCase{
            "text sticks out below", {100, 225}, {8, -25}, {640, 620}, kDisplay, {586, 507.5f}, {108, 200}},
        BoxCase{
            "text sticks out above", {100, 225}, {8, -25}, {640, 100}, kDisplay, {586, 12.5f}, {108, 200}},
        BoxCase{"text taller than the display",
                {100, 800},
                {8, -200},
                {640, 100},
                kDisplay,
                {586, 60},
                {108, 600}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Both values are 90% of the display width, less the padding only when it is positive: 1152 - 8 =
// 1144, while 1728 takes nothing off for -4. A zero width gives no limit at all.
TEST(SubtitleLineWidthLimitTest, DisplayLessMarginsAndPositivePadding) {
    EXPECT_EQ(subtitleLineWidthLimit(1280.0f, 8.0f), 1144.0f);
    EXPECT_EQ(subtitleLineWidthLimit(1920.0f, -4.0f), 1728.0f);
    EXPECT_EQ(subtitleLineWidthLimit(0.0f, 8.0f), std::numeric_limits<float>::infinity());
}

TEST(SubtitleAutoPositionTest, MiddleOfTheDisplay100PixelsAboveItsBottom) {
    EXPECT_EQ(xy(autoSubtitlePosition(ImVec2(1920, 1080))), xy(ImVec2(960, 980)));
    EXPECT_EQ(xy(autoSubtitlePosition(ImVec2(1280, 720))), xy(ImVec2(640, 620)));
}

}  // namespace
