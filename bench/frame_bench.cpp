// What the plug-in does in one frame, natively: drain the voice-line queue,
// tick the timeline twice, hand the text to the subtitle window, and Dear
// ImGui's frame up to its draw data (a headless renderer side: no GPU work).
//
//   NoSubtitle      the frame with nothing to show
//   Subtitle        a two-line, 200-character Arabic text at font scale 2
//                   with an outline of 0, 2 (the goal's case) or 4 px, shaped
//                   and measured once and kept; at that scale each line is
//                   wider than the 1920 px display allows and is broken in two
//   SubtitleUncached the same with the text broken, shaped and measured every
//                   frame (a new subtitle window each frame), for comparison
//   SubtitleWrapped one 200-character Arabic line (no line break of its own)
//                   with a 2 px outline, broken into lines by the plug-in,
//                   kept, and (Uncached) broken anew every frame
//   SubtitleTypeset the two-line text with a 2 px outline in the Unicode text
//                   mode, typeset with HarfBuzz once and kept, drawn by glyph
//                   index
//   SettingsWindow  the settings window open, previewing the same text
//
// The subtitle font is DejaVu Sans (the stand-in game's), loaded at 30 px.
// Goals: the subtitle frame under 1 % of a 60 fps frame (167 us), the
// settings window under 5 % (833 us).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/subtitle_settings.h"
#include "core/audio_system.h"
#include "headless_imgui.h"
#include "overlay/settings_window.h"
#include "overlay/subtitle_font.h"
#include "overlay/subtitle_window.h"
#include "subtitles/subtitle_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kArabicWords[] = {
    "\xd8\xa7\xd9\x84\xd8\xad\xd8\xa7\xd8\xb1\xd8\xb3",                  // the guard
    "\xd9\x8a\xd8\xb1\xd8\xa7\xd9\x82\xd8\xa8",                          // watches
    "\xd8\xa7\xd9\x84\xd8\xa8\xd9\x88\xd8\xa7\xd8\xa8\xd8\xa9",          // the gate
    "\xd8\xa7\xd9\x84\xd8\xb4\xd9\x85\xd8\xa7\xd9\x84\xd9\x8a\xd8\xa9",  // northern
    "\xd9\x8a\xd8\xac\xd8\xa8",
    "\xd8\xa3\xd9\x86",                          // must, that
    "\xd9\x86\xd8\xaa\xd8\xad\xd8\xb1\xd9\x83",  // we move
    "\xd8\xa7\xd9\x84\xd8\xa2\xd9\x86"};         // now

// Two lines of about 100 characters (code points) each.
std::string arabicSubtitle() {
    std::string text;
    for (int line = 0; line < 2; ++line) {
        int characters = 0;
        for (int word = 0; characters < 100; ++word) {
            const std::string w = kArabicWords[(word + line * 3) % std::size(kArabicWords)];
            if (characters > 0) {
                text += ' ';
                ++characters;
            }
            text += w;
            characters += static_cast<int>(w.size() / 2);  // two bytes a letter
        }
        if (line == 0) text += '\n';
    }
    return text;
}

// The same words as one line of about 200 characters.
std::string arabicLine() {
    std::string text = arabicSubtitle();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// A headless Dear ImGui with the subtitle font, the look of the benchmark,
// and a playing line.
struct Frame {
    Frame() : imgui(ImVec2(1920.0f, 1080.0f), false) {
        static const ImWchar ranges[] = {0x0001, 0xFFFF, 0};
        ImGuiIO& io = ImGui::GetIO();
        ImFont* fallback = io.Fonts->AddFontDefault();
        g_subtitleSettings = SubtitleSettings{};
        g_subtitleSettings.font =
            std::filesystem::exists(ORVANTA_BENCH_FONT)
                ? io.Fonts->AddFontFromFileTTF(ORVANTA_BENCH_FONT, 30.0f, nullptr, ranges)
                : fallback;
        g_subtitleSettings.fontScale = 2.0f;
        g_subtitleSettings.outlineSize = 2.0f;
        g_subtitleSettings.position = ImVec2(960.0f, 980.0f);
        text = arabicSubtitle();
    }

    void play() { runtime.start({SubtitleSegment{text, 0.0}}, std::chrono::hours(1)); }
    void play(const std::string& line) { runtime.start({SubtitleSegment{line, 0.0}}, std::chrono::hours(1)); }

    // The runtime's part of a frame, then the subtitle through `window`.
    void run(SubtitleWindow& window) {
        for (unsigned int id = queue.pop(); id != 0; id = queue.pop()) benchmark::DoNotOptimize(id);
        runtime.update(Clock::now());
        const bool visible = runtime.active();
        const std::string shown = runtime.currentText();
        if (visible) window.draw(shown, order, language);
        runtime.update(Clock::now());
    }

    // The subtitle font for the Unicode text mode.
    void typeset() {
        std::ifstream file(ORVANTA_BENCH_FONT, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        typesetting = addTypesettingFont(*ImGui::GetIO().Fonts, bytes);
        g_subtitleSettings.typesettingFont = typesetting.get();
        order = TextOrder::Unicode;
        language = "ar";
    }

    HeadlessImGui imgui;
    std::unique_ptr<TypesettingFont> typesetting;
    TextOrder order = TextOrder::Basic;
    std::string language;
    AudioQueue queue;
    SubtitleRuntime runtime;
    std::string text;
};

void warmUp(Frame& frame, SubtitleWindow& window) {
    for (int i = 0; i < 5; ++i) frame.imgui.frame([&] { frame.run(window); });
}

void BM_FrameNoSubtitle(benchmark::State& state) {
    Frame frame;
    SubtitleWindow window;
    warmUp(frame, window);
    for (auto _ : state) frame.imgui.frame([&] { frame.run(window); });
}
BENCHMARK(BM_FrameNoSubtitle)->Unit(benchmark::kMicrosecond);

void BM_FrameSubtitle(benchmark::State& state) {
    Frame frame;
    g_subtitleSettings.outlineSize = static_cast<float>(state.range(0));
    frame.play();
    SubtitleWindow window;
    warmUp(frame, window);
    for (auto _ : state) frame.imgui.frame([&] { frame.run(window); });
}
BENCHMARK(BM_FrameSubtitle)->ArgName("outline")->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_FrameSubtitleUncached(benchmark::State& state) {
    Frame frame;
    frame.play();
    SubtitleWindow warm;
    warmUp(frame, warm);
    for (auto _ : state)
        frame.imgui.frame([&] {
            SubtitleWindow window;
            frame.run(window);
        });
}
BENCHMARK(BM_FrameSubtitleUncached)->Unit(benchmark::kMicrosecond);

void BM_FrameSubtitleWrapped(benchmark::State& state) {
    Frame frame;
    frame.play(arabicLine());
    SubtitleWindow window;
    warmUp(frame, window);
    for (auto _ : state) frame.imgui.frame([&] { frame.run(window); });
}
BENCHMARK(BM_FrameSubtitleWrapped)->Unit(benchmark::kMicrosecond);

void BM_FrameSubtitleWrappedUncached(benchmark::State& state) {
    Frame frame;
    frame.play(arabicLine());
    SubtitleWindow warm;
    warmUp(frame, warm);
    for (auto _ : state)
        frame.imgui.frame([&] {
            SubtitleWindow window;
            frame.run(window);
        });
}
BENCHMARK(BM_FrameSubtitleWrappedUncached)->Unit(benchmark::kMicrosecond);

void BM_FrameSubtitleTypeset(benchmark::State& state) {
    Frame frame;
    frame.typeset();
    if (!frame.typesetting) {
        state.SkipWithError("the subtitle font is missing");
        return;
    }
    frame.play();
    SubtitleWindow window;
    warmUp(frame, window);
    for (auto _ : state) frame.imgui.frame([&] { frame.run(window); });
    g_subtitleSettings.typesettingFont = nullptr;
}
BENCHMARK(BM_FrameSubtitleTypeset)->Unit(benchmark::kMicrosecond);

void BM_FrameSettingsWindow(benchmark::State& state) {
    Frame frame;
    SubtitleWindow window;
    bool open = true, showSubtitle = true;
    std::string preview = frame.text;
    const FontStatus font{"subtitles.ttf", true, "", "subtitles.ttf"};
    TranslatorStatus status;
    const SaveOutcome save;
    const SettingsWindowModel model{open, showSubtitle, preview, font, status, TextOrder::Basic,
                                    save, "F1",         false};
    auto body = [&] {
        frame.run(window);
        drawSettingsWindow(model);
        window.draw(preview, TextOrder::Basic);
    };
    for (int i = 0; i < 5; ++i) frame.imgui.frame(body);
    for (auto _ : state) frame.imgui.frame(body);
}
BENCHMARK(BM_FrameSettingsWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
