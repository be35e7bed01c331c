/*
 * Turns the characters [begin, end) of a shaped paragraph into one line of glyphs in drawing
 * order. The range is cut into pieces of the paragraph's runs. Trailing whitespace, isolates and
 * explicit or boundary-neutral characters take the paragraph's level. The pieces are then reversed
 * level by level. Finally each piece contributes, in order, the glyphs of its run whose cluster
 * lies inside it, and their x advances are summed as the width.
 */
#include "overlay/line_layout.h"

#include <fribidi/fribidi.h>

#include <algorithm>

namespace {

// A part of one run that lies in the line.
struct Piece {
    // The run is borrowed from the paragraph, which must outlive the piece.
    const ShapedRun* run;
    std::size_t begin, end;  // characters
    std::uint8_t level;
};

// Characters that rule L1 puts back to the paragraph's level at a line's end.
bool resetAtLineEnd(char32_t c) {
    // Covers whitespace, isolate controls, explicit embeddings and boundary-neutral characters,
    // the classes rule L1 resets.
    const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
    return type == FRIBIDI_TYPE_WS || FRIBIDI_IS_ISOLATE(type) || FRIBIDI_IS_EXPLICIT_OR_BN(type);
}

// With `baseLevel` set, every piece takes the paragraph's level instead of its run's level. This
// is how the trailing characters follow rule L1.
void addPieces(const ShapedParagraph& paragraph, std::size_t begin, std::size_t end, bool baseLevel,
               std::vector<Piece>& pieces) {
    for (const ShapedRun& run : paragraph.runs) {
        const std::size_t from = std::max(begin, run.begin), to = std::min(end, run.end);
        if (from < to) pieces.push_back(Piece{&run, from, to, baseLevel ? paragraph.baseLevel : run.level});
    }
}

}  // namespace

LineLayout layoutLine(const ShapedParagraph& paragraph, std::size_t begin, std::size_t end) {
    LineLayout line;
    // The end is clamped to the text. An empty or inverted range gives an empty line of width 0.
    end = std::min(end, paragraph.text.size());
    if (begin >= end) return line;

    // Scans back over the trailing resettable characters. `trailing` ends at the first one, or at
    // `end` when there are none.
    std::size_t trailing = end;
    while (trailing > begin && resetAtLineEnd(paragraph.text[trailing - 1])) --trailing;
    std::vector<Piece> pieces;
    addPieces(paragraph, begin, trailing, false, pieces);
    addPieces(paragraph, trailing, end, true, pieces);

    // Reversing at every level from the highest down to 1 gives rule L2's
    // order: the extra reversals of the whole line, below the lowest odd
    // level, come in pairs.
    std::uint8_t highest = 0;
    for (const Piece& piece : pieces) highest = std::max(highest, piece.level);
    // Example: pieces at levels 0, 1, 2, 1. At level 2 only the third piece is reversed, on its
    // own. At level 1 pieces two to four are reversed, giving the order 0, 1, 2, 1 taken as pieces
    // one, four, three, two.
    for (unsigned level = highest; level > 0; --level) {
        for (auto first = pieces.begin(); first != pieces.end();) {
            if (first->level < level) {
                ++first;
                continue;
            }
            auto last = first;
            while (last != pieces.end() && last->level >= level) ++last;
            std::reverse(first, last);
            first = last;
        }
    }

    for (const Piece& piece : pieces) {
        const auto first = paragraph.glyphs.begin() + static_cast<std::ptrdiff_t>(piece.run->firstGlyph);
        for (auto glyph = first; glyph != first + static_cast<std::ptrdiff_t>(piece.run->glyphCount);
             ++glyph) {
            // A run may be split by the line's bounds or by the trailing cut, so only glyphs whose
            // cluster lies in this piece's characters are taken.
            if (glyph->cluster < piece.begin || glyph->cluster >= piece.end) continue;
            line.glyphs.push_back(*glyph);
            line.width += glyph->xAdvance;
        }
    }
    return line;
}

std::string formatGlyphs(const std::vector<ShapedGlyph>& glyphs) {
    std::string out;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const ShapedGlyph& g = glyphs[i];
        // The first glyph opens with '[' and each later glyph is preceded by '|'. For example
        // "[5=0+1200|7=1@10,-20+900]".
        out += i == 0 ? '[' : '|';
        out += std::to_string(g.glyph) + '=' + std::to_string(g.cluster);
        if (g.xOffset != 0 || g.yOffset != 0)
            out += '@' + std::to_string(g.xOffset) + ',' + std::to_string(g.yOffset);
        out += '+' + std::to_string(g.xAdvance);
        if (g.yAdvance != 0) out += ',' + std::to_string(g.yAdvance);
    }
    if (!out.empty()) out += ']';
    return out;
}
