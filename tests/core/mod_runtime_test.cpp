// The mod runtime driven frame by frame through a real Dear ImGui context with
// a headless renderer side; results are read back from Dear ImGui's state.
#include "core/mod_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../overlay/headless_imgui.h"
#include "core/audio_system.h"
#include "core/plugin_files.h"
#include "mod_runtime_test_files.h"
#include "platform/dll_path.h"
#include "platform/log.h"
#include "platform/version.h"

// The test program stands in for start-up, which owns the plug-in path.
char dllPath[260];

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr unsigned kAlpha = 0x00000a01;
constexpr unsigned kBravo = 0x00000b02;
constexpr unsigned kTwoPart = 0x00000c03;
constexpr unsigned kNoSubtitle = 0x00000d04;
constexpr unsigned kUntagged = 0x00000e05;
constexpr unsigned kHeld = 0x00000f06;

using Clock = ModRuntime::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

class ModRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_subtitleSettings = SubtitleSettings{};
        g_subtitleSettings.font = ImGui::GetIO().Fonts->AddFontDefault();
        g_AudioQueue.clear();
        mod.engine.entries = {
            {"0x00000a01", "<duration=60>Alpha"},
            {"0x00000b02", "<duration=60>Bravo"},
            {"0x00000c03", "<duration=60>First part<wait=0.001>Second part"},
            {"0x00000e05", "No duration tag"},
            {"0x00000f06", "<duration=10>Held<wait=2>Then"},
        };
        // The identifier handled last lives for the whole process: start every
        // test from one that no test plays.
        push({kNoSubtitle});
        frame();
    }
    void TearDown() override {
        g_AudioQueue.clear();
        g_subtitleSettings = SubtitleSettings{};
        gamePaused = false;
    }

    // From here on the runtime reads `now` instead of the steady clock.
    void useTestClock() {
        mod.clock = [this] { return now; };
    }

    static void push(std::initializer_list<unsigned> ids) {
        for (unsigned id : ids) g_AudioQueue.push(id);
    }
    void frame() {
        imgui.frame([&] { mod.update(); });
    }
    // The subtitle drawn in the last frame, or empty when no subtitle window was submitted.
    std::string subtitle() const {
        if (HeadlessImGui::submitted("SubtitleOverlay") == nullptr) return {};
        std::string text = imgui.drawnText();
        const size_t first = text.find_first_not_of(" \r\n");
        const size_t last = text.find_last_not_of(" \r\n");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    // A frame after the two-part line's first segment has run out.
    void frameAfterFirstPart() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        frame();
    }

    HeadlessImGui imgui;
    ModRuntime mod;
    Clock::time_point now{seconds(5000)};
};

TEST_F(ModRuntimeTest, HandlesEveryIdentifierOfAFrameInOrder) {
    push({kAlpha, kBravo});
    frame();
    EXPECT_EQ(subtitle(), "Bravo");

    push({kAlpha, kNoSubtitle});
    frame();
    EXPECT_EQ(subtitle(), "Alpha");
}

TEST_F(ModRuntimeTest, DropsARepeatedIdentifierUntilAnotherCameBetween) {
    push({kTwoPart});
    frame();
    EXPECT_EQ(subtitle(), "First part");
    frameAfterFirstPart();
    ASSERT_EQ(subtitle(), "Second part");

    push({kTwoPart});  // a repeat: would restart the line
    frame();
    EXPECT_EQ(subtitle(), "Second part");

    push({kNoSubtitle});  // no subtitle: the playing line goes on
    frame();
    EXPECT_EQ(subtitle(), "Second part");

    push({kTwoPart});  // fresh again after another identifier
    frame();
    EXPECT_EQ(subtitle(), "First part");
}

// The game may report the line it plays again while it plays; a line heard
// again later is shown again. "Held" shows for 2 s, "Then" for 10 s after it.
TEST_F(ModRuntimeTest, ARepeatIsDroppedOnlyWhileItsLineIsOnScreen) {
    useTestClock();
    push({kHeld});
    frame();
    EXPECT_EQ(subtitle(), "Held");
    now += seconds(2);
    frame();
    ASSERT_EQ(subtitle(), "Then");

    push({kHeld});
    frame();
    EXPECT_EQ(subtitle(), "Then") << "reported again while it plays: not restarted";

    now += seconds(10);
    frame();
    ASSERT_EQ(subtitle(), "");
    push({kHeld});
    frame();
    EXPECT_EQ(subtitle(), "Held") << "heard again after the line ended: shown again";

    now += seconds(1);
    mod.overlay.debugWindowOpen = true;  // the line runs on unseen behind the preview
    push({kHeld});
    frame();
    mod.overlay.debugWindowOpen = false;
    now += seconds(1);
    frame();
    EXPECT_EQ(subtitle(), "Then") << "hidden, but still on the timeline: not restarted";
}

// A game thread may keep reporting while the frame drains the queue: the frame
// takes only what was there when it began. The clock, read while a line
// starts, stands in for such a thread here.
TEST_F(ModRuntimeTest, FrameDrainsOnlyWhatWasQueuedWhenItBegan) {
    int reads = 0;
    mod.clock = [&] {
        // The frame's first read comes before the drain.
        if (++reads > 1 && reads < 1000) g_AudioQueue.push(kBravo);
        return now;
    };
    push({kAlpha});
    frame();
    EXPECT_EQ(subtitle(), "Alpha");
    EXPECT_FALSE(g_AudioQueue.empty());
    useTestClock();
    frame();
    EXPECT_EQ(subtitle(), "Bravo");
}

TEST_F(ModRuntimeTest, VoiceLinesBeyondTheQueuesBoundAreDroppedAndLogged) {
    for (unsigned int i = 0; i < kVoiceLineQueueCapacity + 44; ++i)
        g_AudioQueue.push(i % 2 ? kAlpha : kBravo);
    ::testing::internal::CaptureStdout();
    frame();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("[AudioQueue] 44 voice lines dropped: at most 256 wait for a frame\n"));
    EXPECT_EQ(subtitle(), "Alpha") << "the newest were kept";
    ::testing::internal::CaptureStdout();
    frame();
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), Not(HasSubstr("dropped")));
}

TEST_F(ModRuntimeTest, ZeroEndsTheDrainAndLeavesTheRestForTheNextFrame) {
    push({kAlpha, 0, kBravo});
    frame();
    EXPECT_EQ(subtitle(), "Alpha");
    frame();
    EXPECT_EQ(subtitle(), "Bravo");
}

TEST_F(ModRuntimeTest, NothingShowsWhenNoLineIsPlaying) {
    frame();
    EXPECT_EQ(HeadlessImGui::submitted("SubtitleOverlay"), nullptr);
    EXPECT_FALSE(mod.handleVoiceline(kNoSubtitle));
}

TEST_F(ModRuntimeTest, SettingsWindowPreviewsItsTextInsteadOfTheTimeline) {
    push({kAlpha});
    frame();
    ASSERT_EQ(subtitle(), "Alpha");

    mod.overlay.debugWindowOpen = true;
    mod.overlay.debugOutput = "Typed preview";
    frame();
    EXPECT_NE(HeadlessImGui::submitted("Orvanta by Kestrin"), nullptr);
    EXPECT_EQ(HeadlessImGui::submitted("SubtitleOverlay"), nullptr) << "\"Show subtitle\" is not ticked";

    mod.overlay.showSubtitle = true;
    frame();
    ASSERT_NE(HeadlessImGui::submitted("SubtitleOverlay"), nullptr);
    EXPECT_TRUE(imgui.drew("Typed preview"));
    EXPECT_FALSE(imgui.drew("Alpha"));

    mod.overlay.debugWindowOpen = false;
    frame();
    EXPECT_EQ(subtitle(), "Alpha");
}

// Each segment of a line without a duration tag shows for its own time.
TEST_F(ModRuntimeTest, UntaggedSegmentsShowForTheirOwnReadingTime) {
    mod.engine.entries["0x00000e05"] = "First<wait=-3>Second";
    useTestClock();
    push({kUntagged});
    frame();
    EXPECT_EQ(subtitle(), "First");
    now += milliseconds(1500);
    frame();
    EXPECT_EQ(subtitle(), "Second");
    now += milliseconds(1499);
    frame();
    EXPECT_EQ(subtitle(), "Second");
    now += milliseconds(1);
    frame();
    EXPECT_EQ(subtitle(), "");
}

// "No duration tag" has 15 code points: the reading time's minimum of 1.5 s.
TEST_F(ModRuntimeTest, LineWithoutDurationTagShowsForItsReadingTime) {
    useTestClock();
    push({kUntagged});
    frame();
    EXPECT_EQ(subtitle(), "No duration tag");
    now += milliseconds(1499);
    frame();
    EXPECT_EQ(subtitle(), "No duration tag");
    now += milliseconds(1);
    frame();
    EXPECT_EQ(subtitle(), "");
}

// "Held" shows for 2 s of a 10 s line, then "Then" for 10 s.
TEST_F(ModRuntimeTest, PauseHoldsTheLineAndResumeGivesItTheRest) {
    useTestClock();
    push({kHeld});
    frame();
    now += seconds(1);
    PausedTrue();  // from a game thread, between two frames
    frame();
    now += seconds(100);
    frame();
    EXPECT_EQ(subtitle(), "Held") << "the line stays while the game is paused";

    PausedFalse();
    frame();
    now += milliseconds(999);
    frame();
    EXPECT_EQ(subtitle(), "Held") << "one second of the segment was left";
    now += milliseconds(1);
    frame();
    EXPECT_EQ(subtitle(), "Then");
    now += seconds(10);
    frame();
    EXPECT_EQ(subtitle(), "");
}

// A pause and resume between two frames is never seen, and the line runs on.
TEST_F(ModRuntimeTest, PauseAndResumeWithinOneFrameChangeNothing) {
    useTestClock();
    push({kHeld});
    frame();
    now += seconds(1);
    PausedTrue();
    PausedFalse();
    frame();
    now += seconds(1);
    frame();
    EXPECT_EQ(subtitle(), "Then");
}

// --- Rounding -------------------------------------------------------------

unsigned short x87ControlWord() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}
void setX87ControlWord(unsigned short word) { __asm__ volatile("fldcw %0" : : "m"(word)); }
unsigned mxcsr() {
    unsigned value = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(value));
    return value;
}
void setMxcsr(unsigned value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }

// Rounding fields as each unit encodes them.
enum Rounding : unsigned { kNearest = 0, kDown = 1, kUp = 2, kTowardZero = 3 };
unsigned short withX87Rounding(unsigned short word, Rounding r) {
    return static_cast<unsigned short>((word & ~0x0C00u) | (r << 10));
}
unsigned withSseRounding(unsigned value, Rounding r) { return (value & ~0x6000u) | (r << 13); }

// Rounding modes seen whenever Dear ImGui allocates, which it does while the
// frame's windows are built.
struct RoundingProbe {
    static inline bool armed = false;
    static inline std::vector<unsigned> x87Seen, sseSeen;
    static void* allocate(size_t size, void*) {
        if (armed) {
            x87Seen.push_back((x87ControlWord() >> 10) & 3u);
            sseSeen.push_back((mxcsr() >> 13) & 3u);
        }
        return std::malloc(size);
    }
    static void release(void* block, void*) { std::free(block); }
};

struct GameModes {
    Rounding x87;
    Rounding sse;
};

class ModRuntimeRoundingTest : public ModRuntimeTest, public ::testing::WithParamInterface<GameModes> {};

// The subtitle's box width is the measured text plus padding, cut to whole
// pixels. The padding is chosen so that the sum lies just below a whole
// number: round-to-nearest gives that number, rounding toward zero one less.
TEST_P(ModRuntimeRoundingTest, FrameRunsUnderRoundToNearestAndGivesTheGameItsModesBack) {
    push({kAlpha});
    frame();
    float textWidth = 0.0f;
    imgui.frame([&] {
        ImFont* font = g_subtitleSettings.font;
        ImGui::PushFont(font, 30.0f);
        textWidth = ImGui::CalcTextSize("Alpha").x;
        ImGui::PopFont();
    });
    const float boxWidth = std::ceil(textWidth) + 8.0f;
    g_subtitleSettings.padding.x = std::nextafter(boxWidth - textWidth, 0.0f);

    ImGuiMemAllocFunc oldAlloc = nullptr;
    ImGuiMemFreeFunc oldFree = nullptr;
    void* oldUser = nullptr;
    ImGui::GetAllocatorFunctions(&oldAlloc, &oldFree, &oldUser);
    ImGui::SetAllocatorFunctions(RoundingProbe::allocate, RoundingProbe::release);
    RoundingProbe::x87Seen.clear();
    RoundingProbe::sseSeen.clear();

    // Besides the rounding, the game keeps double precision and flush-to-zero.
    const unsigned short x87Before =
        withX87Rounding(static_cast<unsigned short>((x87ControlWord() & ~0x0300u) | 0x0200u), GetParam().x87);
    const unsigned mxcsrBefore = withSseRounding(mxcsr() | 0x8000u, GetParam().sse);
    const unsigned short x87Test = x87ControlWord();
    const unsigned mxcsrTest = mxcsr();

    imgui.beginFrame();
    setX87ControlWord(x87Before);
    setMxcsr(mxcsrBefore);
    RoundingProbe::armed = true;
    // The settings window is new: Dear ImGui allocates for it inside the frame.
    mod.overlay.debugWindowOpen = true;
    mod.overlay.showSubtitle = true;
    mod.overlay.debugOutput = "Alpha";
    mod.update();
    RoundingProbe::armed = false;
    const unsigned short x87After = x87ControlWord();
    const unsigned mxcsrAfter = mxcsr();
    setX87ControlWord(x87Test);
    setMxcsr(mxcsrTest);
    mod.overlay.debugWindowOpen = false;
    imgui.endFrame();
    ImGui::SetAllocatorFunctions(oldAlloc, oldFree, oldUser);

    EXPECT_EQ(x87After, x87Before);
    EXPECT_EQ(mxcsrAfter, mxcsrBefore);
    ASSERT_FALSE(RoundingProbe::x87Seen.empty());
    EXPECT_THAT(RoundingProbe::x87Seen, ::testing::Each(static_cast<unsigned>(kNearest)));
    EXPECT_THAT(RoundingProbe::sseSeen, ::testing::Each(static_cast<unsigned>(kNearest)));
    const ImGuiWindow* box = HeadlessImGui::submitted("SubtitleOverlay");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size.x, boxWidth);
}

INSTANTIATE_TEST_SUITE_P(GameRounding, ModRuntimeRoundingTest,
                         ::testing::Values(GameModes{kTowardZero, kTowardZero},
                                           GameModes{kNearest, kTowardZero}, GameModes{kTowardZero, kNearest},
                                           GameModes{kUp, kDown}));

// --- Start-up ----------------------------------------------------------------

class ModRuntimeStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_subtitleSettings = SubtitleSettings{};
        ImGui::GetIO().ConfigFlags = ImGuiConfigFlags_NavEnableKeyboard;
    }
    void TearDown() override {
        g_subtitleSettings = SubtitleSettings{};
        dllPath[0] = '\0';
    }
    // Runs init with the plug-in at `path` and returns what it printed.
    std::string initAt(const std::string& path) {
        EXPECT_LT(path.size(), sizeof dllPath);
        std::snprintf(dllPath, sizeof dllPath, "%s", path.c_str());
        ::testing::internal::CaptureStdout();
        mod.init();
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
    HeadlessImGui imgui;
    ModRuntime mod;
};

TEST_F(ModRuntimeStartupTest, LoadsSubtitlesAndFontBesideThePlugin) {
    const TempFolder folder(L"orvanta-startup");
    folder.write(L"subtitles.json", R"({"0x00000a01": "<duration=5>Hello"})");
    folder.copyTestFont(L"subtitles.ttf");
    const std::string base = wideToUtf8(folder.path());

    const std::string out = initAt(base + "\\Orvanta.asi");

    EXPECT_THAT(out, HasSubstr("Font full path: " + base + "\\subtitles.ttf\n"));
    EXPECT_THAT(out, Not(HasSubstr("Font failed to load!")));
    EXPECT_TRUE(mod.handleVoiceline(kAlpha));
    const ImGuiIO& io = ImGui::GetIO();
    ASSERT_EQ(io.Fonts->Fonts.Size, 3);  // built-in, subtitles.ttf, and its glyph-index font
    EXPECT_EQ(g_subtitleSettings.font, io.Fonts->Fonts[1]);
    EXPECT_EQ(g_subtitleSettings.font->LegacySize, 30.0f);
    EXPECT_EQ(io.ConfigFlags, ImGuiConfigFlags_NoMouseCursorChange);

    // Dear ImGui's own settings file goes beside the plug-in too.
    EXPECT_STREQ(io.IniFilename, (base + "\\imgui.ini").c_str());

    // The subtitle is drawn in the loaded font, the rest in the built-in one.
    mod.overlay.debugWindowOpen = true;
    imgui.frame([&] { mod.update(); });
    EXPECT_TRUE(imgui.drew("Loaded font: yes"));
}

TEST_F(ModRuntimeStartupTest, MissingFilesLeaveNoSubtitlesAndTheBuiltInFont) {
    const TempFolder folder(L"orvanta-empty");
    const std::string base = wideToUtf8(folder.path());

    const std::string out = initAt(base + "\\Orvanta.asi");

    const std::string fontLine = "Font full path: " + base + "\\subtitles.ttf\n";
    ASSERT_THAT(out, HasSubstr(fontLine));
    EXPECT_THAT(out.substr(out.find(fontLine)), HasSubstr("Font failed to load!\n"));
    EXPECT_FALSE(mod.handleVoiceline(kAlpha));
    const ImGuiIO& io = ImGui::GetIO();
    ASSERT_EQ(io.Fonts->Fonts.Size, 1);
    EXPECT_EQ(g_subtitleSettings.font, io.Fonts->Fonts[0]);
}

struct PathCase {
    const char* plugin;
    const char* subtitles;
    const char* font;
};

class ModRuntimePathTest : public ModRuntimeStartupTest, public ::testing::WithParamInterface<PathCase> {};

// The subtitle loader names the file it could not open.
TEST_P(ModRuntimePathTest, FilesAreLookedForBesideThePluginPath) {
    const std::string out = initAt(GetParam().plugin);
    EXPECT_THAT(
        out, HasSubstr(std::string("[SubtitleEngine] FAILED to open file: ") + GetParam().subtitles + "\n"));
    EXPECT_THAT(out, HasSubstr(std::string("Font full path: ") + GetParam().font + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ModRuntimePathTest,
    ::testing::Values(PathCase{"C:\\no-such\\scripts\\Orvanta.asi", "C:\\no-such\\scripts\\subtitles.json",
                               "C:\\no-such\\scripts\\subtitles.ttf"},
                      PathCase{"C:/no-such/scripts/Orvanta.asi", "C:/no-such/scripts\\subtitles.json",
                               "C:/no-such/scripts\\subtitles.ttf"},
                      PathCase{"Orvanta.asi", "\\subtitles.json", "Orvanta.asi\\subtitles.ttf"}));

// --- Files beside the plug-in: the log, the voice lines heard, reloading -----

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PluginLog, StartsAfreshBesideThePluginWithTheVersion) {
    const TempFolder folder(L"orvanta-log");
    folder.write(L"Orvanta.log", "a line of the last session\n");
    std::snprintf(dllPath, sizeof dllPath, "%s\\Orvanta.asi", wideToUtf8(folder.path()).c_str());

    EXPECT_TRUE(startPluginLog());
    logMessage("Current Exe Version: %s\n", "DX9");
    stopLogFile();
    EXPECT_EQ(fileText(folder.path() + L"\\Orvanta.log"),
              std::string("Orvanta ") + ORVANTA_VERSION + "\nCurrent Exe Version: DX9\n");

    // A folder that cannot be written loses the log, nothing else.
    std::snprintf(dllPath, sizeof dllPath, "%s\\missing\\Orvanta.asi", wideToUtf8(folder.path()).c_str());
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(startPluginLog());
    logMessage("still logged\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr(std::string("Orvanta ") + ORVANTA_VERSION + "\n"));
    EXPECT_THAT(out, HasSubstr("Log file cannot be written: "));
    EXPECT_THAT(out, HasSubstr("still logged\n"));
    dllPath[0] = '\0';
}

class ModRuntimeFilesTest : public ModRuntimeStartupTest {
protected:
    void SetUp() override {
        ModRuntimeStartupTest::SetUp();
        g_AudioQueue.clear();
        mod.clock = [this] { return now; };
    }
    void TearDown() override {
        g_AudioQueue.clear();
        ModRuntimeStartupTest::TearDown();
    }
    void start(const std::string& subtitles) {
        folder.write(L"subtitles.json", subtitles);
        initAt(wideToUtf8(folder.path()) + "\\Orvanta.asi");
    }
    void frame() {
        imgui.frame([&] { mod.update(); });
    }
    // The subtitle drawn in the last frame, or empty.
    std::string subtitle() const {
        if (HeadlessImGui::submitted("SubtitleOverlay") == nullptr) return {};
        std::string text = imgui.drawnText();
        const size_t first = text.find_first_not_of(" \r\n");
        const size_t last = text.find_last_not_of(" \r\n");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    // Frames a second apart until `done` holds; the reading thread gets real
    // time between them. The line on screen must play on meanwhile.
    bool framesUntil(const std::function<bool()>& done, const std::string& onScreen,
                     milliseconds step = milliseconds(1000)) {
        for (int i = 0; i < 200; ++i) {
            now += step;
            frame();
            EXPECT_EQ(subtitle(), onScreen);
            if (done()) return true;
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }
    // Another identifier first: the one handled last would be dropped.
    void play(unsigned id) {
        g_AudioQueue.push(kNoSubtitle);
        g_AudioQueue.push(id);
        frame();
    }

    const TempFolder folder{L"orvanta-files"};
    Clock::time_point now{seconds(7000)};
};

TEST_F(ModRuntimeFilesTest, HeardIdentifiersAreShownAndLoggedWhenAsked) {
    start(R"({"0x00000a01": "<duration=5>Hello"})");
    g_subtitleSettings.logVoiceLines = true;
    now += milliseconds(1500);
    g_AudioQueue.push(kAlpha);
    g_AudioQueue.push(kAlpha);  // dropped as a repeat of the line on screen, but heard
    g_AudioQueue.push(kNoSubtitle);
    g_AudioQueue.push(kNoSubtitle);
    frame();
    EXPECT_EQ(subtitle(), "Hello");
    const TranslatorStatus& status = mod.overlay.status;
    EXPECT_TRUE(status.heardAny);
    EXPECT_EQ(status.lastHeardId, kNoSubtitle);
    EXPECT_FALSE(status.lastHeardHadSubtitle);
    const std::wstring log = folder.path() + L"\\Orvanta-voicelines.log";
    const std::string heard =
        "1.500 0x00000a01 subtitle\n1.500 0x00000a01 subtitle\n1.500 0x00000d04 missing\n1.500 0x00000d04 "
        "missing\n";
    EXPECT_EQ(fileText(log), heard);

    // Switched off: the window still says what was heard; the file stays as it was.
    g_subtitleSettings.logVoiceLines = false;
    g_AudioQueue.push(kAlpha);
    frame();
    EXPECT_EQ(status.lastHeardId, kAlpha);
    EXPECT_TRUE(status.lastHeardHadSubtitle);
    EXPECT_EQ(fileText(log), heard);
}

TEST_F(ModRuntimeFilesTest, VoiceLogThatCannotBeWrittenIsShownInTheWindow) {
    std::filesystem::create_directory(std::filesystem::path(folder.path()) / L"Orvanta-voicelines.log");
    start(R"({"0x00000a01": "<duration=5>Hello"})");
    g_subtitleSettings.logVoiceLines = true;
    mod.overlay.debugWindowOpen = true;
    g_AudioQueue.push(kAlpha);
    frame();
    frame();
    EXPECT_NE(mod.overlay.status.voiceLogProblem, "");
    EXPECT_TRUE(imgui.drew("Orvanta-voicelines.log cannot be written: ")) << imgui.drawnText();
    g_subtitleSettings.logVoiceLines = false;
    frame();
    EXPECT_EQ(mod.overlay.status.voiceLogProblem, "");
}

// A copy cut short keeps the table in use and says so; the whole file again
// reloads, and a line heard before plays again with the new table.
TEST_F(ModRuntimeFilesTest, ReloadOfAFileCutShortKeepsTheTable) {
    const std::string whole = R"({"0x00000a01": "<duration=900>Alpha", "0x00000b02": "<duration=900>Bravo"})";
    start(whole);
    const TranslatorStatus& status = mod.overlay.status;
    g_AudioQueue.push(kAlpha);
    frame();
    ASSERT_EQ(subtitle(), "Alpha");

    folder.write(L"subtitles.json", whole.substr(0, 30));
    EXPECT_TRUE(framesUntil([&] { return !status.reloadProblem.empty(); }, "Alpha"));
    EXPECT_EQ(status.reloadProblem, "the file is incomplete (it ends inside a string)");
    EXPECT_EQ(status.entryCount, 2u);
    mod.overlay.debugWindowOpen = true;
    frame();
    EXPECT_TRUE(imgui.drew("Not reloaded: the file is incomplete (it ends inside a string)"));
    mod.overlay.debugWindowOpen = false;
    g_AudioQueue.push(kBravo);
    frame();
    EXPECT_EQ(subtitle(), "Bravo") << "a line only the old file has";

    folder.write(L"subtitles.json", R"({"0x00000b02": "<duration=900>Bravo rewritten", "x": "y"})");
    mod.overlay.status.reloadRequested = true;
    EXPECT_TRUE(framesUntil([&] { return status.reloadProblem.empty(); }, "Bravo", milliseconds(0)));
    g_AudioQueue.push(kBravo);  // no other identifier between: after a reload it starts again
    frame();
    EXPECT_EQ(subtitle(), "Bravo rewritten");
}

TEST_F(ModRuntimeFilesTest, RewrittenFileIsReloadedWhileTheLinePlaysOn) {
    const std::wstring logFile = folder.path() + L"\\Orvanta.log";
    ASSERT_TRUE(startLogFile(wideToUtf8(logFile)));
    auto logged = [&](const std::string& line) { return fileText(logFile).find(line) != std::string::npos; };
    const std::string path = wideToUtf8(folder.path()) + "\\subtitles.json";
    const std::string failed = "[SubtitleEngine] Reload of " + path +
                               " failed: the file holds no entry; keeping the 3 entries in use\n";
    start(R"({"0x00000a01": "<duration=900>Alpha"})");
    const TranslatorStatus& status = mod.overlay.status;
    EXPECT_EQ(status.entryCount, 1u);
    EXPECT_EQ(status.lastLoadTime.size(), 8u) << status.lastLoadTime;
    play(kAlpha);
    ASSERT_EQ(subtitle(), "Alpha");

    folder.write(L"subtitles.json", R"({"0x00000a01": "<duration=900>Alpha rewritten",
        "0x00000b02": "<duration=900>Bravo", "orvanta:text-order": "unicode"})");
    EXPECT_TRUE(framesUntil([&] { return status.entryCount == 3; }, "Alpha"));
    EXPECT_EQ(mod.overlay.textOrder, TextOrder::Unicode);
    play(kAlpha);
    EXPECT_EQ(subtitle(), "Alpha rewritten");

    // A broken rewrite keeps the table in use.
    folder.write(L"subtitles.json", "{ }");
    EXPECT_TRUE(framesUntil([&] { return logged(failed); }, "Alpha rewritten"));
    EXPECT_EQ(status.entryCount, 3u);
    play(kBravo);
    EXPECT_EQ(subtitle(), "Bravo");

    // The button reloads at once, with no change to wait for.
    folder.write(L"subtitles.json", R"({"0x00000a01": "<duration=900>Alpha again"})");
    mod.overlay.status.reloadRequested = true;
    EXPECT_TRUE(framesUntil([&] { return status.entryCount == 1; }, "Bravo", milliseconds(0)));
    EXPECT_FALSE(status.reloadRequested);
    EXPECT_EQ(mod.overlay.textOrder, TextOrder::Basic);
    play(kAlpha);
    EXPECT_EQ(subtitle(), "Alpha again");

    stopLogFile();
    EXPECT_TRUE(
        logged("[SubtitleEngine] Reloaded " + path + ": 3 entries\n[SubtitleEngine] Text mode: unicode\n"));
    EXPECT_TRUE(logged("[SubtitleEngine] Reload of " + path + " requested\n"));
    EXPECT_TRUE(
        logged("[SubtitleEngine] Reloaded " + path + ": 1 entries\n[SubtitleEngine] Text mode: basic\n"));
}

}  // namespace

// --- A folder outside the ANSI code page -------------------------------------

namespace {

bool fitsAnsiCodePage(const std::wstring& text) {
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, &lossy);
    return !lossy;
}

// Runs `program` with its standard output in `outputFile`; false when it could not be run.
bool runProgram(const std::wstring& program, const std::wstring& outputFile) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(output);
    if (!started) return false;
    const bool finished = WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return finished;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ModRuntimeNonAnsiFolder, StartUpFindsSubtitlesAndFont) {
    const TempFolder folder(L"orvanta-\u5b57\u5e55-\u03a9\u03bc\u03ad\u03b3\u03b1-\u0421\u0443\u0431");
    ASSERT_FALSE(fitsAnsiCodePage(folder.path())) << "the folder name must be one the ANSI code page loses";
    folder.write(L"subtitles.json", R"({"0x00000a01": "<duration=5>Hello"})");
    ASSERT_TRUE(folder.copyTestFont(L"subtitles.ttf"));

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path probe =
        std::filesystem::path(self).parent_path() / L"mod_runtime_startup_probe.exe";
    const std::wstring copy = folder.path() + L"\\Orvanta-probe.exe";
    ASSERT_TRUE(CopyFileW(probe.c_str(), copy.c_str(), FALSE)) << "build the probe program first";

    const std::wstring outputFile = folder.path() + L"\\probe-output.txt";
    ASSERT_TRUE(runProgram(copy, outputFile));
    std::string out = readFile(outputFile);
    std::erase(out, '\r');

    EXPECT_THAT(out, HasSubstr("Font full path: " + wideToUtf8(folder.path()) + "\\subtitles.ttf\n"));
    EXPECT_THAT(out, HasSubstr("subtitle: <duration=5>Hello\n"));
    EXPECT_THAT(out, HasSubstr("subtitle font: loaded\n"));
}
