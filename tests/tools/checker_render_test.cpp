// orvanta-check --render: the rasteriser of Dear ImGui's draw data, the
// subtitle drawn as the plug-in draws it, and the pictures and page written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/subtitle_settings.h"
#include "draw_data_raster.h"
#include "png_reader.h"
#include "subtitle_checker.h"
#include "subtitle_preview.h"

namespace {

// Pixels are RGB, three bytes each, row by row; the size_t casts keep width × height × 3 from
// overflowing int.
RgbImage filled(int width, int height, std::uint8_t grey) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, grey);
    return image;
}

// Points at the red byte of pixel (x, y); green and blue follow. Nothing checks the bounds.
const std::uint8_t* pixel(const RgbImage& image, int x, int y) {
    return &image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                          static_cast<std::size_t>(x)) *
                         3];
}

// A context with no renderer: texture requests are marked done by hand.
class ImGuiFrame {
public:
    // The .ini file is turned off so tests write none. NewFrame runs at once, so draw lists can be
    // used right after construction; render() ends the frame, so each object serves one frame.
    explicit ImGuiFrame(ImVec2 display) : context(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        ImGui::NewFrame();
    }
    // Each frame owns its own context and destroys it.
    ~ImGuiFrame() { ImGui::DestroyContext(context); }
    // The reference points into the context, so it is valid only while this object lives.
    const ImDrawData& render() {
        ImGui::Render();
        return *ImGui::GetDrawData();
    }

private:
    ImGuiContext* context;
};

// 40 × 30 grey image, red at alpha 128 over grey 100.
TEST(DrawDataRaster, TranslucentRectangleBlendsEachCoveredPixelOnce) {
    ImGuiFrame frame(ImVec2(40, 30));
    // Fractional corners: pixel centres decide, and the right and bottom edges are left out.
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(10.25f, 5.0f), ImVec2(30.5f, 20.0f),
                                                  IM_COL32(255, 0, 0, 128));
    RgbImage image = filled(40, 30, 100);
    rasterizeDrawData(frame.render(), image);

    // Worked numbers: a ≈ 0.502, so red = 255a + 100(1 − a) + 0.5 ≈ 128 + 49.8 + 0.5, truncated to
    // 178, and green = 49.8 + 0.5, truncated to 50.
    const float a = 128.0f / 255.0f;
    const auto expected = [&](float source) {
        return static_cast<int>(source * a * 255.0f + 100.0f * (1.0f - a) + 0.5f);
    };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // A pixel counts as covered when its centre is inside: x from 10 (centre 10.5 ≥ 10.25)
            // to 29 (centre 30.5 is not below 30.5), y from 5 to 19.
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 20;
            const std::uint8_t* p = pixel(image, x, y);
            // One blend on the diagonal the two triangles share, too: no seam.
            ASSERT_EQ(p[0], inside ? expected(1.0f) : 100) << x << "," << y;
            ASSERT_EQ(p[1], inside ? expected(0.0f) : 100) << x << "," << y;
        }
}

// The two trailing arguments offset the band in the display: band row 0 is display row 9.
TEST(DrawDataRaster, DrawsIntoABandOfTheDisplay) {
    ImGuiFrame frame(ImVec2(40, 30));
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 10), ImVec2(40, 12), IM_COL32(0, 255, 0, 255));
    RgbImage band = filled(40, 4, 0);  // display rows 9 to 12
    rasterizeDrawData(frame.render(), band, 0, 9);
    EXPECT_EQ(pixel(band, 5, 0)[1], 0);
    // The rectangle covers display rows 10 and 11, which are band rows 1 and 2; rows 0 and 3 stay
    // black.
    EXPECT_EQ(pixel(band, 5, 1)[1], 255);
    EXPECT_EQ(pixel(band, 5, 2)[1], 255);
    EXPECT_EQ(pixel(band, 5, 3)[1], 0);
}

// The settings are global, so the test sets them to defaults before it starts and again when it
// ends, so other tests see defaults.
TEST(SubtitlePreview, DrawsTheBoxAndTextOverTheBackground) {
    g_subtitleSettings = SubtitleSettings{};
    g_subtitleSettings.padding = ImVec2(16, 16);
    SubtitlePreview preview(640, 360);
    PreviewBackground grey;
    const RgbImage frame = preview.draw("Hello there", TextOrder::Basic, grey, true);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    // True passes a full 640 × 360 frame; a corner far from the subtitle keeps the mid-grey
    // background, 128.
    EXPECT_EQ(pixel(frame, 5, 5)[0], 128);
    int dark = 0, light = 0, top = 360, bottom = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const int value = pixel(frame, x, y)[0];
            // Pixels that differ from 128 mark the drawing; top and bottom end up as its first row
            // and one past its last.
            if (value == 64) ++dark;  // the half-transparent black box over mid grey
            if (value > 200) ++light;
            if (value != 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    EXPECT_GT(dark, 1000);
    EXPECT_GT(light, 30);

    // False passes a band as wide as the display and as tall as the drawn rows plus 32.
    const RgbImage band = preview.draw("Hello there", TextOrder::Basic, grey, false);
    EXPECT_EQ(band.width, 640);
    EXPECT_EQ(band.height, bottom - top + 32);  // the box and a margin above and below
    g_subtitleSettings = SubtitleSettings{};
}

// Unlike CheckerProgram, the folder is deleted before it is created, so files left by an earlier
// run cannot show up in the directory listings checked here. TearDown resets the global settings
// so none a run loaded reach later tests.
class CheckerRender : public testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() /
            ("orvanta_render_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        g_subtitleSettings = SubtitleSettings{};
    }

    std::string write(const char* name, const std::string& bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Reads the whole file through its buffer; a file that cannot be opened gives an empty string.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::filesystem::path folder;
    std::string out, err;
};

// Four entries: one with two segments, a key naming a parent folder, a key made of a tag, and one
// whose second segment comes after the line ends. Two, one, one and two segments give the six
// pictures.
TEST_F(CheckerRender, WritesAPictureOfEachSegmentAndAPageOfThemAll) {
    const std::string file = write("subtitles.json",
                                   "{\n"
                                   " \"0x1a000001\": \"Keep your head down.<wait=2>Now run!\",\n"
                                   " \"../outside\": \"<duration=2>A key that names a folder\",\n"
                                   " \"<b>\": \"<duration=2><i>Tagged</i>\",\n"
                                   " \"0x1a000002\": \"<duration=2>Short<wait=3>Never shown\"\n"
                                   "}\n");
    const std::filesystem::path pictures = folder / "page";
    // An empty settings file is accepted; errors among the findings make the status 1.
    EXPECT_EQ(runCheck({"--render=" + pictures.string(), "--display=640x360",
                        "--ini=" + write("Orvanta.ini", ""), file},
                       out, err),
              1);
    EXPECT_NE(err.find("wrote 6 pictures and index.html"), std::string::npos) << err;

    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(pictures))
        names.push_back(item.path().filename().string());
    // Directory order is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    // Each picture is named key, dash, segment number. "/", "<" and ">" become "_", so
    // "../outside" stays inside the folder and "<b>" becomes "_b_". The segment that never shows
    // gets a picture too.
    EXPECT_EQ(names,
              (std::vector<std::string>{".._outside-1.png", "0x1a000001-1.png", "0x1a000001-2.png",
                                        "0x1a000002-1.png", "0x1a000002-2.png", "_b_-1.png", "index.html"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "outside-1.png"));

    RgbImage picture;
    std::string problem;
    ASSERT_TRUE(decodePng(read(pictures / "0x1a000001-1.png"), picture, problem)) << problem;
    EXPECT_EQ(picture.width, 640);
    // Without --full-frame the picture is a band, shorter than the display.
    EXPECT_LT(picture.height, 360);

    const std::string page = read(pictures / "index.html");
    const std::size_t first = page.find("data-key=\"0x1a000001\"");
    const std::size_t escaped = page.find("data-key=\"&lt;b&gt;\"");
    const std::size_t last = page.find("data-key=\"0x1a000002\"");
    // Entries appear in file order, and the tag key is written HTML-escaped in its attribute.
    EXPECT_TRUE(first < escaped && escaped < last) << page;
    // No raw "<b>" anywhere: neither key nor text reaches the page as markup.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("<img loading=\"lazy\" src=\"0x1a000001-2.png\""), std::string::npos);
    // Each segment's time on screen, as the timeline shows it in the game.
    EXPECT_NE(page.find("Segment 1: on screen for 2 s"), std::string::npos);
    // Segment 2 of the first entry has no wait: max(1.5 s, 8 characters / 15) = 1.5 s. "Never
    // shows" is the second entry's segment after its 3 s wait in a 2 s line.
    EXPECT_NE(page.find("Segment 2: on screen for 1.5 s"), std::string::npos);
    EXPECT_NE(page.find("Segment 2: never shows"), std::string::npos);
    // Findings sit with their entry, marked by severity, and fill the rule filter.
    EXPECT_NE(page.find("<li class=\"error\" data-rule=\"unreachable-segment\">"), std::string::npos);
    EXPECT_NE(page.find("<option value=\"key-format\">"), std::string::npos);
    // Self-contained: nothing is fetched.
    EXPECT_EQ(page.find("http"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    EXPECT_EQ(page.find("<script src"), std::string::npos);
}

// Each exits with 2 and a message: a picture folder under a regular file, a missing settings file,
// a background that is no PNG, and a display 20000 pixels wide.
TEST_F(CheckerRender, FolderOrFilesThatCannotBeUsedExitWithTwo) {
    const std::string file = write("subtitles.json", "{\"0x1a000001\": \"<duration=2>Hi\"}");
    const std::string notAFolder = write("taken", "x");
    const std::vector<std::vector<std::string>> cases = {
        {"--render=" + notAFolder + "/page", file},
        {"--render=" + (folder / "a").string(), "--ini=" + (folder / "missing.ini").string(), file},
        {"--render=" + (folder / "b").string(), "--background=" + write("bad.png", "not a png"), file},
        {"--render=" + (folder / "c").string(), "--display=20000x100", file},
    };
    for (const auto& arguments : cases) {
        out.clear();
        err.clear();
        EXPECT_EQ(runCheck(arguments, out, err), 2) << arguments[0] << " " << arguments[1];
        EXPECT_FALSE(err.empty());
    }
}

TEST_F(CheckerRender, DrawsOverAScreenshotScaledToTheDisplay) {
    RgbImage shot = filled(32, 18, 0);
    // Every third byte from 0 is a red channel, so the screenshot is pure (200, 0, 0).
    for (std::size_t i = 0; i < shot.pixels.size(); i += 3) shot.pixels[i] = 200;  // red
    const std::vector<std::uint8_t> png = encodePng(shot);
    const std::string background = write("shot.png", std::string(png.begin(), png.end()));
    const std::string file = write("subtitles.json", "{\"0x1a000001\": \"<duration=2>Hi\"}");
    // The 32 × 18 screenshot and the 320 × 180 display are both 16:9, so scaling fills the frame.
    ASSERT_EQ(runCheck({"--render=" + (folder / "page").string(), "--display=320x180", "--full-frame",
                        "--background=" + background, file},
                       out, err),
              0)
        << err;
    RgbImage picture;
    std::string problem;
    ASSERT_TRUE(decodePng(read(folder / "page" / "0x1a000001-1.png"), picture, problem)) << problem;
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 180);
    // A corner pixel keeps the screenshot's colour: the image was scaled, not left black, and the
    // subtitle does not reach it.
    EXPECT_EQ(pixel(picture, 3, 3)[0], 200);
    EXPECT_EQ(pixel(picture, 3, 3)[1], 0);
}

}  // namespace
