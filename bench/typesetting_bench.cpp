// Typesetting a subtitle line with FriBidi and HarfBuzz in Noto Naskh Arabic:
// once per line when it is first shown (decoding, embedding levels, runs,
// HarfBuzz's shaping of each run), the line's layout in drawn order, and what
// a frame pays for a line already typeset (the cache's look-up).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "overlay/line_layout.h"
#include "overlay/paragraph_typesetter.h"
#include "overlay/shaping_font.h"
#include "overlay/text_display.h"
#include "overlay/typeset_cache.h"
#include "subtitle_lines.h"

namespace {

// Loads the font file once, in 64 KiB chunks, on the first call; later calls reuse that result,
// and the pointer is null whenever load returns false, so every benchmark can skip instead of
// typesetting with an unloaded font.
const ShapingFont* naskh() {
    static ShapingFont font;
    static const bool loaded = [] {
        std::string bytes;
        if (std::FILE* file = std::fopen(ORVANTA_BENCH_FONT, "rb")) {
            char chunk[65536];
            for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
                bytes.append(chunk, got);
            std::fclose(file);
        }
        std::string problem;
        return font.load(std::move(bytes), problem);
    }();
    return loaded ? &font : nullptr;
}

// The UTF-8 copies are made once and shared by all runs; the argument picks the line (0 kArabic40,
// 1 kArabic200, 2 kLatin200), and the label counts its wide code units, e.g. "Arabic 40". The
// array is indexed by the argument directly, so it must stay within 0..2.
const std::string& lineOf(benchmark::State& state) {
    static const std::string lines[] = {utf16ToUtf8(kArabic40), utf16ToUtf8(kArabic200),
                                        utf16ToUtf8(kLatin200)};
    const std::wstring& wide = state.range(0) == 0 ? kArabic40 : state.range(0) == 1 ? kArabic200 : kLatin200;
    state.SetLabel(std::string(&wide == &kLatin200 ? "Latin " : "Arabic ") + std::to_string(wide.size()));
    return lines[state.range(0)];
}

// Each iteration typesets the line from scratch, with the language "ar" even for the Latin line,
// which is the cost paid when a line is first shown.
void BM_TypesetParagraph(benchmark::State& state) {
    const ShapingFont* font = naskh();
    if (font == nullptr) return state.SkipWithError(ORVANTA_BENCH_FONT " is missing: run scripts/setup.sh");
    const std::string& line = lineOf(state);
    for (auto _ : state) {
        ShapedParagraph paragraph = typesetParagraph(*font, line, "ar");
        benchmark::DoNotOptimize(paragraph.glyphs.data());
    }
}

void BM_LayoutLine(benchmark::State& state) {
    const ShapingFont* font = naskh();
    if (font == nullptr) return state.SkipWithError(ORVANTA_BENCH_FONT " is missing: run scripts/setup.sh");
    // Typesetting is done once outside the loop, so only the layout of the whole text, from 0 to
    // its end, is timed.
    const ShapedParagraph paragraph = typesetParagraph(*font, lineOf(state), "ar");
    for (auto _ : state) {
        LineLayout line = layoutLine(paragraph, 0, paragraph.text.size());
        benchmark::DoNotOptimize(line.glyphs.data());
    }
}

void BM_CachedSubtitle(benchmark::State& state) {
    const ShapingFont* font = naskh();
    if (font == nullptr) return state.SkipWithError(ORVANTA_BENCH_FONT " is missing: run scripts/setup.sh");
    TypesetCache cache(*font);
    const std::string& line = lineOf(state);
    // This first call fills the cache, so the loop times only hits on an already typeset line.
    cache.typeset(line, "ar");
    for (auto _ : state) benchmark::DoNotOptimize(cache.typeset(line, "ar").data());
}

}  // namespace

// DenseRange(0, 2) runs arguments 0, 1 and 2, one for each line lineOf can return.
BENCHMARK(BM_TypesetParagraph)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutLine)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachedSubtitle)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
