// Which font the subtitle is drawn in: subtitles.ttf when it is usable, else
// the first usable font of the system list, else the built-in font; and what
// the status and the log say about it. The fonts folder and its list are
// made up per case from copies of DejaVu Sans, whole or cut short.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "config/subtitle_settings.h"
#include "headless_imgui.h"
#include "overlay/font_loading.h"
#include "overlay/subtitle_font.h"

using ::testing::HasSubstr;

namespace {

const std::filesystem::path kDejaVuSans = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the temporary folder, removed at the end.
struct Folder {
    explicit Folder(const wchar_t* name) : path(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void write(const std::wstring& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::filesystem::path path;
};

constexpr const char* kMissing = nullptr;
constexpr const char* kFolder = "<folder>";

struct Case {
    const char* what;
    const char* subtitleFont;  // content key, kMissing, or "<folder>"
    std::map<std::wstring, std::string> systemFonts;
    const char* inUse;
    const char* problem;           // part of the reason, or "" when subtitles.ttf is used
    std::vector<std::string> log;  // lines expected in order
};

class FontLoadingTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        font = readBytes(kDejaVuSans);
        if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // "good" is the whole font, "cut" its first 64 KB, anything else is written as it is.
    std::string content(const std::string& key) const {
        if (key == "good") return font;
        if (key == "cut") return font.substr(0, 64 * 1024);
        return key;
    }
    std::string font;
};

TEST_P(FontLoadingTest, PicksTheFirstUsableFontAndSaysWhy) {
    const Case& c = GetParam();
    const Folder plugin(L"orvanta-font-plugin");
    const Folder system(L"orvanta-font-system");
    if (c.subtitleFont == kFolder)
        std::filesystem::create_directory(plugin.path / L"subtitles.ttf");
    else if (c.subtitleFont != kMissing)
        plugin.write(L"subtitles.ttf", content(c.subtitleFont));
    for (const auto& [name, key] : c.systemFonts) system.write(name, content(key));

    HeadlessImGui imgui;
    const FontSources sources{(plugin.path / L"subtitles.ttf").wstring(),
                              system.path.wstring(),
                              {L"first.ttf", L"second.ttf", L"third.ttf"}};
    testing::internal::CaptureStdout();
    const FontStatus status = loadSubtitleFonts(ImGui::GetIO(), sources);
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(status.inUse, c.inUse);
    EXPECT_EQ(status.loaded, std::string(c.inUse) == "subtitles.ttf");
    if (*c.problem == '\0')
        EXPECT_EQ(status.problem, "");
    else
        EXPECT_THAT(status.problem, HasSubstr(c.problem));
    size_t from = 0;
    for (const std::string& line : c.log) {
        const size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << log;
        from = at + line.size();
    }

    // The built-in font comes first; then the subtitle font, which draws text
    // from the bytes Dear ImGui keeps (the file was read once), and the same
    // file as the Unicode mode's glyph-index font.
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const bool builtIn = std::string(c.inUse) == "built-in";
    ASSERT_EQ(atlas.Fonts.Size, builtIn ? 1 : 3);
    EXPECT_EQ(g_subtitleSettings.font, atlas.Fonts[builtIn ? 0 : 1]);
    EXPECT_EQ(g_subtitleSettings.typesettingFont == nullptr, builtIn);
    if (!builtIn) EXPECT_EQ(g_subtitleSettings.typesettingFont->glyphs, atlas.Fonts[2]);
    imgui.frame([] {
        ImGui::PushFont(g_subtitleSettings.font, 30.0f);
        ImGui::Text("Subtitle \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
        ImGui::PopFont();
    });
    if (!builtIn)
        EXPECT_NE(g_subtitleSettings.font->GetFontBaked(30.0f)->FindGlyphNoFallback(0x0645), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, FontLoadingTest,
    testing::Values(Case{"subtitle font used",
                         "good",
                         {{L"first.ttf", "good"}},
                         "subtitles.ttf",
                         "",
                         {"Font full path: ", "Subtitle font: subtitles.ttf\n"}},
                    Case{"cut subtitle font falls back to the first usable system font",
                         "cut",
                         {{L"second.ttf", "cut"}, {L"third.ttf", "good"}},
                         "third.ttf",
                         "lies outside the file",
                         {"subtitles.ttf is not usable: its ", "Font failed to load!\n",
                          "first.ttf is not usable: the file is missing", "second.ttf is not usable: its ",
                          "Subtitle font: third.ttf (system font "}},
                    Case{"missing subtitle font takes the first system font",
                         kMissing,
                         {{L"first.ttf", "good"}, {L"second.ttf", "good"}},
                         "first.ttf",
                         "the file is missing",
                         {"subtitles.ttf is not usable: the file is missing\n", "Subtitle font: first.ttf"}},
                    Case{"nothing usable leaves the built-in font",
                         "random bytes, not a font",
                         {{L"first.ttf", ""}, {L"third.ttf", "cut"}},
                         "built-in",
                         "not a TrueType or OpenType font",
                         {"first.ttf is not usable: the file is empty", "Subtitle font: built-in\n"}},
                    Case{"a folder named subtitles.ttf",
                         kFolder,
                         {},
                         "built-in",
                         "it is a folder",
                         {"subtitles.ttf is not usable: it is a folder\n"}}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// The real list looks in the Windows fonts folder for the fonts that cover Arabic.
TEST(FontSources, DefaultsAreBesideThePluginAndInTheWindowsFontsFolder) {
    const FontSources sources = defaultFontSources();
    EXPECT_TRUE(sources.subtitleFont.ends_with(L"\\subtitles.ttf"));
    EXPECT_TRUE(sources.systemFolder.ends_with(L"\\Fonts"));
    EXPECT_TRUE(std::filesystem::is_directory(sources.systemFolder));
    EXPECT_EQ(sources.systemFiles, (std::vector<std::wstring>{L"segoeui.ttf", L"tahoma.ttf", L"arial.ttf"}));
}

}  // namespace
