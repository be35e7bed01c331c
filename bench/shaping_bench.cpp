// ShapingEngine::render_ref against GNU FriBidi doing the comparable job on the
// same subtitle lines: fribidi_log2vis, which runs the bidirectional algorithm
// and shapes with FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC (presentation
// forms and lam-alef ligatures). render_ref works in place, so each of its
// iterations also copies the line, as the overlay hands it a fresh string.
#include <benchmark/benchmark.h>
#include <fribidi/fribidi.h>

#include <string>
#include <vector>

#include "overlay/shaping_engine.h"
#include "subtitle_lines.h"

namespace {

const std::wstring* line_of(const benchmark::State& state) {
    switch (state.range(0)) {
        case 0:
            return &kArabic40;
        case 1:
            return &kArabic200;
        default:
            return &kLatin200;
    }
}

void label(benchmark::State& state, const std::wstring& line) {
    const bool arabic = &line != &kLatin200;
    state.SetLabel(std::string(arabic ? "Arabic " : "Latin ") + std::to_string(line.size()));
}

void BM_RenderRef(benchmark::State& state) {
    const std::wstring& line = *line_of(state);
    label(state, line);
    for (auto _ : state) {
        std::wstring text = line;
        ShapingEngine::render_ref(text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
}

void BM_FriBidiLog2Vis(benchmark::State& state) {
    const std::wstring& line = *line_of(state);
    label(state, line);
    const std::vector<FriBidiChar> logical(line.begin(), line.end());
    const auto length = static_cast<FriBidiStrIndex>(logical.size());
    std::vector<FriBidiChar> visual(logical.size() + 1);

    // Make sure the comparison is fair: FriBidi must really shape here.
    FriBidiParType base = FRIBIDI_PAR_ON;
    fribidi_log2vis(logical.data(), length, &base, visual.data(), nullptr, nullptr, nullptr);
    bool shaped = false;
    for (const FriBidiChar c : visual) shaped = shaped || (c >= 0xFE70 && c <= 0xFEFF);
    if (&line != &kLatin200 && !shaped) {
        state.SkipWithError("fribidi_log2vis did not shape");
        return;
    }

    for (auto _ : state) {
        base = FRIBIDI_PAR_ON;
        benchmark::DoNotOptimize(
            fribidi_log2vis(logical.data(), length, &base, visual.data(), nullptr, nullptr, nullptr));
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_RenderRef)->DenseRange(0, 2);
BENCHMARK(BM_FriBidiLog2Vis)->DenseRange(0, 2);

BENCHMARK_MAIN();
