#pragma once
// Everything that decides how the subtitle looks; the defaults are the
// record's initial values.

#include <imgui.h>

struct SubtitleSettings {
    ImVec2 position{960.0f, 980.0f};
    ImVec2 padding{8.0f, -25.0f};
    ImVec4 textColor{1.0f, 1.0f, 1.0f, 1.0f};
    ImVec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.5f};
    float fontScale = 1.0f;
    float fontSize = 30.0f;
    bool autoPosition = true;
    ImFont* font = nullptr;  // owned by Dear ImGui's font atlas
};

extern SubtitleSettings g_subtitleSettings;
