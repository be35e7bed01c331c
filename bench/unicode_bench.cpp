// The Unicode text mode against the basic mode on the same subtitle lines:
// ShapingEngine::render_ref alone (on a fresh copy of the wide line, as the
// overlay hands it one), the whole basic mode (UTF-8 to UTF-16, render_ref
// and back) and the whole Unicode mode (UTF-8 to code points, FriBidi's
// reordering, shaping and mark removal, and back), which is what the overlay
// runs once per drawn frame.
#include <benchmark/benchmark.h>

#include <string>

#include "overlay/shaping_engine.h"
#include "overlay/text_display.h"

namespace {

// 40 code units: a lam-alef, a damma and a full stop.
const std::wstring kArabic40 = L"لا أعرف إلى أين ذهب الجميعُ بعد المعركة.";

// 200 code units: three sentences with a number, Arabic commas and marks.
const std::wstring kArabic200 =
    L"هل سمعت؟ الحراس يقولون إن 25 رجلاً عبروا الجسر قبل الفجر، ولم يرهم أحد منذ ذلك الحين. "
    L"علينا أن نغادر المدينة الليلة قبل أن تُغلق البوابات، فالطريق إلى الشمال طويل والثلج لا يرحم أحداً. "
    L"هيا بنا يا أخي.";

const std::wstring kLatin200 =
    L"I don't know where everyone went after the battle. Did you hear? The guards say 25 men crossed a "
    L"bridge at dawn, and nobody has seen them since. We must leave the city tonight, before the gates "
    L"close.";

const std::wstring& lineOf(benchmark::State& state) {
    const std::wstring& line = state.range(0) == 0 ? kArabic40 : state.range(0) == 1 ? kArabic200 : kLatin200;
    state.SetLabel(std::string(&line == &kLatin200 ? "Latin " : "Arabic ") + std::to_string(line.size()));
    return line;
}

void BM_RenderRef(benchmark::State& state) {
    const std::wstring& line = lineOf(state);
    for (auto _ : state) {
        std::wstring text = line;
        ShapingEngine::render_ref(text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
}

void runMode(benchmark::State& state, TextOrder order) {
    const std::string line = utf16ToUtf8(lineOf(state));
    for (auto _ : state) {
        std::string shown = displayText(line, order);
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
}

void BM_BasicMode(benchmark::State& state) { runMode(state, TextOrder::Basic); }
void BM_UnicodeMode(benchmark::State& state) { runMode(state, TextOrder::Unicode); }

}  // namespace

BENCHMARK(BM_RenderRef)->DenseRange(0, 2);
BENCHMARK(BM_BasicMode)->DenseRange(0, 2);
BENCHMARK(BM_UnicodeMode)->DenseRange(0, 2);

BENCHMARK_MAIN();
