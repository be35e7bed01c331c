// The settings file beside the module: the path, and load and save on it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "config/ini_config.h"
#include "platform/path_utf8.h"
#include "config/subtitle_settings.h"
#include "test_files.h"

namespace {

// The code is linked into the test program, so its module is the program.
TEST(SettingsFile, PathIsBesideTheModule) {
    wchar_t program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    EXPECT_EQ(pathFromUtf8(getIniPath()), std::filesystem::path(program).parent_path() / L"Orvanta.ini");
}

TEST(SettingsFile, SaveThenLoadUseThatFile) {
    const std::string path = getIniPath();
    std::optional<std::string> before;
    if (std::filesystem::exists(pathFromUtf8(path))) before = readBytes(path);

    SubtitleConfig config;
    g_subtitleSettings = SubtitleSettings{};
    g_subtitleSettings.fontScale = 1.5f;
    const bool saved = config.save();
    g_subtitleSettings = SubtitleSettings{};
    const bool loaded = config.load();
    const float fontScale = g_subtitleSettings.fontScale;
    g_subtitleSettings = SubtitleSettings{};

    if (before) {
        writeBytes(path, *before);
    } else {
        std::filesystem::remove(pathFromUtf8(path));
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(fontScale, 1.5f);
}

}  // namespace
