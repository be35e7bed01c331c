// orvanta-check on a generated subtitles.json of 100,000 entries (about
// 12 MB): Latin and Arabic texts with duration and wait tags, some escapes,
// and a few problems of each kind so every rule runs. Timed as the program
// runs, from the file name to the printed report (without --font), and the
// checks alone on bytes already read. The goal is under 2 s natively. Also
// 100 MB of "{", which holds no entry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "subtitle_checker.h"

namespace {

constexpr unsigned int kEntries = 100000;

const char* const kWords[] = {"the",
                              "guard",
                              "is",
                              "watching",
                              "north",
                              "gate",
                              "we",
                              "must",
                              "move",
                              "now",
                              "quiet",
                              "follow",
                              "me",
                              "light",
                              "fire",
                              "captain",
                              "hold",
                              "your",
                              "ground",
                              "river",
                              "bridge",
                              "night",
                              "enemy",
                              "ready",
                              "\xd8\xa7\xd9\x84\xd8\xad\xd8\xa7\xd8\xb1\xd8\xb3",
                              "\xd9\x8a\xd8\xb1\xd8\xa7\xd9\x82\xd8\xa8",
                              "\\u0645\\u0631"};

std::uint32_t g_seed = 12345;
std::uint32_t nextRandom(std::uint32_t below) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return (g_seed >> 8) % below;
}

std::string sentence(std::size_t words) {
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        if (i) text += ' ';
        text += kWords[nextRandom(sizeof kWords / sizeof kWords[0])];
    }
    return text;
}

const std::string& generatedFile() {
    static const std::string file = [] {
        std::string bytes = "{\n";
        char key[16];
        for (unsigned int i = 0; i < kEntries; ++i) {
            std::snprintf(key, sizeof key, "0x%08x", 0x1A000000u + i);
            bytes += "  \"";
            bytes += key;
            bytes += "\": \"";
            switch (i % 10) {
                case 0:  // no duration tag
                    bytes += sentence(8);
                    break;
                case 1:  // a comma in the duration, an unknown tag
                    bytes += "<duration=3,5><i>" + sentence(8) + "</i>";
                    break;
                case 2:  // two lines
                    bytes += "<duration=4>" + sentence(6) + "\\n" + sentence(6);
                    break;
                default:
                    bytes += "<duration=" + std::to_string(3 + i % 4) + ">" + sentence(8) +
                             "<wait=" + std::to_string(1 + i % 3) + ".5>" + sentence(6);
            }
            bytes += i + 1 == kEntries ? "\"\n" : "\",\n";
        }
        bytes += "}\n";
        return bytes;
    }();
    return file;
}

void BM_CheckBytes(benchmark::State& state) {
    const std::string& bytes = generatedFile();
    std::size_t findings = 0;
    for (auto _ : state) {
        CheckOutcome outcome = checkSubtitleBytes(bytes, CheckOptions{}, nullptr, nullptr);
        findings = outcome.findings.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_CheckBytes)->Unit(benchmark::kMillisecond);

void BM_CheckProgram(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "orvanta_checker_bench.json";
    std::ofstream(path, std::ios::binary) << generatedFile();
    const std::vector<std::string> arguments = {path.string()};
    std::size_t printed = 0;
    for (auto _ : state) {
        std::string out, err;
        benchmark::DoNotOptimize(runCheck(arguments, out, err));
        printed = out.size();
    }
    state.counters["report_MB"] = static_cast<double>(printed) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_CheckProgram)->Unit(benchmark::kMillisecond);

// Degenerate input that holds no entry: 100 MB of "{", stepped over by the
// scanner without a pair to read.
void BM_CheckBraces(benchmark::State& state) {
    const std::string bytes(100u * 1000 * 1000, '{');
    for (auto _ : state) {
        CheckOutcome outcome = checkSubtitleBytes(bytes, CheckOptions{}, nullptr, nullptr);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_CheckBraces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
