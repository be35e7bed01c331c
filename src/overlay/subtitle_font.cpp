/*
 * Adds fonts to a Dear ImGui atlas, all at kSubtitleFontLoadSize: the built-in font, a subtitle
 * font from a file's bytes, or a typesetting pair of a HarfBuzz font and a glyph-index font made
 * from the same bytes.
 */
#include "overlay/subtitle_font.h"

#include "overlay/glyph_index_font.h"

namespace {

// Every code point of the basic plane; glyphs are rasterised when first drawn.
constexpr ImWchar kFontRanges[] = {0x0000, 0xFFFF, 0x0000};

template <typename Atlas>
ImFont* addScalableBuiltInFont(Atlas& atlas) {
    // Chosen at compile time: the scalable default font where this Dear ImGui declares
    // AddFontDefaultVector, else the plain default.
    if constexpr (requires { atlas.AddFontDefaultVector(); })
        return atlas.AddFontDefaultVector();
    else
        return atlas.AddFontDefault();
}

}  // namespace

ImFont* addBuiltInFont(ImFontAtlas& atlas) { return addScalableBuiltInFont(atlas); }

ImFont* addSubtitleFont(ImFontAtlas& atlas, const std::string& bytes) {
    ImFontConfig config;
    config.MergeMode = false;
    config.FontDataOwnedByAtlas = false;  // Dear ImGui takes a copy of its own
    return atlas.AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                                      kSubtitleFontLoadSize, &config, kFontRanges);
}

// HarfBuzz loads first, so the atlas gets no font that HarfBuzz refused; `problem` is discarded,
// and on the second failure the half-built object is freed.
std::unique_ptr<TypesettingFont> addTypesettingFont(ImFontAtlas& atlas, const std::string& bytes) {
    auto font = std::make_unique<TypesettingFont>();
    std::string problem;
    // load takes its string by value, so the ShapingFont keeps its own copy of the bytes.
    if (!font->shaping.load(bytes, problem)) return nullptr;
    font->glyphs = addGlyphIndexFont(atlas, bytes, kSubtitleFontLoadSize, problem);
    if (font->glyphs == nullptr) return nullptr;
    return font;
}
