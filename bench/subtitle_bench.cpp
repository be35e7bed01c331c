// The subtitle database and the voice-line queue under load: loading a
// generated subtitles.json of 100,000 entries (about 10 MB, Latin and Arabic
// texts with duration and wait tags), the same file parsed by nlohmann::json
// into a plain map for comparison, lookups of found and missing lines, and a
// queue push/pop pair.
//
// A load is timed from the file to the filled table; freeing the table
// happens outside the timing: a game loads once and keeps the table.
// The load benchmarks also report memory: "table" is what the loaded table
// holds, "peak" the most held at once during the load (the file's bytes
// included), both as bytes asked of the allocator and as multiples of the
// file's size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "core/audio_system.h"
#include "subtitles/subtitle_core.h"

namespace {

// Bytes held through operator new, and the most held at once since the last mark.
std::size_t g_held = 0;
std::size_t g_peak = 0;

constexpr unsigned int kEntries = 100000;
constexpr unsigned int kFirstId = 0x1A000000u;

const char* const kLatin[] = {"the",  "guard", "is",     "watching", "north",  "gate",  "we",    "must",
                              "move", "now",   "quiet",  "follow",   "me",     "light", "fire",  "captain",
                              "hold", "your",  "ground", "river",    "bridge", "night", "enemy", "ready"};
const char* const kArabic[] = {"\xd8\xa7\xd9\x84\xd8\xad\xd8\xa7\xd8\xb1\xd8\xb3",  // guard
                               "\xd9\x8a\xd8\xb1\xd8\xa7\xd9\x82\xd8\xa8",          // watches
                               "\xd8\xa7\xd9\x84\xd8\xa8\xd9\x88\xd8\xa7\xd8\xa8\xd8\xa9",
                               "\xd8\xa7\xd9\x84\xd8\xb4\xd9\x85\xd8\xa7\xd9\x84\xd9\x8a\xd8\xa9",
                               "\xd9\x8a\xd8\xac\xd8\xa8",
                               "\xd8\xa3\xd9\x86",
                               "\xd9\x86\xd8\xaa\xd8\xad\xd8\xb1\xd9\x83",
                               "\xd8\xa7\xd9\x84\xd8\xa2\xd9\x86",
                               "\xd8\xa8\xd9\x87\xd8\xaf\xd9\x88\xd8\xa1",
                               "\xd8\xa7\xd8\xaa\xd8\xa8\xd8\xb9\xd9\x86\xd9\x8a",
                               "\xd9\x84\xd8\xa7",
                               "\xd9\x86\xd8\xa7\xd8\xb1"};

std::uint32_t g_seed = 12345;
std::uint32_t nextRandom(std::uint32_t below) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return (g_seed >> 8) % below;
}

template <std::size_t N>
void sentence(std::string& out, const char* const (&words)[N], unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += words[nextRandom(N)];
    }
    out += '.';
}

std::string makeFile() {
    std::string file = "{\n";
    char key[32];
    for (unsigned int i = 0; i < kEntries; ++i) {
        // Keys in the alternative form, as translators often write them.
        std::snprintf(key, sizeof key, "  \"0x%08x\": \"", ((kFirstId + i) & 0x0FFFFFFFu) | 0x20000000u);
        file += key;
        std::snprintf(key, sizeof key, "<duration=%u.%u>", 2 + nextRandom(6), nextRandom(10));
        file += key;
        const bool arabic = nextRandom(2) == 0;
        const unsigned int first = 3 + nextRandom(4), second = 3 + nextRandom(4);
        arabic ? sentence(file, kArabic, first) : sentence(file, kLatin, first);
        std::snprintf(key, sizeof key, "<wait=%u.5>", 1 + nextRandom(3));
        file += key;
        if (nextRandom(8) == 0) file += "\\\"";
        arabic ? sentence(file, kLatin, second) : sentence(file, kArabic, second);
        if (nextRandom(8) == 0) file += "\\n";
        file += i + 1 < kEntries ? "\",\n" : "\"\n";
    }
    file += "}\n";
    return file;
}

struct BenchFile {
    std::string path;
    std::size_t size = 0;
    BenchFile() {
        path = (std::filesystem::temp_directory_path() / "orvanta_subtitle_bench.json").string();
        const std::string bytes = makeFile();
        std::ofstream(path, std::ios::binary) << bytes;
        size = bytes.size();
    }
    ~BenchFile() { std::remove(path.c_str()); }
};

const BenchFile& benchFile() {
    static const BenchFile file;
    return file;
}

// The load prints its result line on standard output, which the benchmark's
// table shares: keep it off the table while the loop runs.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved;
};

std::unordered_map<std::string, std::string> loadWithNlohmann(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return nlohmann::json::parse(bytes).get<std::unordered_map<std::string, std::string>>();
}

template <typename Load>
void reportMemory(benchmark::State& state, Load load) {
    const std::size_t before = g_held;
    g_peak = g_held;
    const std::size_t mallocBefore = mallinfo2().uordblks;
    const auto table = load();
    const double size = static_cast<double>(benchFile().size);
    state.counters["table_MB"] = static_cast<double>(g_held - before) / 1e6;
    state.counters["table_x_file"] = static_cast<double>(g_held - before) / size;
    state.counters["malloc_x_file"] = static_cast<double>(mallinfo2().uordblks - mallocBefore) / size;
    state.counters["peak_x_file"] = static_cast<double>(g_peak - before) / size;
    state.counters["entries"] = static_cast<double>(table.size());
}

void BM_SubtitleLoad(benchmark::State& state) {
    const BenchFile& file = benchFile();
    QuietStdout quiet;
    for (auto _ : state) {
        auto engine = std::make_unique<SubtitleEngine>();
        benchmark::DoNotOptimize(engine->load(file.path));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
    reportMemory(state, [&] {
        SubtitleEngine engine;
        engine.load(file.path);
        return std::move(engine.entries);
    });
}
BENCHMARK(BM_SubtitleLoad)->Unit(benchmark::kMillisecond);

void BM_NlohmannLoad(benchmark::State& state) {
    const BenchFile& file = benchFile();
    for (auto _ : state) {
        auto table =
            std::make_unique<std::unordered_map<std::string, std::string>>(loadWithNlohmann(file.path));
        benchmark::DoNotOptimize(table);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
    reportMemory(state, [&] { return loadWithNlohmann(file.path); });
}
BENCHMARK(BM_NlohmannLoad)->Unit(benchmark::kMillisecond);

const SubtitleEngine& loadedEngine() {
    static const SubtitleEngine engine = [] {
        SubtitleEngine loaded;
        QuietStdout quiet;
        loaded.load(benchFile().path);
        return loaded;
    }();
    return engine;
}

void BM_GetSegmentsFound(benchmark::State& state) {
    const SubtitleEngine& engine = loadedEngine();
    unsigned int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.getSegments(kFirstId + i));
        i = (i + 7919) % kEntries;
    }
}
BENCHMARK(BM_GetSegmentsFound);

void BM_GetSegmentsMissing(benchmark::State& state) {
    const SubtitleEngine& engine = loadedEngine();
    unsigned int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.getSegments(kFirstId + kEntries + i));
        i = (i + 7919) % kEntries;
    }
}
BENCHMARK(BM_GetSegmentsMissing);

void BM_QueuePushPop(benchmark::State& state) {
    AudioQueue queue;
    unsigned int id = 1;
    for (auto _ : state) {
        queue.push(id++);
        benchmark::DoNotOptimize(queue.pop());
    }
}
BENCHMARK(BM_QueuePushPop);

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_held += malloc_usable_size(p);
    if (g_held > g_peak) g_peak = g_held;
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_held -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

BENCHMARK_MAIN();
