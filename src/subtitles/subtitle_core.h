#pragma once
// The subtitle database: subtitles.json loaded into a table, looked up by
// voice-line identifier, and the markup that times a line's segments.

#include <string>
#include <unordered_map>
#include <vector>

#include "subtitles/subtitle_segment.h"

class SubtitleEngine {
public:
    // Adds the file's pairs to the table; false only when the file cannot be opened.
    bool load(const std::string& path);

    static std::string makeKey(unsigned int id);
    static std::string makeAltKey(unsigned int id);
    std::string getRaw(unsigned int id) const;

    static std::string stripTags(const std::string& text);
    static double extractDuration(const std::string& text);
    static std::vector<SubtitleSegment> parseSegments(const std::string& text);
    std::vector<SubtitleSegment> getSegments(unsigned int id) const;

    std::unordered_map<std::string, std::string> entries;
};
