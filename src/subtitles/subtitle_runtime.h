#pragma once
// The timeline of the subtitle line that is playing: which segment shows at a
// given steady-clock instant. Ticked by its caller; no thread of its own.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "subtitles/subtitle_segment.h"

class SubtitleRuntime {
public:
    using Clock = std::chrono::steady_clock;

    void start(const std::vector<SubtitleSegment>& segments, std::chrono::nanoseconds total);
    void advance(Clock::time_point now);
    void update(Clock::time_point now);
    void reset();
    const std::string& currentText() const { return text; }
    bool active() const { return playing; }

private:
    std::vector<SubtitleSegment> segments;
    std::uint32_t index = 0;
    std::string text;
    Clock::time_point segmentEnd = Clock::time_point::min();
    Clock::time_point lineEnd = Clock::time_point::min();
    std::chrono::nanoseconds lineDuration{0};
    bool playing = false;
};
