#pragma once
// Everything that decides how the subtitle looks; the defaults are the
// record's initial values.

#include <imgui.h>

struct TypesettingFont;

// How the drawn lines of a subtitle line up in the text block: by their left
// edges (the look subtitles always had), centred, by their right edges, or
// each by the direction of the subtitle line it comes from (right for a line
// whose first strong character is right to left, else left). Stored in
// Orvanta.ini as 0 to 3.
enum class TextAlign { Left = 0, Centre = 1, Right = 2, ByDirection = 3 };

// The widest outline drawn, in pixels at a font scale of 1.
inline constexpr float kMaxOutlineSize = 4.0f;

struct SubtitleSettings {
    ImVec2 position{960.0f, 980.0f};
    ImVec2 padding{8.0f, -25.0f};
    ImVec4 textColor{1.0f, 1.0f, 1.0f, 1.0f};
    ImVec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.5f};
    float fontScale = 1.0f;
    float fontSize = 30.0f;
    bool autoPosition = true;
    ImFont* font = nullptr;  // owned by Dear ImGui's font atlas
    // The same font for the Unicode text mode; null draws that mode with `font` as the basic mode does.
    const TypesettingFont* typesettingFont = nullptr;

    // Readability and the settings key; a file without their keys loads these.
    float outlineSize = 0.0f;  // pixels at the drawn size, 0 to 4
    ImVec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool shadowEnabled = false;
    ImVec4 shadowColor{0.0f, 0.0f, 0.0f, 0.6f};
    TextAlign textAlign = TextAlign::Left;
    int toggleKey = 112;  // Windows virtual-key code of the settings key (F1)
    // For translators: each voice line taken from the queue goes to Orvanta-voicelines.log.
    bool logVoiceLines = false;
};

extern SubtitleSettings g_subtitleSettings;
