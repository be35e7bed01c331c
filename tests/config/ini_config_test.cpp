// Loading and saving the settings record: defaults for missing or bad keys,
// nothing changed by a file that does not parse, the exact saved file, and a
// failed save that leaves the old file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "test_files.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

// Every persisted field and fontSize, to compare records with a readable diff.
std::string describe(const SubtitleSettings& s) {
    std::ostringstream out;
    out.precision(9);
    out << "autoPosition=" << s.autoPosition << " position=" << s.position.x << "," << s.position.y
        << " padding=" << s.padding.x << "," << s.padding.y << " fontScale=" << s.fontScale
        << " textColor=" << s.textColor.x << "," << s.textColor.y << "," << s.textColor.z << ","
        << s.textColor.w << " backgroundColor=" << s.backgroundColor.x << "," << s.backgroundColor.y << ","
        << s.backgroundColor.z << "," << s.backgroundColor.w << " fontSize=" << s.fontSize;
    return out.str();
}

// A record with every persisted field off its default, to tell "kept" from
// "reset to the default".
SubtitleSettings sentinel() {
    SubtitleSettings s;
    s.position = {11.0f, 12.0f};
    s.padding = {13.0f, 14.0f};
    s.textColor = {0.1f, 0.2f, 0.3f, 0.4f};
    s.backgroundColor = {0.6f, 0.7f, 0.8f, 0.9f};
    s.fontScale = 2.5f;
    s.autoPosition = false;
    return s;
}

std::string defaultFile() {
    const std::vector<std::string> lines = {
        "[Subtitle]",          "AutoPosition=1",     "BackgroundColorA=0.5", "BackgroundColorB=0",
        "BackgroundColorG=0",  "BackgroundColorR=0", "PaddingX=8",           "PaddingY=-25",
        "SubtitleColorA=1",    "SubtitleColorB=1",   "SubtitleColorG=1",     "SubtitleColorR=1",
        "SubtitleFontScale=1", "SubtitlePosX=960",   "SubtitlePosY=980",
    };
    std::string text;
    for (const auto& line : lines) text += line + kEol;
    return text;
}

std::vector<std::string> entriesOf(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(utf8FromPath(entry.path().filename()));
    }
    return names;
}

class IniConfigTest : public ::testing::Test {
protected:
    void SetUp() override { g_subtitleSettings = SubtitleSettings{}; }
    void TearDown() override { g_subtitleSettings = SubtitleSettings{}; }

    TempDir dir;
    SubtitleConfig config;
};

struct LoadCase {
    const char* what;
    std::optional<std::string> file;  // none: no file at all
    bool loaded;
    // Applied to the defaults when the load succeeds; a failed load keeps the record.
    std::function<void(SubtitleSettings&)> expected;
};

TEST_F(IniConfigTest, LoadFallsBackPerKeyAndKeepsAllOnAFileFailure) {
    const auto none = [](SubtitleSettings&) {};
    const std::vector<LoadCase> cases = {
        {"no file", std::nullopt, false, none},
        {"empty file", "", true, none},
        {"only one key", "[Subtitle]\nSubtitlePosX=100\n", true, [](auto& s) { s.position.x = 100.0f; }},
        {"every key, values not clamped",
         "[Subtitle]\nAutoPosition=off\nSubtitlePosX=10\nSubtitlePosY=20\nPaddingX=-3\nPaddingY=4.5\n"
         "SubtitleFontScale=-2\nSubtitleColorR=7\nSubtitleColorG=0.25\nSubtitleColorB=0.5\nSubtitleColorA=0."
         "75\n"
         "BackgroundColorR=0.125\nBackgroundColorG=0.375\nBackgroundColorB=0.625\nBackgroundColorA=0.875\n",
         true,
         [](auto& s) {
             s.autoPosition = false;
             s.position = {10.0f, 20.0f};
             s.padding = {-3.0f, 4.5f};
             s.fontScale = -2.0f;
             s.textColor = {7.0f, 0.25f, 0.5f, 0.75f};
             s.backgroundColor = {0.125f, 0.375f, 0.625f, 0.875f};
         }},
        {"bad values fall back alone",
         "[Subtitle]\nAutoPosition=2\nSubtitleFontScale=big\nPaddingX=3\nSubtitlePosY=5\n", true,
         [](auto& s) {
             s.padding.x = 3.0f;
             s.position.y = 5.0f;
         }},
        {"key names are case-sensitive", "[Subtitle]\nsubtitleposx=100\n", true, none},
        {"keys under another section", "[Other]\nSubtitlePosX=100\n", true, none},
        {"spaces inside the brackets", "[ Subtitle ]\nSubtitlePosX=100\n", true, none},
        {"font size is not read", "[Subtitle]\nFontSize=99\nfontSize=99\n", true, none},
        {"duplicate key", "[Subtitle]\nSubtitlePosX=100\nPaddingX=1\nPaddingX=2\n", false, none},
        {"line without separator", "[Subtitle]\nSubtitlePosX=100\nnonsense\n", false, none},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("Orvanta.ini");
        std::filesystem::remove(pathFromUtf8(path));
        if (c.file) writeBytes(path, *c.file);
        g_subtitleSettings = sentinel();

        SubtitleSettings expected = sentinel();
        if (c.loaded) {
            expected = SubtitleSettings{};
            c.expected(expected);
        }
        EXPECT_EQ(config.loadFrom(path), c.loaded) << c.what;
        EXPECT_EQ(describe(g_subtitleSettings), describe(expected)) << c.what;
        if (!c.file) EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(path))) << c.what;
    }
}

TEST_F(IniConfigTest, SavesTheDefaultRecordAsFifteenLines) {
    const std::string path = dir.file("Orvanta.ini");
    ASSERT_TRUE(config.saveTo(path));
    EXPECT_EQ(readBytes(path), defaultFile());
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});
}

TEST_F(IniConfigTest, SaveRewritesTheWholeFile) {
    const std::string path = dir.file("Orvanta.ini");
    writeBytes(path, "; my notes\n[Subtitle]\nSubtitlePosX=5\nMine=1\n[Other]\nx=1\n");
    ASSERT_TRUE(config.saveTo(path));
    EXPECT_EQ(readBytes(path), defaultFile());
}

TEST_F(IniConfigTest, SavedValuesAreRoundedToSixDigitsAndLoadBackSo) {
    g_subtitleSettings.position = {123.456789f, -0.000123456789f};
    g_subtitleSettings.fontScale = 1.0f / 3.0f;
    g_subtitleSettings.autoPosition = false;
    const std::string path = dir.file("Orvanta.ini");
    ASSERT_TRUE(config.saveTo(path));

    const std::string text = readBytes(path);
    const std::string eol = kEol;
    EXPECT_NE(text.find(eol + "SubtitlePosX=123.457" + eol), std::string::npos) << text;
    EXPECT_NE(text.find(eol + "SubtitlePosY=-0.000123457" + eol), std::string::npos) << text;
    EXPECT_NE(text.find(eol + "SubtitleFontScale=0.333333" + eol), std::string::npos) << text;
    EXPECT_NE(text.find(eol + "AutoPosition=0" + eol), std::string::npos) << text;

    g_subtitleSettings = SubtitleSettings{};
    ASSERT_TRUE(config.loadFrom(path));
    EXPECT_EQ(g_subtitleSettings.position.x, 123.457f);
    EXPECT_EQ(g_subtitleSettings.position.y, -0.000123457f);
    EXPECT_EQ(g_subtitleSettings.fontScale, 0.333333f);
    EXPECT_FALSE(g_subtitleSettings.autoPosition);
}

TEST_F(IniConfigTest, FailedSaveLeavesTheTargetAndNoTemporaryFile) {
    // The target is a folder: the new file is written but cannot take its place.
    const std::filesystem::path target = dir.path() / "Orvanta.ini";
    std::filesystem::create_directory(target);
    writeBytes(utf8FromPath(target / "keep"), "old");
    EXPECT_FALSE(config.saveTo(utf8FromPath(target)));
    EXPECT_EQ(readBytes(utf8FromPath(target / "keep")), "old");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});

    // The folder does not exist: nothing can be written at all.
    EXPECT_FALSE(config.saveTo(dir.file("missing/Orvanta.ini")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

#ifndef _WIN32
// A write that fails after the file was opened (here: the file-size limit)
// must not cost the player the settings already on disk.
TEST_F(IniConfigTest, SaveThatCannotWriteEverythingKeepsTheOldFile) {
    const std::string path = dir.file("Orvanta.ini");
    const std::string old = "[Subtitle]\nSubtitlePosX=100\n";
    writeBytes(path, old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool result = config.saveTo(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});
}
#endif

TEST_F(IniConfigTest, WorksInAFolderNamedOutsideTheAnsiCodePage) {
    const std::string folder =
        dir.file("\xE8\xA8\xAD\xE5\xAE\x9A \xCE\xA9\xCE\xBC \xD0\x9E\xD1\x80");  // 設定 Ωμ Ор
    std::filesystem::create_directory(pathFromUtf8(folder));
    const std::string path = folder + "/Orvanta.ini";

    g_subtitleSettings.position.x = 42.0f;
    ASSERT_TRUE(config.saveTo(path));
    EXPECT_TRUE(std::filesystem::exists(pathFromUtf8(folder) / "Orvanta.ini"));
    ASSERT_TRUE(config.saveTo(path));  // replacing an existing file there too

    g_subtitleSettings = SubtitleSettings{};
    ASSERT_TRUE(config.loadFrom(path));
    EXPECT_EQ(g_subtitleSettings.position.x, 42.0f);
}

}  // namespace
