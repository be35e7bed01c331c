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
#include "subtitle_lines.h"

namespace {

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
