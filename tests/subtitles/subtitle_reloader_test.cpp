// Reloading subtitles.json: when the reloader looks and reads, driven by a
// constructed clock and file looks; and the reading itself on real files.
#include "subtitles/subtitle_reloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/path_utf8.h"

namespace {

using Clock = SubtitleReloader::Clock;
using std::chrono::milliseconds;

// Every instant in these tests is an offset from this point, an hour past the clock's epoch.
const Clock::time_point kOrigin{std::chrono::hours(1)};

// Polls at `now` until the reload in progress is handed out.
std::optional<SubtitleReload> finish(SubtitleReloader& reloader, Clock::time_point now) {
    // Polling is bounded at 10000 attempts a millisecond apart, so a read that never finishes
    // fails the test with nullopt instead of hanging it.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        if (std::optional<SubtitleReload> reload = reloader.poll(now, false)) return reload;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return std::nullopt;
}

// Each key is distinct, so the entry count tells which read produced the table.
SubtitleReload loadedTable(std::size_t entries) {
    SubtitleReload reload{SubtitleReload::Outcome::Loaded, {}};
    for (std::size_t i = 0; i < entries; ++i) reload.entries["0x" + std::to_string(i)] = "text";
    return reload;
}

// --- When to look and when to read ------------------------------------------

struct FileVersion {
    int fromMs;   // from this instant on, the file is...
    int version;  // ...this version; -1: there is no file
};

struct WatchCase {
    const char* name;
    std::vector<FileVersion> file;  // the file before its first entry is version 0
    std::vector<int> requestsMs;
    std::vector<int> readsStartMs;  // when reloads are expected to begin
    int untilMs = 8000;
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

// Looks come once a second. A change at 500 ms is first seen at 1000 and read at 2000, when the
// next look agrees. Versions that change each second give no two agreeing looks until 4000 and
// 5000 both see version 4, so that read starts at 5000. A vanished file is tried once, at 2000,
// and again at 5000 after the looks at 4000 and 5000 see it back.
const std::vector<WatchCase> kWatchCases = {
    {"an unchanged file is never read", {}, {}, {}},
    {"a change is read once two looks a second apart agree", {{500, 1}}, {}, {2000}},
    {"a file still being written is read only once it stops changing",
     {{500, 1}, {1500, 2}, {2500, 3}, {3500, 4}},
     {},
     {5000}},
    {"a change undone before the second look is not read", {{500, 1}, {1500, 0}}, {}, {}},
    {"a reload is not tried again until the file changes again", {{500, 1}, {4500, 2}}, {}, {2000, 6000}},
    {"a file that goes away is tried once, and again when it is back",
     {{500, -1}, {3500, 1}},
     {},
     {2000, 5000}},
    {"a request reads at once, changed or not", {}, {300, 2700}, {300, 2700}},
};

class SubtitleReloaderWatch : public testing::TestWithParam<WatchCase> {};

TEST_P(SubtitleReloaderWatch, ReadsOnlyAFileThatChangedAndSettled) {
    const WatchCase& c = GetParam();
    int nowMs = 0;
    int looks = 0;
    // The last change whose instant has come gives the version, so the entries must be in time
    // order.
    auto versionAt = [&](int ms) {
        int version = 0;
        for (const FileVersion& v : c.file)
            if (ms >= v.fromMs) version = v.version;
        return version;
    };
    // Time and size both follow the version, so each version differs from every other in both. A
    // negative version gives the default stamp, which stands for a missing file.
    auto stamp = [&](const std::string&) {
        ++looks;
        const int version = versionAt(nowMs);
        if (version < 0) return FileStamp{};
        return FileStamp{true, 1000 + version, static_cast<std::uintmax_t>(100 + version)};
    };
    std::atomic<int> reads{0};
    // The counter is atomic because the read may run on a thread of the reloader's while the test
    // polls, as FramesNeverWaitForTheRead shows.
    auto read = [&reads](const std::string&) {
        ++reads;
        return SubtitleReload{SubtitleReload::Outcome::NoEntry, {}};
    };
    SubtitleReloader reloader("subtitles.json", stamp, read);
    // watchFrom takes the first look, which the bound on looks below allows for.
    reloader.watchFrom(kOrigin);

    std::vector<int> started;
    int requests = 0;
    // A frame every 100 ms.
    for (nowMs = 100; nowMs <= c.untilMs; nowMs += 100) {
        const Clock::time_point now = kOrigin + milliseconds(nowMs);
        bool requested = false;
        // A request belongs to the frame whose 100 ms window (nowMs - 100, nowMs] holds it, so
        // requests at 300 and 2700 are made on those frames.
        for (int at : c.requestsMs) requested = requested || (at > nowMs - 100 && at <= nowMs);
        requests += requested;
        // A read started on a frame is handed out by finish before the next frame, so no poll in
        // this loop should ever return one itself.
        EXPECT_FALSE(reloader.poll(now, requested).has_value()) << "at " << nowMs;
        if (reloader.busy()) {
            started.push_back(nowMs);
            ASSERT_TRUE(finish(reloader, now).has_value());
        }
    }
    EXPECT_EQ(started, [&] {
        std::vector<int> expected;
        // Rounds up to a whole frame: 2000 stays 2000 and 2050 becomes 2100.
        for (int at : c.readsStartMs) expected.push_back((at + 99) / 100 * 100);  // the frame that sees it
        return expected;
    }());
    EXPECT_EQ(reads.load(), static_cast<int>(c.readsStartMs.size()));
    // The look at start, at most one a second after it, and one per request.
    EXPECT_LE(looks, 1 + c.untilMs / 1000 + requests);
}

INSTANTIATE_TEST_SUITE_P(SubtitleReloader, SubtitleReloaderWatch, testing::ValuesIn(kWatchCases));

// The frame that polls while a read runs goes on at once; a request made
// meanwhile reads the file again once the first reload has been handed out.
TEST(SubtitleReloader, FramesNeverWaitForTheRead) {
    // The first read waits on this promise, standing for a slow read that outlasts many frames.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> reads{0};
    auto read = [&reads, released](const std::string&) {
        const int n = ++reads;
        if (n == 1) released.wait();
        return loadedTable(static_cast<std::size_t>(n));
    };
    SubtitleReloader reloader(
        "subtitles.json",
        [](const std::string&) {
            return FileStamp{true, 1, 1};
        },
        read);
    reloader.watchFrom(kOrigin);

    // This request starts the first read. Every later poll, including the one carrying frame 10's
    // request, must come back at once while that read is held.
    EXPECT_FALSE(reloader.poll(kOrigin, true).has_value());
    for (int frame = 1; frame <= 50; ++frame)
        EXPECT_FALSE(reloader.poll(kOrigin + milliseconds(frame), frame == 10).has_value());
    EXPECT_TRUE(reloader.busy());

    release.set_value();
    std::optional<SubtitleReload> first = finish(reloader, kOrigin + std::chrono::seconds(1));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->entries.size(), 1u);

    // Polling after the first reload is handed out starts the read for the request made at frame
    // 10.
    EXPECT_FALSE(reloader.poll(kOrigin + std::chrono::seconds(1), false).has_value());
    std::optional<SubtitleReload> second = finish(reloader, kOrigin + std::chrono::seconds(1));
    ASSERT_TRUE(second.has_value()) << "the request made during the first read";
    EXPECT_EQ(second->entries.size(), 2u);
    reloader.retire(std::move(first->entries));
    // Two reads in all: the request made during the first read was kept, and it was not acted on
    // twice.
    EXPECT_EQ(reads.load(), 2);
}

// --- Reading the file ------------------------------------------------------------

class SubtitleReloaderFiles : public testing::Test {
protected:
    // The folder name joins the run's random seed and the test name, so tests in this fixture
    // never share files. remove_all clears whatever an earlier run left.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("orvanta-reload-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing in TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string write(const char* name, const std::string& bytes) {
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return path(name);
    }
    std::string path(const char* name) const { return utf8FromPath(folder / name); }

    std::filesystem::path folder;
};

TEST_F(SubtitleReloaderFiles, ReadsWithTheLoadersRulesAndSaysWhatWentWrong) {
    using Outcome = SubtitleReload::Outcome;
    struct Case {
        std::string path;
        std::vector<Outcome> outcomes;  // a folder fails to open on Windows, to read elsewhere
        std::size_t entries;
    };
    // A repeated key counts once and keeps its last text, so good.json has 2 entries with Uno
    // under 0x00000001. An empty file and an empty object both hold no entry, and a folder gives
    // either failure depending on the platform.
    const std::vector<Case> cases = {
        {write("good.json", "{\"0x00000001\": \"One\", \"0x00000002\": \"Two\", \"0x00000001\": \"Uno\"}"),
         {Outcome::Loaded},
         2},
        {write("empty.json", ""), {Outcome::NoEntry}, 0},
        {write("braces.json", "{ }\n"), {Outcome::NoEntry}, 0},
        {path("missing.json"), {Outcome::CannotOpen}, 0},
        {utf8FromPath(folder), {Outcome::CannotOpen, Outcome::CannotRead}, 0},
    };
    for (const Case& c : cases) {
        const SubtitleReload reload = readSubtitleTable(c.path);
        EXPECT_NE(std::find(c.outcomes.begin(), c.outcomes.end(), reload.outcome), c.outcomes.end())
            << c.path;
        EXPECT_EQ(reload.entries.size(), c.entries) << c.path;
    }
    EXPECT_EQ(readSubtitleTable(path("good.json")).entries.at("0x00000001"), "Uno");
}

// A copy cut short, or an editor's save caught half-way, keeps the table in
// use; a whole file around it loads.
TEST_F(SubtitleReloaderFiles, FileCutShortIsIncomplete) {
    struct Case {
        const char* bytes;
        FileEnd end;  // Complete: the file loads
    };
    // A value that is not a string, or text after the closing brace, still loads. A cut file is
    // told by where it stops: within a quoted string, after a key but before a following comma or
    // brace, or after a whole pair with no closing brace. A brace inside a string does not close
    // the object.
    const std::vector<Case> cases = {
        {"{\"0x00000001\": \"One\", \"0x00000002\": \"Two\"}\n", FileEnd::Complete},
        {"{\"0x00000001\": \"One\", \"0x00000002\": 42}", FileEnd::Complete},
        {"{\"0x00000001\": \"One\"} and text after the object", FileEnd::Complete},
        {"{\"0x00000001\": \"One\", \"0x0000", FileEnd::InsideString},
        {"{\"0x00000001\": \"One\", \"0x00000002\": \"Tw", FileEnd::InsideString},
        {"{\"0x000", FileEnd::InsideString},
        {"{\"0x00000001\": \"One\", \"0x00000002\"", FileEnd::InsidePair},
        {"{\"0x00000001\": \"One\", \"0x00000002\":  ", FileEnd::InsidePair},
        {"{\"0x00000001\": \"One\", \"0x00000002\": 42", FileEnd::InsidePair},
        {"{\"0x00000001\": \"One\", \"0x00000002\": \"Two\"", FileEnd::BeforeClosingBrace},
        {"{\"0x00000001\": \"One\",\n", FileEnd::BeforeClosingBrace},
        {"{\"0x00000001\": \"a } in the text\"", FileEnd::BeforeClosingBrace},
    };
    for (const Case& c : cases) {
        const SubtitleReload reload = readSubtitleTable(write("subtitles.json", c.bytes));
        EXPECT_EQ(reload.end, c.end) << c.bytes;
        if (c.end == FileEnd::Complete) {
            EXPECT_EQ(reload.outcome, SubtitleReload::Outcome::Loaded) << c.bytes;
            EXPECT_EQ(reload.entries.at("0x00000001"), "One") << c.bytes;
        } else {
            // An incomplete file hands out no entries at all, not even the pairs read before the
            // cut.
            EXPECT_EQ(reload.outcome, SubtitleReload::Outcome::Incomplete) << c.bytes;
            EXPECT_TRUE(reload.entries.empty()) << c.bytes;
        }
    }
}

TEST_F(SubtitleReloaderFiles, StampFollowsTheFilesTimeAndSize) {
    const std::string file = write("subtitles.json", "{\"0x00000001\": \"One\"}");
    const FileStamp first = stampOf(file);
    EXPECT_TRUE(first.present);
    // 21 is the byte count of the JSON written above.
    EXPECT_EQ(first.size, 21u);
    EXPECT_EQ(stampOf(file), first);

    // A copy over the file may keep the old time: the size still tells.
    const auto time = std::filesystem::last_write_time(folder / "subtitles.json");
    write("subtitles.json", "{\"0x00000001\": \"One more\"}");
    // Putting back the old write time leaves the size, 21 against 26 bytes, as the only
    // difference.
    std::filesystem::last_write_time(folder / "subtitles.json", time);
    EXPECT_NE(stampOf(file), first);

    EXPECT_FALSE(stampOf(path("missing.json")).present);
}

TEST(SubtitleReloader, LogLineSaysWhyAndHowManyEntries) {
    using Outcome = SubtitleReload::Outcome;
    const std::string path = "C:\\game\\scripts\\subtitles.json";
    const std::string kept = "; keeping the 7 entries in use\n";
    // A reload names its entry count. A failure names its reason and the count still in use,
    // passed here as 7.
    EXPECT_EQ(reloadLogLine(loadedTable(3), path, 7),
              "[SubtitleEngine] Reloaded C:\\game\\scripts\\subtitles.json: 3 entries\n");
    const struct {
        Outcome outcome;
        std::string line;
    } failures[] = {
        {Outcome::CannotOpen, "failed: the file cannot be opened" + kept},
        {Outcome::CannotRead, "failed: the file cannot be read" + kept},
        {Outcome::NoEntry, "failed: the file holds no entry" + kept},
        {Outcome::NoThread, "failed: no thread could be started to read it" + kept},
    };
    for (const auto& f : failures)
        EXPECT_EQ(reloadLogLine(SubtitleReload{f.outcome, {}}, path, 7),
                  "[SubtitleEngine] Reload of C:\\game\\scripts\\subtitles.json " + f.line);
    // For an incomplete file, the line also says where the file stops.
    const std::pair<FileEnd, std::string> cuts[] = {
        {FileEnd::InsideString, "inside a string"},
        {FileEnd::InsidePair, "inside a pair"},
        {FileEnd::BeforeClosingBrace, "before its closing brace"},
    };
    for (const auto& [end, where] : cuts)
        EXPECT_EQ(reloadLogLine(SubtitleReload{Outcome::Incomplete, {}, end}, path, 7),
                  "[SubtitleEngine] Reload of C:\\game\\scripts\\subtitles.json failed: the file is "
                  "incomplete (it ends " +
                      where + ")" + kept);
}

}  // namespace
