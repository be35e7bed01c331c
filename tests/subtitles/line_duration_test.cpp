// A line without a duration tag gets the sum of its segments' times; a line
// with one keeps the tag's number exactly as before.
#include "subtitles/line_duration.h"

#include <gtest/gtest.h>

#include <limits>

#include "subtitles/subtitle_core.h"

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

}  // namespace
