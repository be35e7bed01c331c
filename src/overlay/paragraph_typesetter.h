#pragma once
// Typesetting of one paragraph (one line of a subtitle, between its line
// breaks) for the Unicode text mode: FriBidi gives each character its
// embedding level, the paragraph is cut into runs of one level and one
// script, and HarfBuzz shapes each run with its direction, script and
// language, with the whole paragraph as context so that letters at the edges
// of a run still join. Everything is in font units; nothing here depends on
// the drawn size.
//
// Positions in the paragraph are code point indices: the UTF-8 text is
// decoded once (an invalid sequence becomes U+FFFD, as in the rest of the
// plug-in) and `byteOffsets` maps back to the UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ShapingFont;

struct ShapedGlyph {
    std::uint32_t glyph = 0;    // glyph index in the font; 0 is .notdef, a missing glyph
    std::uint32_t cluster = 0;  // code point index of the first character the glyph draws
    std::int32_t xAdvance = 0;  // font units; y grows upwards, as in HarfBuzz
    std::int32_t yAdvance = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;

    bool operator==(const ShapedGlyph&) const = default;
};

struct ShapedRun {
    std::size_t begin = 0, end = 0;  // code points [begin, end)
    std::uint8_t level = 0;          // embedding level; odd reads right to left
    std::size_t firstGlyph = 0;      // into ShapedParagraph::glyphs
    std::size_t glyphCount = 0;      // in HarfBuzz's order: left to right as drawn
};

struct ShapedParagraph {
    std::u32string text;                     // the paragraph's characters
    std::vector<std::size_t> byteOffsets;    // UTF-8 offset of each character, then the paragraph's length
    std::vector<std::uint8_t> levels;        // embedding level of each character
    std::vector<std::int32_t> advanceTotal;  // advances of the glyphs of characters [0, i), font units
    std::vector<ShapedRun> runs;             // in logical order, covering the paragraph
    std::vector<ShapedGlyph> glyphs;         // run after run
    std::uint8_t baseLevel = 0;              // 1 when the paragraph reads right to left

    // The advance of the characters [begin, end): each glyph counts for the
    // character its cluster starts at.
    std::int32_t advance(std::size_t begin, std::size_t end) const {
        return advanceTotal[end] - advanceTotal[begin];
    }
    // The character a UTF-8 offset falls in (the paragraph's length for its end).
    std::size_t characterAt(std::size_t byteOffset) const;
};

// Shapes one paragraph (UTF-8, without line breaks) with `font` in
// `language`, a BCP 47 tag such as "ar", "fa" or "ur" (empty for none).
// The base direction follows the Unicode text mode: the first strong
// character's, else right to left when the paragraph holds Arabic script.
ShapedParagraph typesetParagraph(const ShapingFont& font, std::string_view paragraph,
                                 std::string_view language);

// The characters of `paragraph` that came out as .notdef (glyph 0): in each
// cluster shaped to a .notdef, those `font` has no glyph for (or the
// cluster's first character when the font has them all). Control characters,
// which draw nothing, are left out. In text order, repeats kept.
std::vector<char32_t> missingCharacters(const ShapingFont& font, const ShapedParagraph& paragraph);
