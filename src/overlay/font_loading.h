#pragma once
// The fonts of the overlay: Dear ImGui's built-in font, always, and the
// subtitle font from subtitles.ttf beside the plug-in when it loads.

#include <imgui.h>

#include <string>

// What became of the subtitle font, for the log and the settings window.
struct FontStatus {
    std::string path;     // the subtitle font's full path (UTF-8)
    bool loaded = false;  // subtitles.ttf is the font in use
    std::string problem;  // why it is not, when it is not
    std::string inUse;    // what the subtitle is drawn in: "subtitles.ttf", a system font, or "built-in"
};

// Adds the fonts to the atlas and stores the subtitle font to draw with in
// g_subtitleSettings.font.
FontStatus loadSubtitleFonts(ImGuiIO& io);
