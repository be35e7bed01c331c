// The settings file beside the module: the path, load and save on it, and a
// plug-in folder whose path is longer than MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "platform/dll_path.h"
#include "platform/path_utf8.h"
#include "test_files.h"

namespace {

// The code is linked into the test program, so its module is the program;
// the test stands in for the entry point, which records the module's path.
class SettingsFile : public ::testing::Test {
protected:
    // Fills dllPath with the program's own path, as the entry point would with the module's;
    // TearDown empties it again so no later test sees this path.
    void SetUp() override { GetModuleFileNameA(nullptr, dllPath, sizeof dllPath); }
    void TearDown() override { dllPath[0] = '\0'; }
};

TEST_F(SettingsFile, PathIsBesideTheModule) {
    wchar_t program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    // getIniPath returns UTF-8, so it is turned back into a path to compare with the wide module
    // name.
    EXPECT_EQ(pathFromUtf8(getIniPath()), std::filesystem::path(program).parent_path() / L"Orvanta.ini");
}

TEST_F(SettingsFile, SaveThenLoadUseThatFile) {
    const std::string path = getIniPath();
    std::optional<std::string> before;
    // The real file beside the program is read first so it can be put back after the test.
    if (std::filesystem::exists(pathFromUtf8(path))) before = readBytes(path);

    SubtitleConfig config;
    g_subtitleSettings = SubtitleSettings{};
    g_subtitleSettings.fontScale = 1.5f;
    const bool saved = config.save();
    g_subtitleSettings = SubtitleSettings{};
    const bool loaded = config.load();
    const float fontScale = g_subtitleSettings.fontScale;
    g_subtitleSettings = SubtitleSettings{};

    // The file is restored before any check, so a failed check still leaves it as it was found.
    if (before) {
        writeBytes(path, *before);
    } else {
        std::filesystem::remove(pathFromUtf8(path));
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(fontScale, 1.5f);
}

TEST(SettingsFileLongFolder, SavesAndLoadsBesideAPluginPastMaxPath) {
    const TempDir base;
    std::filesystem::path folder = base.path();
    while (folder.native().size() <= MAX_PATH + 20) folder /= std::wstring(40, L'f');
    std::filesystem::create_directories(folder);

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The probe library is expected beside the test program; its copy below is loaded from the
    // long folder.
    const std::filesystem::path probe =
        std::filesystem::path(self).parent_path() / L"settings_path_probe.dll";
    const std::filesystem::path copy = folder / L"Orvanta.asi";
    std::filesystem::copy_file(probe, copy);

    HMODULE plugin = LoadLibraryW(copy.c_str());
    ASSERT_NE(plugin, nullptr) << "error " << GetLastError();
    using Probe = void (*)(char*, int);
    const auto run =
        reinterpret_cast<Probe>(reinterpret_cast<void*>(GetProcAddress(plugin, "probeSettingsFile")));
    ASSERT_NE(run, nullptr);
    char report[4096] = {};
    // The probe finds its settings file, saves with font scale 1.5, loads it back, and writes a
    // report of the steps into the buffer.
    run(report, sizeof report);
    FreeLibrary(plugin);

    const std::string ini = utf8FromPath(folder / L"Orvanta.ini");
    // The path the probe used must be the long folder's settings file, and both the save and the
    // load must have worked.
    EXPECT_EQ(std::string(report), "ini: " + ini + "\nsaved: yes\nloaded: yes, font scale 1.5\n");
    // The saved file holds the value the probe set.
    EXPECT_NE(readBytes(ini).find("SubtitleFontScale=1.5"), std::string::npos);
}

}  // namespace
