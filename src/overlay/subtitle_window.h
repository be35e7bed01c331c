#pragma once
// The subtitle box: a borderless Dear ImGui window that fits the text and is
// centred on the configured point, kept on the display, drawn in the look of
// g_subtitleSettings (colours, scale, outline and shadow).
// Portable: needs Dear ImGui only.
//
// The text is shaped, converted and measured once per change: the result is
// kept while the text, the text mode, the font and the drawn size stay the same.

#include <imgui.h>

#include <string>

#include "overlay/text_display.h"

class SubtitleWindow {
public:
    // Submits the window "SubtitleOverlay" for `text` (UTF-8, not yet shaped),
    // inside a Dear ImGui frame. An empty text submits nothing.
    void draw(const std::string& text, TextOrder order);

private:
    const std::string& shapedText(const std::string& text, TextOrder order);
    ImVec2 measuredSize();

    std::string rawText;
    TextOrder rawOrder = TextOrder::Basic;
    bool shapedValid = false;
    std::string shaped;

    bool measuredValid = false;
    ImFont* measuredFont = nullptr;
    float measuredFontSize = 0.0f;
    ImVec2 measured;
};
