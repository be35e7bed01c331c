#pragma once
// The subtitle box: a borderless Dear ImGui window that fits the text and is
// centred on the configured point, kept on the display, drawn in the look of
// g_subtitleSettings (colours, scale, outline and shadow, line alignment).
// Portable: needs Dear ImGui only.
//
// A line of the subtitle wider than the display allows is broken into lines
// that fit (drawn_lines.h). The text is broken, shaped, converted and measured
// once per change: the result is kept while the text, the text mode, the font,
// the drawn size and the width the display leaves stay the same.
//
// In the Unicode mode, with a typesetting font (subtitle_font.h), the text is
// typeset with HarfBuzz instead (shaped_lines.h) and drawn by glyph index.
// Its shaping is kept per subtitle and font in font units, so a new size,
// colour or position only lays the kept glyphs out again.

#include <imgui.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/drawn_lines.h"
#include "overlay/shaped_lines.h"
#include "overlay/text_display.h"
#include "overlay/typeset_cache.h"

struct TypesettingFont;

class SubtitleWindow {
public:
    // Submits the window "SubtitleOverlay" for `text` (UTF-8, not yet shaped),
    // inside a Dear ImGui frame. An empty text submits nothing. `language`
    // (a BCP 47 tag, or empty) is the one the Unicode mode typesets in.
    void draw(const std::string& text, TextOrder order, std::string_view language = {});

    // Paragraphs HarfBuzz has shaped for this window so far.
    std::size_t paragraphsShaped() const;

private:
    // The kept layout, made anew when what it depends on changed; call with
    // the subtitle font pushed.
    void update(const std::string& text, TextOrder order, std::string_view language, float maxWidth);
    void typeset(const TypesettingFont& typesetting);
    // Where each drawn line starts, from the left of the text block.
    void lineOffsets(std::vector<float>& offsets) const;
    void drawText(ImDrawList* drawList, ImVec2 origin) const;
    void drawShapedText(ImDrawList* drawList, ImVec2 origin) const;

    bool valid = false;
    std::string rawText;
    TextOrder rawOrder = TextOrder::Basic;
    std::string rawLanguage;
    const TypesettingFont* typesettingFont = nullptr;
    ImFont* font = nullptr;
    float fontSize = 0.0f;
    float maxWidth = 0.0f;

    DrawnText drawn;
    ImVec2 textSize;
    std::vector<float> lineWidths;  // each drawn line's width, when there are several

    // The Unicode mode's typesetting, when a typesetting font draws it.
    std::unique_ptr<TypesetCache> cache;
    const ShapingFont* cacheFont = nullptr;
    std::size_t shapedBefore = 0;  // by caches of earlier fonts
    ShapedText shaped;
    float emSize = 0.0f;
};
