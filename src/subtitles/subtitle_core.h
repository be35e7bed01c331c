#pragma once
// The subtitle database: subtitles.json loaded into a table, looked up by
// voice-line identifier, and the markup that times a line's segments.
//
// The file is read by a small forgiving scanner, not a JSON parser: it takes
// every flat object of string pairs and quietly makes what it can of anything
// else. White space is the six ASCII bytes of the C locale's isspace, and
// numbers are read as std::stod reads them, so both builds agree.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "subtitles/subtitle_segment.h"

class SubtitleEngine {
public:
    // Adds the file's pairs to the table; false only when the file cannot be read.
    bool load(const std::string& path);
    // Adds the pairs found in the file's bytes to the table; returns how many were stored.
    std::size_t scan(std::string_view bytes);

    static std::string makeKey(unsigned int id);
    static std::string makeAltKey(unsigned int id);
    std::string getRaw(unsigned int id) const;

    static bool hasDurationTag(const std::string& text);
    static std::string stripTags(const std::string& text);
    static double extractDuration(const std::string& text);
    static std::vector<SubtitleSegment> parseSegments(const std::string& text);
    std::vector<SubtitleSegment> getSegments(unsigned int id) const;

    std::unordered_map<std::string, std::string> entries;
};
