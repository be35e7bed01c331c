#include "subtitles/line_duration.h"

#include <algorithm>
#include <cmath>

#include "subtitles/subtitle_core.h"

std::size_t readingCharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0u) != 0x80u && byte != '\n' && byte != '\r') ++count;
    }
    return count;
}

double readingSeconds(const std::string& text) {
    const auto characters = static_cast<double>(readingCharacterCount(text));
    return std::max(kMinimumReadingSeconds, characters / kReadingCharactersPerSecond);
}

double lineDurationSeconds(const std::string& raw, const std::vector<SubtitleSegment>& segments) {
    if (SubtitleEngine::hasDurationTag(raw)) return SubtitleEngine::extractDuration(raw);
    double total = 0.0;
    for (const SubtitleSegment& segment : segments) {
        // A wait the timeline honours: positive and finite. Any other shows the
        // segment for the line's total, so the segment gets its reading time.
        const bool ownWait = segment.duration > 0.0 && std::isfinite(segment.duration);
        total += ownWait ? segment.duration : readingSeconds(segment.text);
    }
    return total;
}
