#pragma once
// A subtitle as the Unicode text mode typesets it, line by line: each of its
// lines (a shaped paragraph, typeset_cache.h) broken to fit a width with the
// shaped widths of its pieces (text_wrap.h), then each piece laid out in the
// order it is drawn (line_layout.h). Shaping is done once per paragraph, with
// the whole line as context; breaking and reordering only cut it up. The
// subtitle window and orvanta-check share it, so the checker reports the
// lines the plug-in draws.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "overlay/line_layout.h"
#include "overlay/paragraph_typesetter.h"

struct ShapedLine {
    LineLayout layout;           // glyphs left to right, width in font units
    std::size_t sourceLine = 0;  // which line of the subtitle it comes from, from 0
    std::size_t begin = 0;       // bytes [begin, end) of that line
    std::size_t end = 0;
    bool rightToLeft = false;  // that line's direction
};

struct ShapedText {
    std::vector<ShapedLine> lines;  // top to bottom
    bool wrapped = false;           // some line was broken to fit
};

// `text` (UTF-8, as the subtitle file gives it), whose lines split at "\n"
// are `paragraphs` as typeset, drawn with no line wider than `maxWidth`
// pixels where the text allows it, at `pixelsPerUnit` pixels per font unit.
ShapedText layoutShapedText(std::string_view text, const std::vector<ShapedParagraph>& paragraphs,
                            float maxWidth, float pixelsPerUnit);
