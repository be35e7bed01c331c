// Reloading a 100,000-entry subtitles.json (about 12 MB) while frames go on:
// what the reload costs the render thread's frame. Frames are paced at 60 per
// second on the steady clock; each one runs what the plug-in runs for the
// reload (the look at most once a second, the hand-over of a finished table,
// the swap, and handing the old table to the reading thread to free) and is
// timed. The file is rewritten between two frames, outside the timing.
//
// Counters, in microseconds: the slowest and the mean frame in the second
// before the rewrite ("before_*") and from the rewrite to the frame after the
// swap ("during_*"), the frame that swapped ("swap_us"), and the milliseconds
// from the rewrite to the swap ("reload_ms": two looks a second apart, then
// the read on its own thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "subtitles/subtitle_reloader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned int kEntries = 100000;
constexpr auto kFrame = std::chrono::microseconds(16667);

std::string makeFile(const char* variant) {
    std::string file = "{\n";
    char entry[200];
    for (unsigned int i = 0; i < kEntries; ++i) {
        std::snprintf(entry, sizeof entry,
                      "  \"0x%08x\": \"<duration=4.5>%s line %u of the guard at the north gate, "
                      "<wait=2.5>\\u0627\\u0644\\u062d\\u0627\\u0631\\u0633 ready for the night.\"%s\n",
                      0x1A000000u + i, variant, i, i + 1 < kEntries ? "," : "");
        file += entry;
    }
    return file + "}\n";
}

struct FrameTimes {
    std::vector<double> micros;
    double max() const { return micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end()); }
    double mean() const {
        double sum = 0;
        for (double m : micros) sum += m;
        return micros.empty() ? 0 : sum / static_cast<double>(micros.size());
    }
};

void BM_FramesAroundReload(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "orvanta_reload_bench.json").string();
    const std::string first = makeFile("First"), second = makeFile("Other");
    std::ofstream(path, std::ios::binary) << first;

    for (auto _ : state) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << first;
        SubtitleTable table = readSubtitleTable(path).entries;
        SubtitleReloader reloader(path);
        reloader.watchFrom(Clock::now());

        FrameTimes before, during;
        double swapMicros = 0;
        Clock::time_point rewritten{}, swapped{};
        Clock::time_point next = Clock::now();
        for (int frame = 0;; ++frame) {
            if (frame == 60) {
                std::ofstream(path, std::ios::binary | std::ios::trunc)
                    << (state.iterations() % 2 ? first : second);
                rewritten = Clock::now();
            }
            const Clock::time_point start = Clock::now();
            std::optional<SubtitleReload> reload = reloader.poll(start, false);
            bool swappedNow = false;
            if (reload && reload->outcome == SubtitleReload::Outcome::Loaded) {
                table.swap(reload->entries);
                reloader.retire(std::move(reload->entries));
                swappedNow = true;
            }
            const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            (frame < 60 ? before : during).micros.push_back(micros);
            if (swappedNow) {
                swapMicros = micros;
                swapped = Clock::now();
            }
            if (swapped != Clock::time_point{} || frame > 60 * 30) break;
            next += kFrame;
            std::this_thread::sleep_until(next);
        }
        benchmark::DoNotOptimize(table.size());
        state.counters["before_max_us"] = before.max();
        state.counters["before_mean_us"] = before.mean();
        state.counters["during_max_us"] = during.max();
        state.counters["during_mean_us"] = during.mean();
        state.counters["swap_us"] = swapMicros;
        state.counters["reload_ms"] = std::chrono::duration<double, std::milli>(swapped - rewritten).count();
        state.counters["entries"] = static_cast<double>(table.size());
    }
    std::remove(path.c_str());
}

BENCHMARK(BM_FramesAroundReload)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
