#pragma once
// The subtitle box: a borderless Dear ImGui window that fits the text and is
// centred on the configured point, drawn in the look of g_subtitleSettings.
// Portable: needs Dear ImGui only.

#include <string>

#include "overlay/text_display.h"

class SubtitleWindow {
public:
    // Submits the window "SubtitleOverlay" for `text` (UTF-8, not yet shaped),
    // inside a Dear ImGui frame. An empty text submits nothing.
    void draw(const std::string& text, TextOrder order);
};
