#pragma once
// How long a voice line's subtitle stays up. A text with a duration tag gets
// the tag's number, exactly as the markup reads it. A text without one would
// otherwise end before it is ever drawn, so it gets the sum of its segments'
// times: a segment's own wait where it has one, else a reading time of
// max(1.5 s, code points / 15 per second), line breaks not counted.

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
// The line's total duration in seconds, given its raw text and its segments.
double lineDurationSeconds(const std::string& raw, const std::vector<SubtitleSegment>& segments);
