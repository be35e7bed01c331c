#pragma once
// One drawn line of a shaped paragraph: a range of its characters in logical
// order (the whole paragraph, or one line of it once it is wrapped), its
// glyphs put into the order they are drawn from left to right. The runs are
// reordered by the Unicode Bidirectional Algorithm's rules L1 and L2 for the
// line: whitespace at the line's end takes the paragraph's direction, then
// runs are reversed from the highest level down to the lowest odd one. A run
// keeps HarfBuzz's order of its glyphs, already left to right.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "overlay/paragraph_typesetter.h"

struct LineLayout {
    std::vector<ShapedGlyph> glyphs;  // left to right as drawn
    std::int32_t width = 0;           // sum of the x advances, font units
};

// The characters [begin, end) of `paragraph` as one drawn line.
LineLayout layoutLine(const ShapedParagraph& paragraph, std::size_t begin, std::size_t end);

// The glyphs as `hb-shape --no-glyph-names` prints them:
// [gid=cluster@dx,dy+advance|...], offsets only where one is not zero, a y
// advance only where it is not zero.
std::string formatGlyphs(const std::vector<ShapedGlyph>& glyphs);
