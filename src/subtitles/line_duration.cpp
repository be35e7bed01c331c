/*
 * Gives subtitle lines their display times: a duration tag decides the line's time outright;
 * otherwise each segment keeps a positive, finite wait or gets a reading time, and the line lasts
 * their sum.
 */
#include "subtitles/line_duration.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "subtitles/subtitle_core.h"

std::size_t readingCharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Skips UTF-8 continuation bytes (10xxxxxx), so each code point counts once: "é\n" is
        // three bytes but one character.
        if ((byte & 0xC0u) != 0x80u && byte != '\n' && byte != '\r') ++count;
    }
    return count;
}

double readingSeconds(const std::string& text) {
    const auto characters = static_cast<double>(readingCharacterCount(text));
    // 30 characters give 2 s; 10 give about 0.67 s, raised to 1.5 s.
    return std::max(kMinimumReadingSeconds, characters / kReadingCharactersPerSecond);
}

TimedLine timeLine(const std::string& raw, std::vector<SubtitleSegment> segments) {
    TimedLine line{std::move(segments), 0.0};
    if (SubtitleEngine::hasDurationTag(raw)) {
        line.seconds = SubtitleEngine::extractDuration(raw);
        return line;
    }
    for (SubtitleSegment& segment : line.segments) {
        // Any other wait would show the segment for the line's whole duration.
        const bool usableWait = segment.duration > 0.0 && std::isfinite(segment.duration);
        if (!usableWait) segment.duration = readingSeconds(segment.text);
        line.seconds += segment.duration;
    }
    return line;
}

double lineDurationSeconds(const std::string& raw, const std::vector<SubtitleSegment>& segments) {
    // The segments are copied, because timeLine takes them by value.
    return timeLine(raw, segments).seconds;
}
