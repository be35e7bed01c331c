#pragma once
// Glyphs by glyph index in Dear ImGui's font atlas, for text that HarfBuzz
// has shaped: a font file added as a glyph-index font goes through a font
// loader of our own (Dear ImGui 1.92's ImFontLoader, set in
// ImFontConfig::FontLoader), in which the "code point" kGlyphIndexBase + N
// stands for glyph N of the file. Glyphs are rasterised by index with
// stb_truetype when first drawn, into the same atlas as every other font.
//
// Sizes are em sizes: at size S a glyph is drawn S / unitsPerEm pixels per
// font unit, as HarfBuzz's positions are scaled (Dear ImGui's own loader
// scales by the line height instead).

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/paragraph_typesetter.h"

struct ImFontLoader;

// Code points below it keep the meaning Dear ImGui gives them in every font
// (the space is never drawn, the tab is made from the space).
inline constexpr std::uint32_t kGlyphIndexBase = 0x21;
inline constexpr std::uint32_t kMaxGlyphIndex = 0xFFFF - kGlyphIndexBase;

// The code point of glyph `glyph` in a glyph-index font, 0 beyond kMaxGlyphIndex.
inline ImWchar glyphCodepoint(std::uint32_t glyph) {
    return glyph > kMaxGlyphIndex ? ImWchar(0) : static_cast<ImWchar>(glyph + kGlyphIndexBase);
}

const ImFontLoader* glyphIndexFontLoader();

// Adds the font file `bytes` (checked first, font_file_check.h) to `atlas` as
// a glyph-index font whose reference size is `sizePixels`. Dear ImGui keeps
// its own copy of the bytes. Null, with a reason, when the bytes are not a
// usable font.
ImFont* addGlyphIndexFont(ImFontAtlas& atlas, std::string_view bytes, float sizePixels, std::string& problem);

// The em size at which a glyph-index font's lines are `lineHeight` tall (its
// ascent less its descent), as Dear ImGui sizes a font of that size.
float glyphIndexEmSize(const ImFont& font, float lineHeight);

// Adds to `drawList` the glyphs of one shaped line, left to right from
// `origin` (the top left of the line box, as for Dear ImGui's text), at em
// size `size`: each glyph where HarfBuzz's advances and offsets put it,
// scaled by size / unitsPerEm, at fractional positions. The font atlas's
// texture must be the one bound, as for any text. Inside a frame only.
void drawGlyphs(ImDrawList& drawList, ImFont& font, float size, ImVec2 origin,
                const std::vector<ShapedGlyph>& glyphs, int unitsPerEm, ImU32 colour);
