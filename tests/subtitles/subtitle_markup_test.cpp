// Duration and wait tags: the line's length, and its segments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "subtitles/subtitle_core.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The seconds extractDuration should give for the text. 0 is expected both where no tag is found
// and where the number cannot be read or lies outside double's range, as 1e400 and 1e-310 do.
struct DurationCase {
    std::string text;
    double seconds;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

// Numbers are read as std::stod reads them; these hold in both builds.
const std::vector<DurationCase> kDurationCases = {
    {"<duration=4>Hello", 4},
    {"Hello <duration=2.5>", 2.5},
    {"<duration=3,5>x", 3},
    {"<duration=abc>x", 0},
    {"<duration=2.5s>x", 2.5},
    {"<duration=>x", 0},
    {"<duration= \t\n7>", 7},
    {"<duration=+5>", 5},
    {"<duration=-.5>", -0.5},
    {"<duration=1e3>", 1000},
    {"<duration=1e>", 1},
    {"<duration=0x1p3>", 8},
    {"<duration=0X1.8P1>", 3},
    {"<duration=0x>", 0},
    {"<duration=inf>", kInf},
    {"<duration=-Infinity>", -kInf},
    {"<duration=1e400>", 0},
    {"<duration=-1e400>", 0},
    {"<duration=1e-400>", 0},
    {"<duration=1e-310>", 0},
    {"<duration=\xA0 3>", 0},
    {"<duration=5", 0},
    {"<Duration=5>", 0},
    {"< duration=5>", 0},
    {"no tag", 0},
    {"<duration=1><duration=2>", 1},
    {"<duration=5 <b>x", 5},
    {"<wait=1><duration=6>", 6},
};

class DurationTest : public testing::TestWithParam<DurationCase> {};

// Only the first duration tag counts. It is matched case-sensitively, with no space after the
// bracket, and it needs a closing bracket, though that may come after further text, as in
// <duration=5 <b>.
TEST_P(DurationTest, ReadsTheFirstDurationTag) {
    EXPECT_EQ(SubtitleEngine::extractDuration(GetParam().text), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(SubtitleMarkup, DurationTest, testing::ValuesIn(kDurationCases));

// NaN never compares equal, so these checks sit outside the table and use std::isnan.
TEST(SubtitleMarkup, NotANumberDurationIsPassedOn) {
    EXPECT_TRUE(std::isnan(SubtitleEngine::extractDuration("<duration=nan>")));
    EXPECT_TRUE(std::isnan(SubtitleEngine::extractDuration("<duration=NaN(7)>")));
}

TEST(SubtitleMarkup, StripTagsRemovesOnlyTheFirstDurationTag) {
    struct Case {
        const char* text;
        const char* stripped;
    };
    // Only the first whole duration tag is cut out, with nothing put in its place. Wait tags,
    // other markup and a tag without a closing bracket stay.
    for (const Case& c : std::vector<Case>{{"<duration=4>Hello", "Hello"},
                                           {"Hello <duration=4>", "Hello "},
                                           {"A <duration=1> B <duration=2> C", "A  B <duration=2> C"},
                                           {"<duration=5 <b>x", "x"},
                                           {"<duration=5", "<duration=5"},
                                           {"<i>x</i><wait=1>", "<i>x</i><wait=1>"},
                                           {"", ""}})
        EXPECT_EQ(SubtitleEngine::stripTags(c.text), c.stripped) << c.text;
}

struct SegmentsCase {
    std::string text;
    std::vector<SubtitleSegment> segments;
};

void PrintTo(const SegmentsCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

// Text before each wait tag becomes a segment holding that tag's number, and the last segment gets
// 0. Segments are trimmed of ASCII whitespace and dropped when empty, together with their wait, so
// <wait=2>Hi gives only Hi and A<wait=1><wait=2>B keeps 1. A lone < or a misspelled tag stays
// text, and the byte 0xA0 is not trimmed.
const std::vector<SegmentsCase> kSegmentsCases = {
    {"Hello", {{"Hello", 0}}},
    {"First.<wait=1.5> Second.", {{"First.", 1.5}, {"Second.", 0}}},
    {"<wait=2>Hi", {{"Hi", 0}}},
    {"A<wait=1><wait=2>B", {{"A", 1}, {"B", 0}}},
    {"A<wait=-2>B", {{"A", -2}, {"B", 0}}},
    {"A<wait=x>B", {{"A", 0}, {"B", 0}}},
    {"A<wait=1e999>B", {{"A", 0}, {"B", 0}}},
    {"A<wait=2.5s>B", {{"A", 2.5}, {"B", 0}}},
    {"", {}},
    {" \t\r\n\v\f", {}},
    {"<wait=1> <wait=2>\n", {}},
    {"<i>Hi</i>", {{"<i>Hi</i>", 0}}},
    {"A<Wait=1>B", {{"A<Wait=1>B", 0}}},
    {"A<wait =1>B", {{"A<wait =1>B", 0}}},
    {"A< wait=1>B", {{"A< wait=1>B", 0}}},
    {"A<wait=1", {{"A<wait=1", 0}}},
    {"a < b <wait=1>c", {{"a < b", 1}, {"c", 0}}},
    {"<<wait=1>x", {{"<", 1}, {"x", 0}}},
    {"x<wait=1>\xA0", {{"x", 1}, {"\xA0", 0}}},
    {"\v\f Two\nlines \r\n", {{"Two\nlines", 0}}},
    {"<duration=3>Hi", {{"<duration=3>Hi", 0}}},
    {"\xD9\x85\xD8\xB1<wait=0.5>\xD8\xAD\xD8\xA8\xD8\xA7",
     {{"\xD9\x85\xD8\xB1", 0.5}, {"\xD8\xAD\xD8\xA8\xD8\xA7", 0}}},
};

class SegmentsTest : public testing::TestWithParam<SegmentsCase> {};

TEST_P(SegmentsTest, CutsAtWaitTags) {
    const std::vector<SubtitleSegment> segments = SubtitleEngine::parseSegments(GetParam().text);
    // Checking the count first keeps the loop from indexing past the shorter vector.
    ASSERT_EQ(segments.size(), GetParam().segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].text, GetParam().segments[i].text) << "segment " << i;
        EXPECT_EQ(segments[i].duration, GetParam().segments[i].duration) << "segment " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(SubtitleMarkup, SegmentsTest, testing::ValuesIn(kSegmentsCases));

// A long run of unmatched brackets before a wait tag must come through whole as the first segment,
// with the tag still found after it.
TEST(SubtitleMarkup, ManyUnclosedBracketsStayText) {
    const std::string text = std::string(100000, '<') + "<wait=1>x";
    const std::vector<SubtitleSegment> segments = SubtitleEngine::parseSegments(text);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, std::string(100000, '<'));
    EXPECT_EQ(segments[1].text, "x");
}

// getSegments finds the line by the same key order as getRaw, so 0x1A000001 reads 0x2a000001. It
// then drops the first duration tag and cuts at wait tags. The later duration tag stays as text,
// while getRaw keeps the full line for extractDuration.
TEST(SubtitleMarkup, GetSegmentsOfALine) {
    SubtitleEngine engine;
    engine.entries = {{"0x2a000001", "<duration=4>Hello there.<wait=1.5>Follow me. <duration=9>"},
                      {"0x2a000002", ""},
                      {"0x2a000003", " <duration=4> <wait=1> "}};
    const std::vector<SubtitleSegment> segments = engine.getSegments(0x1A000001u);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, "Hello there.");
    EXPECT_EQ(segments[0].duration, 1.5);
    EXPECT_EQ(segments[1].text, "Follow me. <duration=9>");
    EXPECT_EQ(segments[1].duration, 0);
    EXPECT_EQ(SubtitleEngine::extractDuration(engine.getRaw(0x1A000001u)), 4);

    // A line that is empty, holds only tags and whitespace, or has no entry gives no segments.
    EXPECT_TRUE(engine.getSegments(0x1A000002u).empty());
    EXPECT_TRUE(engine.getSegments(0x1A000003u).empty());
    EXPECT_TRUE(engine.getSegments(0x1A000004u).empty());
}

}  // namespace
