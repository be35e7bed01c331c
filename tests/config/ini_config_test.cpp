// Loading and saving the settings record: defaults for missing or bad keys,
// nothing changed by a file that does not parse, the exact saved file, and a
// failed save that leaves the old file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "test_files.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

// Nine significant digits tell any two different floats apart, so a colour off only in its last
// bit still shows in the diff.
std::string describe(const ImVec4& c) {
    std::ostringstream out;
    out.precision(9);
    out << c.x << "," << c.y << "," << c.z << "," << c.w;
    return out.str();
}

// Every persisted field and fontSize, to compare records with a readable diff.
std::string describe(const SubtitleSettings& s) {
    std::ostringstream out;
    out.precision(9);
    // The cast prints the alignment as its number, the same number the file stores under
    // TextAlign.
    out << "autoPosition=" << s.autoPosition << " position=" << s.position.x << "," << s.position.y
        << " padding=" << s.padding.x << "," << s.padding.y << " fontScale=" << s.fontScale
        << " textColor=" << describe(s.textColor) << " backgroundColor=" << describe(s.backgroundColor)
        << " fontSize=" << s.fontSize << " outlineSize=" << s.outlineSize
        << " outlineColor=" << describe(s.outlineColor) << " shadowEnabled=" << s.shadowEnabled
        << " shadowColor=" << describe(s.shadowColor) << " toggleKey=" << s.toggleKey
        << " logVoiceLines=" << s.logVoiceLines << " textAlign=" << static_cast<int>(s.textAlign);
    return out.str();
}

// A record with every persisted field off its default, to tell "kept" from
// "reset to the default".
SubtitleSettings sentinel() {
    // fontSize keeps its default here: it is not persisted, so a load must neither set nor reset
    // it, and describe still compares it to catch either.
    SubtitleSettings s;
    s.position = {11.0f, 12.0f};
    s.padding = {13.0f, 14.0f};
    s.textColor = {0.1f, 0.2f, 0.3f, 0.4f};
    s.backgroundColor = {0.6f, 0.7f, 0.8f, 0.9f};
    s.fontScale = 2.5f;
    s.autoPosition = false;
    s.outlineSize = 3.0f;
    s.outlineColor = {0.15f, 0.25f, 0.35f, 0.45f};
    s.shadowEnabled = true;
    s.shadowColor = {0.55f, 0.65f, 0.75f, 0.85f};
    // 113, one above the saved default of 112.
    s.toggleKey = 0x71;
    s.logVoiceLines = true;
    // Any value but the default 0, so a reset of the alignment is visible.
    s.textAlign = TextAlign::ByDirection;
    return s;
}

// The default record as saved: the fifteen lines of the original fourteen
// keys keep their order and form, the newer keys fall between them.
std::string defaultFile() {
    // The keys stand in byte-wise sorted order because the writer sorts them, not in the order the
    // record declares its fields.
    const std::vector<std::string> lines = {
        "[Subtitle]",         "AutoPosition=1",     "BackgroundColorA=0.5", "BackgroundColorB=0",
        "BackgroundColorG=0", "BackgroundColorR=0", "LogVoiceLines=0",      "OutlineColorA=1",
        "OutlineColorB=0",    "OutlineColorG=0",    "OutlineColorR=0",      "OutlineSize=0",
        "PaddingX=8",         "PaddingY=-25",       "ShadowColorA=0.6",     "ShadowColorB=0",
        "ShadowColorG=0",     "ShadowColorR=0",     "ShadowEnabled=0",      "SubtitleColorA=1",
        "SubtitleColorB=1",   "SubtitleColorG=1",   "SubtitleColorR=1",     "SubtitleFontScale=1",
        "SubtitlePosX=960",   "SubtitlePosY=980",   "TextAlign=0",          "ToggleKey=112",
    };
    std::string text;
    // Saved files end each line with kEol, while a write to a stream uses a plain line feed (see
    // the reader tests), so the expected text is built with kEol.
    for (const auto& line : lines) text += line + kEol;
    return text;
}

// The order is whatever the directory iterator gives, so callers compare the result whole only
// when they expect a single entry, and otherwise compare its size.
std::vector<std::string> entriesOf(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(utf8FromPath(entry.path().filename()));
    }
    return names;
}

class IniConfigTest : public ::testing::Test {
protected:
    // loadFrom and saveTo work on the program-wide g_subtitleSettings, so each test starts and
    // ends with the defaults to keep tests independent.
    void SetUp() override { g_subtitleSettings = SubtitleSettings{}; }
    void TearDown() override { g_subtitleSettings = SubtitleSettings{}; }

    // Each test gets its own folder, so entriesOf sees only the files that test made, such as a
    // leftover .tmp or .bak.
    TempDir dir;
    SubtitleConfig config;
};

struct LoadCase {
    const char* what;
    std::optional<std::string> file;  // none: no file at all
    // What loadFrom must return for this file.
    bool loaded;
    // Applied to the defaults when the load succeeds; a failed load keeps the record.
    std::function<void(SubtitleSettings&)> expected;
};

TEST_F(IniConfigTest, LoadFallsBackPerKeyAndKeepsAllOnAFileFailure) {
    // Nothing applied: a successful load gives exactly the defaults.
    const auto none = [](SubtitleSettings&) {};
    const std::vector<LoadCase> cases = {
        {"no file", std::nullopt, false, none},
        {"empty file", "", true, none},
        {"only one key", "[Subtitle]\nSubtitlePosX=100\n", true, [](auto& s) { s.position.x = 100.0f; }},
        {"every key, values beyond the window's ranges kept (the outline held at 4)",
         "[Subtitle]\nAutoPosition=off\nSubtitlePosX=-10\nSubtitlePosY=20000\nPaddingX=-3\nPaddingY=4.5\n"
         "SubtitleFontScale=5\nSubtitleColorR=7\nSubtitleColorG=0.25\nSubtitleColorB=0.5\n"
         "SubtitleColorA=0.75\nBackgroundColorR=0.125\nBackgroundColorG=0.375\nBackgroundColorB=0.625\n"
         "BackgroundColorA=0.875\nOutlineSize=9\nOutlineColorR=1\nOutlineColorG=0.5\nOutlineColorB=0.25\n"
         "OutlineColorA=-1\nShadowEnabled=yes\nShadowColorR=0.2\nShadowColorG=0.4\nShadowColorB=0.6\n"
         "ShadowColorA=0.8\nToggleKey=254\nLogVoiceLines=1\nTextAlign=2\n",
         true,
         [](auto& s) {
             // "off" and "yes" below are in the reader's boolean table, so they load as false and
             // true.
             s.autoPosition = false;
             s.position = {-10.0f, 20000.0f};
             s.padding = {-3.0f, 4.5f};
             s.fontScale = 5.0f;
             s.textColor = {7.0f, 0.25f, 0.5f, 0.75f};
             s.backgroundColor = {0.125f, 0.375f, 0.625f, 0.875f};
             // 9 is held at the top of the 0 to 4 range, while the colour values outside 0 to 1
             // load as written.
             s.outlineSize = 4.0f;
             s.outlineColor = {1.0f, 0.5f, 0.25f, -1.0f};
             s.shadowEnabled = true;
             s.shadowColor = {0.2f, 0.4f, 0.6f, 0.8f};
             s.toggleKey = 254;
             s.logVoiceLines = true;
             // TextAlign 2 loads as Right.
             s.textAlign = TextAlign::Right;
         }},
        {"an older file without the newer keys",
         "[Subtitle]\nAutoPosition=0\nSubtitleFontScale=2\nBackgroundColorA=0\n", true,
         [](auto& s) {
             s.autoPosition = false;
             s.fontScale = 2.0f;
             // Only the alpha changes; the other background components keep their defaults.
             s.backgroundColor.w = 0.0f;
         }},
        {"bad values fall back alone",
         "[Subtitle]\nAutoPosition=2\nSubtitleFontScale=big\nPaddingX=3\nSubtitlePosY=5\n", true,
         [](auto& s) {
             // AutoPosition=2 and SubtitleFontScale=big fall back to their defaults, while the
             // good keys in the same file still load.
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
        // Clears the previous case's file, so the "no file" case really finds none.
        std::filesystem::remove(pathFromUtf8(path));
        if (c.file) writeBytes(path, *c.file);
        // The sentinel is in place before each load, so a failed load shows as "kept" and a
        // successful one as "reset".
        g_subtitleSettings = sentinel();

        SubtitleSettings expected = sentinel();
        // A successful load resets every key the file lacks: "only one key" gives the defaults
        // with position.x at 100, not the sentinel with position.x at 100.
        if (c.loaded) {
            expected = SubtitleSettings{};
            c.expected(expected);
        }
        // The last two cases fail and keep the whole sentinel, even the SubtitlePosX=100 that came
        // before the bad line.
        EXPECT_EQ(config.loadFrom(path), c.loaded) << c.what;
        EXPECT_EQ(describe(g_subtitleSettings), describe(expected)) << c.what;
        // A load that finds no file must not create one.
        if (!c.file) EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(path))) << c.what;
    }
}

TEST_F(IniConfigTest, SavesTheDefaultRecordByteForByte) {
    const std::string path = dir.file("Orvanta.ini");
    ASSERT_TRUE(config.saveTo(path));
    EXPECT_EQ(readBytes(path), defaultFile());
    // One entry: no temporary file or backup is left beside the saved one.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});
}

TEST_F(IniConfigTest, SaveRewritesTheWholeFile) {
    const std::string path = dir.file("Orvanta.ini");
    // A comment line, an unknown key and another section are all dropped by the save.
    writeBytes(path, "; my notes\n[Subtitle]\nSubtitlePosX=5\nMine=1\n[Other]\nx=1\n");
    ASSERT_TRUE(config.loadFrom(path));
    g_subtitleSettings = SubtitleSettings{};
    ASSERT_TRUE(config.saveTo(path));
    EXPECT_EQ(readBytes(path), defaultFile());
    // A file that loaded is not kept aside.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});
}

struct UnusableValue {
    std::string line;
    std::string why;  // what the log says after the line
};

TEST_F(IniConfigTest, UnusableValuesLoadTheirDefaultAndAreLogged) {
    // The log echoes the raw line, then the reason and the default taken.
    const std::string bad = " is not a key code from 1 to 254: using the default 112";
    const std::string notAlign = " is not a whole number from 0 to 3: using the default 0";
    const std::vector<UnusableValue> cases = {
        {"SubtitleFontScale=0", " is below 0.1: using the default 1"},
        {"SubtitleFontScale=-0.5", " is below 0.1: using the default 1"},
        {"SubtitleFontScale=1e-30", " is below 0.1: using the default 1"},
        {"SubtitleFontScale=0.09", " is below 0.1: using the default 1"},
        {"SubtitleFontScale=tiny", " is not a number: using the default 1"},
        {"SubtitlePosX=nan", " is not a finite number: using the default 960"},
        {"PaddingY=-inf", " is not a finite number: using the default -25"},
        {"SubtitleColorA=1e40", " is not a finite number: using the default 1"},
        {"BackgroundColorA=", " is not a number: using the default 0.5"},
        {"OutlineSize=thick", " is not a number: using the default 0"},
        {"ShadowColorA=infinity", " is not a finite number: using the default 0.6"},
        {"AutoPosition=2", " is not 1 or 0: using the default 1"},
        {"ShadowEnabled=maybe", " is not 1 or 0: using the default 0"},
        {"ToggleKey=0", bad},
        {"ToggleKey=255", bad},
        {"ToggleKey=-5", bad},
        {"ToggleKey=112.5", bad},
        {"ToggleKey=0x70", bad},
        {"ToggleKey=F2", bad},
        {"ToggleKey=", bad},
        {"TextAlign=4", notAlign},
        {"TextAlign=-1", notAlign},
        {"TextAlign=1.5", notAlign},
        {"TextAlign=right", notAlign},
    };
    const std::string path = dir.file("Orvanta.ini");
    for (const auto& c : cases) {
        writeBytes(path, "[Subtitle]\n" + c.line + "\n");
        // Each case starts from the sentinel; the file holds only the bad key, so every other
        // field returns to its default as well.
        g_subtitleSettings = sentinel();
        const LogCapture log;
        EXPECT_TRUE(config.loadFrom(path)) << c.line;
        // The whole record matches the defaults: the bad key fell back and every missing key took
        // its default.
        EXPECT_EQ(describe(g_subtitleSettings), describe(SubtitleSettings{})) << c.line;
        // Exactly one log line per bad key, with the prefix and the line as written.
        EXPECT_EQ(log.text(), "[SubtitleConfig] " + c.line + c.why + "\n");
    }

    // An outline beyond its range is held at the nearer end.
    for (const auto& [line, size] : {std::pair{"OutlineSize=9", 4.0f}, std::pair{"OutlineSize=-2", 0.0f}}) {
        writeBytes(path, std::string("[Subtitle]\n") + line + "\n");
        const LogCapture log;
        EXPECT_TRUE(config.loadFrom(path)) << line;
        EXPECT_EQ(g_subtitleSettings.outlineSize, size) << line;
        // The log names the end the value was held at: 9 gives "using 4" and -2 gives "using 0".
        EXPECT_EQ(log.text(), std::string("[SubtitleConfig] ") + line + " is beyond 0 to 4: using " +
                                  (size > 0 ? "4" : "0") + "\n");
    }
    // Both ends of the ranges are inclusive: 0.1 and 4 load as written with no log line.
    writeBytes(path, "[Subtitle]\nSubtitleFontScale=0.1\nOutlineSize=4\n");
    {
        const LogCapture log;
        ASSERT_TRUE(config.loadFrom(path));
        EXPECT_EQ(g_subtitleSettings.fontScale, 0.1f);
        EXPECT_EQ(g_subtitleSettings.outlineSize, 4.0f);
        EXPECT_EQ(log.text(), "") << "the ends of the ranges are kept";
    }

    // Keys the file lacks, as in a file from an older version, are not worth a line.
    writeBytes(path, "[Subtitle]\nSubtitlePosX=5\nToggleKey=0113\n");
    const LogCapture log;
    ASSERT_TRUE(config.loadFrom(path));
    // The leading zero does not make it octal: 0113 reads as 113.
    EXPECT_EQ(g_subtitleSettings.toggleKey, 113);
    EXPECT_EQ(log.text(), "");
}

TEST_F(IniConfigTest, FileThatDidNotParseIsKeptAsBakByTheFirstSave) {
    const std::vector<std::string> unparsed = {
        "[Subtitle]\nSubtitlePosX=100\nnot a setting\n",
        "[Subtitle]\nPaddingX=1\nPaddingX=2\n",
    };
    const std::string path = dir.file("Orvanta.ini");
    const std::string backup = dir.file("Orvanta.ini.bak");
    for (const std::string& old : unparsed) {
        g_subtitleSettings = SubtitleSettings{};
        // An older backup already there is replaced by the file that failed to load.
        writeBytes(backup, "an older backup");
        writeBytes(path, old);
        const LogCapture log;
        EXPECT_FALSE(config.loadFrom(path));
        // The failed load logs the full path, followed by the reader's reason in parentheses.
        EXPECT_NE(log.text().find("[SubtitleConfig] " + path + " not loaded ("), std::string::npos)
            << log.text();

        ASSERT_TRUE(config.saveTo(path));
        EXPECT_EQ(readBytes(backup), old);
        EXPECT_EQ(readBytes(path), defaultFile());
        EXPECT_NE(
            log.text().find("[SubtitleConfig] Kept the settings file that did not load as " + backup + "\n"),
            std::string::npos)
            << log.text();

        // Only the first save: the file it wrote is not what needed keeping.
        g_subtitleSettings.position.x = 7.0f;
        ASSERT_TRUE(config.saveTo(path));
        EXPECT_EQ(readBytes(backup), old);
    }
    // Two entries: the settings file and its backup, with no temporary file.
    EXPECT_EQ(entriesOf(dir.path()).size(), 2u);
}

TEST_F(IniConfigTest, NothingToKeepWhenTheFileIsMissingOrGoneBeforeTheSave) {
    const std::string path = dir.file("Orvanta.ini");
    // A missing file loads as a failure but gives nothing to back up.
    EXPECT_FALSE(config.loadFrom(path));
    ASSERT_TRUE(config.saveTo(path));

    writeBytes(path, "garbage\n");
    EXPECT_FALSE(config.loadFrom(path));
    // The file that failed to load is gone before the save, so there is nothing to keep and no
    // .bak is made.
    std::filesystem::remove(pathFromUtf8(path));
    ASSERT_TRUE(config.saveTo(path));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});
}

TEST_F(IniConfigTest, SaveFailsRatherThanLoseAFileItCannotKeep) {
    const std::string path = dir.file("Orvanta.ini");
    writeBytes(path, "garbage\n");
    // A folder takes the backup's name, so the old file cannot be moved or copied there.
    std::filesystem::create_directory(pathFromUtf8(dir.file("Orvanta.ini.bak")));
    EXPECT_FALSE(config.loadFrom(path));

    std::string why;
    EXPECT_FALSE(config.saveTo(path, &why));
    // rfind with position 0 checks only the prefix; the rest is the system's reason. The message
    // names the files, not their full paths.
    EXPECT_EQ(why.rfind("cannot keep the old Orvanta.ini as Orvanta.ini.bak: ", 0), 0u) << why;
    // The save fails before it touches the old file, so the settings that failed to load are not
    // lost.
    EXPECT_EQ(readBytes(path), "garbage\n");
}

TEST_F(IniConfigTest, SavedValuesAreRoundedToSixDigitsAndLoadBackSo) {
    g_subtitleSettings.position = {123.456789f, -0.000123456789f};
    g_subtitleSettings.fontScale = 1.0f / 3.0f;
    g_subtitleSettings.autoPosition = false;
    const std::string path = dir.file("Orvanta.ini");
    // Values are saved with six significant digits: 123.456789 becomes 123.457, -0.000123456789
    // becomes -0.000123457, and one third becomes 0.333333.
    ASSERT_TRUE(config.saveTo(path));

    const std::string text = readBytes(path);
    const std::string eol = kEol;
    // The line ends on both sides make each search match a whole line, so a longer value such as
    // 123.4571 would fail it.
    EXPECT_NE(text.find(eol + "SubtitlePosX=123.457" + eol), std::string::npos) << text;
    EXPECT_NE(text.find(eol + "SubtitlePosY=-0.000123457" + eol), std::string::npos) << text;
    EXPECT_NE(text.find(eol + "SubtitleFontScale=0.333333" + eol), std::string::npos) << text;
    EXPECT_NE(text.find(eol + "AutoPosition=0" + eol), std::string::npos) << text;

    g_subtitleSettings = SubtitleSettings{};
    ASSERT_TRUE(config.loadFrom(path));
    // Loaded back, each value is the float nearest the six-digit text, not the value that was
    // saved.
    EXPECT_EQ(g_subtitleSettings.position.x, 123.457f);
    EXPECT_EQ(g_subtitleSettings.position.y, -0.000123457f);
    EXPECT_EQ(g_subtitleSettings.fontScale, 0.333333f);
    EXPECT_FALSE(g_subtitleSettings.autoPosition);
}

TEST_F(IniConfigTest, FailedSaveLeavesTheTargetAndNoTemporaryFile) {
    // The target is a folder: the new file is written but cannot take its place.
    const std::filesystem::path target = dir.path() / "Orvanta.ini";
    // A folder with a file inside cannot be replaced by the new file.
    std::filesystem::create_directory(target);
    writeBytes(utf8FromPath(target / "keep"), "old");
    std::string why;
    EXPECT_FALSE(config.saveTo(utf8FromPath(target), &why));
    // The reason names the full target path.
    EXPECT_EQ(why.rfind("cannot replace " + utf8FromPath(target) + ": ", 0), 0u) << why;
    EXPECT_EQ(readBytes(utf8FromPath(target / "keep")), "old");
    // The temporary file written beside it was removed, so only the folder remains.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});

    // The folder does not exist: nothing can be written at all.
    EXPECT_FALSE(config.saveTo(dir.file("missing/Orvanta.ini"), &why));
    // The missing folder is reported by name and not created.
    EXPECT_EQ(why, "the folder " + dir.file("missing") + " does not exist");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

    // A later save that works clears the reason.
    EXPECT_TRUE(config.saveTo(dir.file("Orvanta2.ini"), &why));
    // A successful save resets the reason to empty.
    EXPECT_EQ(why, "");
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
    // SIGXFSZ would otherwise end the process when the write passes the limit; ignored, the write
    // just fails with EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 64 bytes is far less than the default file, so the write fails after the temporary file is
    // open.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string why;
    const bool result = config.saveTo(path, &why);
    // The limit and the handler are restored before any check, so a failed check cannot leave them
    // in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result);
    // The new text goes to path plus ".tmp" first; "File too large" is the system's text for
    // EFBIG.
    EXPECT_EQ(why, "cannot write " + path + ".tmp: File too large");
    EXPECT_EQ(readBytes(path), old);
    // The temporary file is gone and the old file was never replaced.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Orvanta.ini"});
}
#endif

TEST_F(IniConfigTest, WorksInAFolderNamedOutsideTheAnsiCodePage) {
    const std::string folder =
        dir.file("\xE8\xA8\xAD\xE5\xAE\x9A \xCE\xA9\xCE\xBC \xD0\x9E\xD1\x80");  // 設定 Ωμ Ор
    std::filesystem::create_directory(pathFromUtf8(folder));
    // A forward slash joins the folder and the file name in the UTF-8 path.
    const std::string path = folder + "/Orvanta.ini";

    g_subtitleSettings.position.x = 42.0f;
    ASSERT_TRUE(config.saveTo(path));
    EXPECT_TRUE(std::filesystem::exists(pathFromUtf8(folder) / "Orvanta.ini"));
    // A second save replaces the existing file in that folder.
    ASSERT_TRUE(config.saveTo(path));  // replacing an existing file there too

    g_subtitleSettings = SubtitleSettings{};
    ASSERT_TRUE(config.loadFrom(path));
    EXPECT_EQ(g_subtitleSettings.position.x, 42.0f);
}

}  // namespace
