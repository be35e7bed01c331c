// A line without a duration tag gets the sum of its segments' times; a line
// with one keeps the tag's number exactly as before.
#include "subtitles/line_duration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "subtitles/subtitle_core.h"
#include "subtitles/subtitle_runtime.h"

namespace {

struct DurationCase {
    const char* name;
    const char* raw;
    double seconds;
};

class LineDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(LineDurationTest, TotalOfTheLine) {
    const DurationCase& c = GetParam();
    const std::vector<SubtitleSegment> segments =
        SubtitleEngine::parseSegments(SubtitleEngine::stripTags(c.raw));
    EXPECT_DOUBLE_EQ(lineDurationSeconds(c.raw, segments), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineDurationTest,
    ::testing::Values(
        DurationCase{"ShortTextReadsForTheMinimum", "Hello there.", 1.5},
        // 45 code points: 3 s.
        DurationCase{"LongTextAtFifteenPerSecond", "This line is exactly forty-five characters ok", 3.0},
        // Arabic letters are two bytes each but one character: 30 of them, 2 s.
        DurationCase{"CodePointsNotBytes",
                     "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"
                     "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"
                     "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
                     2.0},
        // 30 letters and a line break: the break does not count.
        DurationCase{"LineBreaksNotCounted", "aaaaaaaaaaaaaaa\naaaaaaaaaaaaaaa", 2.0},
        DurationCase{"OwnWaitsThenReadingTime", "First<wait=2.5>Second<wait=1>Third", 2.5 + 1.0 + 1.5},
        // Waits the timeline ignores give the segment its reading time.
        DurationCase{"NegativeWaitReadsInstead", "First<wait=-3>Second", 1.5 + 1.5},
        DurationCase{"InfiniteWaitReadsInstead", "First<wait=inf>Second", 1.5 + 1.5},
        DurationCase{"TagKeepsItsNumber", "<duration=4>Hello<wait=9>there", 4.0},
        DurationCase{"UnreadableTagStaysZero", "<duration=abc>Hello", 0.0},
        DurationCase{"UnclosedTagIsNoTag", "<duration=4 Hello", 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The timeline, ticked with constructed instants, shows each segment for the
// time the line's total was made of, so the line ends when its total says.
struct PlayedCase {
    const char* name;
    const char* raw;
    std::vector<std::pair<int, const char*>> ticks;  // milliseconds after the start, text (nullptr: ended)
};

class TimedLinePlayback : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(TimedLinePlayback, EachSegmentForItsOwnTime) {
    using std::chrono::milliseconds;
    const PlayedCase& c = GetParam();
    const TimedLine line = timeLine(c.raw, SubtitleEngine::parseSegments(SubtitleEngine::stripTags(c.raw)));
    const SubtitleRuntime::Clock::time_point start{std::chrono::seconds(1000)};
    SubtitleRuntime timeline;
    timeline.start(line.segments, SubtitleRuntime::toNanoseconds(line.seconds), start);
    for (const auto& [at, text] : c.ticks) {
        timeline.update(start + milliseconds(at));
        EXPECT_EQ(timeline.active(), text != nullptr) << "at " << at << " ms";
        EXPECT_EQ(timeline.currentText(), text ? text : "") << "at " << at << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TimedLinePlayback,
    ::testing::Values(
        PlayedCase{"WaitThenReadingTime",
                   "Keep your head down.<wait=2>Now run!",
                   {{0, "Keep your head down."},
                    {1999, "Keep your head down."},
                    {2000, "Now run!"},
                    {3499, "Now run!"},
                    {3500, nullptr}}},
        PlayedCase{"UnusableWaitReadsInstead",
                   "First<wait=-3>Second",
                   {{0, "First"}, {1499, "First"}, {1500, "Second"}, {2999, "Second"}, {3000, nullptr}}},
        // 45 code points read for 3 s, then the 1.5 s minimum.
        PlayedCase{"EachSegmentItsOwnReadingTime",
                   "This line is exactly forty-five characters ok<wait=0>Short",
                   {{2999, "This line is exactly forty-five characters ok"},
                    {3000, "Short"},
                    {4499, "Short"},
                    {4500, nullptr}}},
        // A segment without a wait shows for the whole duration, from the tick that showed it.
        PlayedCase{"TaggedLineKeepsItsRules",
                   "<duration=4>Hello<wait=1>there",
                   {{999, "Hello"}, {1000, "there"}, {4999, "there"}, {5000, nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
