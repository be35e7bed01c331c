// The subtitle timeline, ticked with constructed instants.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "subtitles/subtitle_runtime.h"

namespace {

using Clock = SubtitleRuntime::Clock;
using std::chrono::nanoseconds;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kSecond = 1000000000;
// kMin is also what toNanoseconds gives for any value it cannot convert.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Conversion truncates toward zero, so 1e-10 and -1e-10 both give 0. Values beyond the int64
// range, infinities and NaN give kMin. -9.2233720368547758e9 is exactly the most negative count,
// so it gives kMin as a real result.
TEST(SubtitleTimeline, SecondsToNanoseconds) {
    struct Case {
        double seconds;
        std::int64_t count;
    };
    // 0.3 and 0.7 have products just below the whole number: they must be
    // rounded to double before truncating, as the native build does.
    for (const Case& c : std::vector<Case>{{1.5, 1500000000},
                                           {0.3, 300000000},
                                           {0.7, 700000000},
                                           {4.35, 4350000000},
                                           {1e-9, 1},
                                           {1e-10, 0},
                                           {-2.5, -2500000000},
                                           {-1e-10, 0},
                                           {9.2e9, 9200000000000000000},
                                           {-9.2233720368547758e9, kMin},
                                           {9.3e9, kMin},
                                           {-9.3e9, kMin},
                                           {kInf, kMin},
                                           {-kInf, kMin},
                                           {kNaN, kMin}})
        EXPECT_EQ(SubtitleRuntime::toNanoseconds(c.seconds).count(), c.count) << c.seconds;
}

struct Tick {
    std::int64_t at;   // nanoseconds after the start
    const char* text;  // nullptr: the timeline is idle
};

// Ticks are nanoseconds after start. Start lies 1000 s past the clock's epoch unless startCount
// moves it near an end of the clock's range.
struct TimelineCase {
    const char* name;
    std::vector<SubtitleSegment> segments;
    std::int64_t total;
    std::vector<Tick> ticks;
    std::int64_t startCount = 1000 * kSecond;
};

void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

// A segment's time is counted from the tick that showed it. When that time runs out, the next
// segment shows, unless the line's end has passed, in which case the line ends. A segment with no
// duration shows for the whole total. Stalled ticks pass one segment each: at 10 s B shows, at 11
// s C, and at 12 s nothing. B, shown at 1 s for 10 s, runs to 11 s though the line's end is at 3
// s. In the last two cases an end would leave the clock's range, so it is clamped to the last or
// first instant.
const std::vector<TimelineCase> kTimelineCases = {
    {"a segment without duration shows for the total from the tick that showed it",
     {{"A", 2}, {"B", 0}},
     5 * kSecond,
     {{0, "A"}, {2 * kSecond - 1, "A"}, {2 * kSecond, "B"}, {7 * kSecond - 1, "B"}, {7 * kSecond, nullptr}}},
    {"no total: the first segment runs out and the line ends",
     {{"A", 1.5}, {"B", 1}},
     0,
     {{1500 * 1000000 - 1, "A"}, {1500 * 1000000, nullptr}}},
    {"no total and no duration: the first tick ends the line", {{"A", 0}, {"B", 1}}, 0, {{0, nullptr}}},
    {"negative total", {{"A", 1}, {"B", 1}}, -5 * kSecond, {{kSecond - 1, "A"}, {kSecond, nullptr}}},
    {"most negative total", {{"A", 1}, {"B", 1}}, kMin, {{kSecond - 1, "A"}, {kSecond, nullptr}}},
    {"a stall passes one segment per tick",
     {{"A", 1}, {"B", 1}, {"C", 1}},
     100 * kSecond,
     {{10 * kSecond, "B"}, {11 * kSecond - 1, "B"}, {11 * kSecond, "C"}, {12 * kSecond, nullptr}}},
    {"the segment showing at the line's end is not cut short",
     {{"A", 1}, {"B", 10}, {"C", 1}},
     3 * kSecond,
     {{kSecond, "B"}, {5 * kSecond, "B"}, {11 * kSecond, nullptr}}},
    {"an infinite duration ends at the next tick", {{"A", kInf}, {"B", 1}}, 9 * kSecond, {{0, "B"}}},
    {"not a number counts as no duration",
     {{"A", kNaN}, {"B", 1}},
     3 * kSecond,
     {{3 * kSecond - 1, "A"}, {3 * kSecond, nullptr}}},
    {"a negative duration counts as none",
     {{"A", -1}},
     2 * kSecond,
     {{2 * kSecond - 1, "A"}, {2 * kSecond, nullptr}}},
    {"a duration below a nanosecond ends at the next tick",
     {{"A", 1e-10}, {"B", 1}},
     9 * kSecond,
     {{0, "B"}}},
    {"0.3 s is 300000000 ns", {{"A", 0.3}, {"B", 1}}, 9 * kSecond, {{300000000 - 1, "A"}, {300000000, "B"}}},
    {"an end beyond the last instant is held there",
     {{"A", 2}},
     2 * kSecond,
     {{kSecond, "A"}, {kSecond + 1, nullptr}},
     kMax - kSecond - 1},
    {"a negative total at the first instant is held there", {{"A", 1}}, kMin, {{kSecond, nullptr}}, kMin + 1},
};

class TimelineTest : public testing::TestWithParam<TimelineCase> {};

TEST_P(TimelineTest, ShowsSegmentsInTurn) {
    const TimelineCase& c = GetParam();
    const Clock::time_point start{nanoseconds(c.startCount)};
    SubtitleRuntime timeline;
    timeline.start(c.segments, nanoseconds(c.total), start);
    ASSERT_TRUE(timeline.active());
    // start shows the first segment at once, before any update.
    EXPECT_EQ(timeline.currentText(), c.segments.front().text);
    for (const Tick& tick : c.ticks) {
        timeline.update(start + nanoseconds(tick.at));
        EXPECT_EQ(timeline.active(), tick.text != nullptr) << "at " << tick.at;
        EXPECT_EQ(timeline.currentText(), tick.text ? tick.text : "") << "at " << tick.at;
    }
}

INSTANTIATE_TEST_SUITE_P(SubtitleTimeline, TimelineTest, testing::ValuesIn(kTimelineCases));

// Without an instant, start reads Clock::now itself. An instant taken after it therefore still
// lies within A's 100 s, and one 100 s later lies past it.
TEST(SubtitleTimeline, StartReadsTheClock) {
    SubtitleRuntime timeline;
    timeline.start({{"A", 100}, {"B", 100}}, nanoseconds(1000 * kSecond));
    const Clock::time_point after = Clock::now();
    timeline.update(after);
    EXPECT_EQ(timeline.currentText(), "A");
    timeline.update(after + std::chrono::seconds(100));
    EXPECT_EQ(timeline.currentText(), "B");
}

// An empty start stops the timeline but leaves the earlier text, which only reset clears.
TEST(SubtitleTimeline, EmptyStartStopsButKeepsTheText) {
    const Clock::time_point start{std::chrono::seconds(50)};
    SubtitleRuntime timeline;
    timeline.start({{"A", 1}, {"B", 1}}, nanoseconds(5 * kSecond), start);
    timeline.start({}, nanoseconds(5 * kSecond), start);
    EXPECT_FALSE(timeline.active());
    EXPECT_EQ(timeline.currentText(), "A");
    timeline.update(start + std::chrono::seconds(10));
    EXPECT_EQ(timeline.currentText(), "A");
    timeline.reset();
    EXPECT_EQ(timeline.currentText(), "");
}

// The new line's end is at 2 s, so when C runs out at 3 s the line ends instead of showing D.
TEST(SubtitleTimeline, StartReplacesThePlayingLine) {
    const Clock::time_point start{std::chrono::seconds(50)};
    SubtitleRuntime timeline;
    timeline.start({{"A", 1}, {"B", 1}}, nanoseconds(5 * kSecond), start);
    timeline.update(start + std::chrono::seconds(1));
    timeline.start({{"C", 2}, {"D", 0}}, nanoseconds(kSecond), start + std::chrono::seconds(1));
    EXPECT_EQ(timeline.currentText(), "C");
    timeline.update(start + std::chrono::seconds(3));
    EXPECT_FALSE(timeline.active());
}

// Updates on an idle timeline, even at the clock's extreme instants, neither start it nor change
// its text.
TEST(SubtitleTimeline, IdleTicksChangeNothing) {
    SubtitleRuntime timeline;
    for (const Clock::time_point now :
         {Clock::time_point::min(), Clock::time_point{}, Clock::time_point::max()}) {
        timeline.update(now);
        EXPECT_FALSE(timeline.active());
        EXPECT_EQ(timeline.currentText(), "");
    }
}

// advance moves on without waiting for the segment's time. Past the last segment it ends the line
// and clears the text, unlike an empty start.
TEST(SubtitleTimeline, AdvancePastTheLastSegmentEndsTheLine) {
    const Clock::time_point start{std::chrono::seconds(50)};
    SubtitleRuntime timeline;
    timeline.start({{"A", 1}, {"B", 1}}, nanoseconds(5 * kSecond), start);
    timeline.advance(start);
    EXPECT_EQ(timeline.currentText(), "B");
    timeline.advance(start);
    EXPECT_FALSE(timeline.active());
    EXPECT_EQ(timeline.currentText(), "");
}

// --- Pause ---------------------------------------------------------------------

struct Step {
    enum Kind { kTick, kPause, kResume, kStart } kind;
    std::int64_t at;             // nanoseconds after the start of the test
    const char* text = nullptr;  // after a tick: the text shown, nullptr when idle
};

// Pausing at 1 s leaves A with 1 s, spent after the resume at 60 s, so B shows from 61 s to 62 s.
// With a 2.5 s total, the line's end moves from 2.5 s to 12.5 s, so B still shows at 12 s. A
// repeated pause or resume is ignored, so only the 4 s from 1 s to 5 s count and A ends at 6 s.
struct PauseCase {
    const char* name;
    std::vector<Step> steps;
    std::int64_t total = 10 * kSecond;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

// Every case starts the same line at 0: A for 2 s, then B for 1 s, within a
// total of 10 s unless the case gives another.
const std::vector<PauseCase> kPauseCases = {
    {"the segment on screen stays and then gets the time it had left",
     {{Step::kPause, kSecond},
      {Step::kTick, 50 * kSecond, "A"},
      {Step::kResume, 60 * kSecond},
      {Step::kTick, 61 * kSecond - 1, "A"},
      {Step::kTick, 61 * kSecond, "B"},
      {Step::kTick, 62 * kSecond - 1, "B"},
      {Step::kTick, 62 * kSecond, nullptr}}},
    {"the line's end moves on by the pause as well",
     {{Step::kPause, kSecond}, {Step::kResume, 11 * kSecond}, {Step::kTick, 12 * kSecond, "B"}},
     2500 * kSecond / 1000},
    {"a second pause or resume changes nothing",
     {{Step::kPause, kSecond},
      {Step::kPause, 3 * kSecond},
      {Step::kResume, 5 * kSecond},
      {Step::kResume, 9 * kSecond},
      {Step::kTick, 6 * kSecond - 1, "A"},
      {Step::kTick, 6 * kSecond, "B"}}},
    {"an end that came before the pause is acted on at the first tick after it",
     {{Step::kPause, 3 * kSecond},
      {Step::kTick, 4 * kSecond, "A"},
      {Step::kResume, 100 * kSecond},
      {Step::kTick, 100 * kSecond, "B"},
      {Step::kTick, 101 * kSecond, nullptr}}},
    {"a line started during a pause starts its time at the resume",
     {{Step::kPause, 5 * kSecond},
      {Step::kStart, 7 * kSecond},
      {Step::kTick, 30 * kSecond, "A"},
      {Step::kResume, 40 * kSecond},
      {Step::kTick, 42 * kSecond - 1, "A"},
      {Step::kTick, 42 * kSecond, "B"}}},
    {"a pause while idle holds a line started after it",
     {{Step::kTick, 2 * kSecond, "B"},
      {Step::kTick, 3 * kSecond, nullptr},
      {Step::kPause, 4 * kSecond},
      {Step::kStart, 5 * kSecond},
      {Step::kResume, 15 * kSecond},
      {Step::kTick, 17 * kSecond - 1, "A"},
      {Step::kTick, 17 * kSecond, "B"}}},
    {"a resume earlier than the pause moves nothing",
     {{Step::kPause, kSecond}, {Step::kResume, 0}, {Step::kTick, 2 * kSecond, "B"}}},
};

class PauseTest : public testing::TestWithParam<PauseCase> {};

// Ticks during a pause change nothing; an end already due is acted on at the first tick after the
// resume. A line started while paused begins its time at the resume, so A runs from 40 s to 42 s.
// A resume given an instant before the pause shifts no end, so A still ends at 2 s.
TEST_P(PauseTest, TimelineStandsStillWhileTheGameIsPaused) {
    const std::vector<SubtitleSegment> line = {{"A", 2}, {"B", 1}};
    const Clock::time_point origin{std::chrono::seconds(1000)};
    SubtitleRuntime timeline;
    timeline.start(line, nanoseconds(GetParam().total), origin);
    for (const Step& step : GetParam().steps) {
        const Clock::time_point now = origin + nanoseconds(step.at);
        switch (step.kind) {
            case Step::kPause:
                timeline.pause(now);
                // paused() turns true on the first pause and stays true through a repeated one.
                EXPECT_TRUE(timeline.paused());
                break;
            case Step::kResume:
                timeline.resume(now);
                EXPECT_FALSE(timeline.paused());
                break;
            case Step::kStart:
                timeline.start(line, nanoseconds(GetParam().total), now);
                break;
            case Step::kTick:
                // Every tick checks both the active flag and the text, so an idle timeline must
                // also show empty text.
                timeline.update(now);
                EXPECT_EQ(timeline.active(), step.text != nullptr) << "at " << step.at;
                EXPECT_EQ(timeline.currentText(), step.text ? step.text : "") << "at " << step.at;
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SubtitleTimeline, PauseTest, testing::ValuesIn(kPauseCases));

// The line starts at the clock's second instant and is paused there, then resumed at its last.
// Moving the ends on by that pause would overflow, so they are held at the last instant, where A
// ends.
TEST(SubtitleTimeline, PauseAtTheEdgesOfTimeDoesNotOverflow) {
    SubtitleRuntime timeline;
    const Clock::time_point first{nanoseconds(kMin + 1)};
    timeline.start({{"A", 1}}, nanoseconds(kSecond), first);
    timeline.pause(first);
    timeline.resume(Clock::time_point::max());
    timeline.update(Clock::time_point::max() - nanoseconds(1));
    EXPECT_EQ(timeline.currentText(), "A") << "the ends are held at the last instant";
    timeline.update(Clock::time_point::max());
    EXPECT_FALSE(timeline.active());
}

}  // namespace
