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

#include <imgui.h>

#include <string>
#include <vector>

#include "overlay/drawn_lines.h"
#include "overlay/text_display.h"

class SubtitleWindow {
public:
    // Submits the window "SubtitleOverlay" for `text` (UTF-8, not yet shaped),
    // inside a Dear ImGui frame. An empty text submits nothing.
    void draw(const std::string& text, TextOrder order);

private:
    // The kept layout, made anew when what it depends on changed; call with
    // the subtitle font pushed.
    void update(const std::string& text, TextOrder order, float maxWidth);
    // Where each drawn line starts, from the left of the text block.
    void lineOffsets(std::vector<float>& offsets) const;
    void drawText(ImDrawList* drawList, ImVec2 origin) const;

    bool valid = false;
    std::string rawText;
    TextOrder rawOrder = TextOrder::Basic;
    ImFont* font = nullptr;
    float fontSize = 0.0f;
    float maxWidth = 0.0f;

    DrawnText drawn;
    ImVec2 textSize;
    std::vector<float> lineWidths;  // each drawn line's width, when there are several
};
