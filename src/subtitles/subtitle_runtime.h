#pragma once
// The timeline of the subtitle line that is playing: which segment shows at a
// given steady-clock instant. Ticked by its caller; no thread of its own.
//
// A segment shows for its own duration, or for the line's total duration when
// it has none; the line ends when a segment runs out at or after the line's
// end, or after its last segment.
//
// While the game is paused the timeline stands still: the segment on screen
// stays, and at the resume every end still ahead is moved on by the time the
// pause lasted, so each segment gets the time it had left. A line started
// during a pause starts its time at the resume.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "subtitles/subtitle_segment.h"

class SubtitleRuntime {
public:
    using Clock = std::chrono::steady_clock;

    // Seconds to nanoseconds, truncated toward zero; a product outside the
    // signed 64-bit range, or not a number, gives the most negative count.
    static std::chrono::nanoseconds toNanoseconds(double seconds);

    // Begins a new line, reading the clock for its start.
    void start(const std::vector<SubtitleSegment>& segments, std::chrono::nanoseconds total);
    // The same, started at a given instant.
    void start(const std::vector<SubtitleSegment>& segments, std::chrono::nanoseconds total,
               Clock::time_point now);
    void advance(Clock::time_point now);
    void update(Clock::time_point now);
    void reset();
    // The game paused at `now`; a second pause changes nothing.
    void pause(Clock::time_point now);
    // The game resumed at `now`; a resume without a pause changes nothing.
    void resume(Clock::time_point now);
    const std::string& currentText() const { return text; }
    bool active() const { return playing; }
    bool paused() const { return isPaused; }

private:
    bool begin(const std::vector<SubtitleSegment>& newSegments, std::chrono::nanoseconds total,
               Clock::time_point now);
    std::chrono::nanoseconds lengthOf(const SubtitleSegment& segment) const;

    std::vector<SubtitleSegment> segments;
    std::uint32_t index = 0;
    std::string text;
    Clock::time_point segmentEnd = Clock::time_point::min();
    Clock::time_point lineEnd = Clock::time_point::min();
    std::chrono::nanoseconds lineDuration{0};
    bool playing = false;
    bool isPaused = false;
    Clock::time_point stoppedAt;  // when the playing line's time stopped: the pause, or a start during it
};
