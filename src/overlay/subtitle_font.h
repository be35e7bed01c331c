#pragma once
// How a font goes into Dear ImGui's atlas for the overlay: one place for the
// plug-in and for the tools that draw or measure a subtitle as it does, so
// that they rasterise the same glyphs at the same sizes.
// Portable: needs Dear ImGui only.

#include <imgui.h>

#include <memory>
#include <string>

#include "overlay/shaping_font.h"

// The size fonts are added at; the subtitle is drawn at its own size.
inline constexpr float kSubtitleFontLoadSize = 30.0f;

// Dear ImGui's built-in font, in its scalable form where this Dear ImGui has one.
ImFont* addBuiltInFont(ImFontAtlas& atlas);

// A font file's bytes, already checked (font_file_check.h): Dear ImGui takes
// a copy of its own. Null when it refuses them.
ImFont* addSubtitleFont(ImFontAtlas& atlas, const std::string& bytes);

// The subtitle font as the Unicode text mode draws it: shaped by HarfBuzz,
// drawn by glyph index from the same file in the same atlas.
struct TypesettingFont {
    ShapingFont shaping;
    ImFont* glyphs = nullptr;  // the glyph-index font (glyph_index_font.h), owned by the atlas
};

// The typesetting side of a font file's bytes, already checked; null when
// HarfBuzz or Dear ImGui refuses them.
std::unique_ptr<TypesettingFont> addTypesettingFont(ImFontAtlas& atlas, const std::string& bytes);
