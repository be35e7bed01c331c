#pragma once
// A subtitle as the subtitle window draws it, line by line: each of its lines
// (the text between its own line breaks) broken to fit the width the display
// leaves (text_wrap.h), then each piece shaped and put into display order in
// the text mode. Portable: the caller measures drawn text. The subtitle window
// and orvanta-check share it, so the checker reports the lines the plug-in
// draws.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/text_display.h"

// The drawn width of one line of shaped text in display order.
using DrawnWidth = std::function<float(std::string_view drawn)>;

struct DrawnLine {
    std::size_t begin = 0;  // bytes [begin, end) of DrawnText::text
    std::size_t end = 0;
    std::size_t sourceLine = 0;  // which line of the subtitle it comes from, from 0
    bool rightToLeft = false;    // that line's direction
};

struct DrawnText {
    std::string text;              // the drawn lines joined by line breaks
    std::vector<DrawnLine> lines;  // top to bottom
    bool wrapped = false;          // some line was broken to fit

    std::string_view line(std::size_t i) const {
        return std::string_view(text).substr(lines[i].begin, lines[i].end - lines[i].begin);
    }
};

// `text` (UTF-8, as the subtitle file gives it) drawn in `order` with no line
// wider than `maxWidth` where the text allows it. When no line needs
// breaking, `text` is exactly displayText(text, order).
DrawnText layoutDrawnText(const std::string& text, TextOrder order, float maxWidth, const DrawnWidth& width);
