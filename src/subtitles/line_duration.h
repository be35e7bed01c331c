#pragma once
// How long a voice line's subtitle stays up, and each of its segments.
//
// A text with a duration tag gets the tag's number, exactly as the markup
// reads it, and its segments keep their waits (a segment without one shows
// for the line's whole duration). A text without one would otherwise end
// before it is ever drawn, so each of its segments gets a time of its own: its
// wait where that is usable (positive and finite), else a reading time of
// max(1.5 s, code points / 15 per second), line breaks not counted; the line
// lasts the sum of those times.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "subtitles/subtitle_segment.h"

inline constexpr double kMinimumReadingSeconds = 1.5;
inline constexpr double kReadingCharactersPerSecond = 15.0;

// The characters a reader reads: code points, line breaks (CR and LF) not counted.
std::size_t readingCharacterCount(std::string_view text);
// The reading time of one segment's text.
double readingSeconds(const std::string& text);

// A line as the timeline plays it.
struct TimedLine {
    std::vector<SubtitleSegment> segments;
    double seconds = 0.0;  // the line's total duration
};

// The line of `raw` (its text as stored) whose markup gave `segments`.
TimedLine timeLine(const std::string& raw, std::vector<SubtitleSegment> segments);
// The line's total duration in seconds: timeLine's.
double lineDurationSeconds(const std::string& raw, const std::vector<SubtitleSegment>& segments);
