#pragma once
// One timed piece of a subtitle line.

#include <string>

struct SubtitleSegment {
    std::string text;       // UTF-8, trimmed, never empty when made by the markup parser
    double duration = 0.0;  // seconds; 0 means none given: the line's total duration applies
};
