#pragma once
// The fonts of the overlay: Dear ImGui's built-in font, always, first in the
// atlas (the settings window's font); and the subtitle font: subtitles.ttf
// beside the plug-in, or else the first usable system font that covers
// Arabic (Segoe UI, Tahoma, Arial), or else the built-in font. Every font file
// is read once, checked (font_file_check.h) and handed to Dear ImGui as bytes;
// a damaged file is never given to its TrueType reader.

#include <imgui.h>

#include <string>
#include <vector>

// What became of the subtitle font, for the log and the settings window.
struct FontStatus {
    std::string path;     // the subtitle font's full path (UTF-8)
    bool loaded = false;  // subtitles.ttf is the font in use
    std::string problem;  // why it is not, when it is not
    std::string
        inUse;  // what the subtitle is drawn in: "subtitles.ttf", a system font's file name, or "built-in"
};

// Where the fonts are looked for.
struct FontSources {
    std::wstring subtitleFont;              // subtitles.ttf beside the plug-in
    std::wstring systemFolder;              // the system's fonts folder
    std::vector<std::wstring> systemFiles;  // tried in this order inside systemFolder
};

// subtitles.ttf beside the plug-in, then segoeui.ttf, tahoma.ttf and arial.ttf
// in the Windows fonts folder.
FontSources defaultFontSources();

// Adds the fonts to the atlas and stores the subtitle font to draw with in
// g_subtitleSettings.font.
FontStatus loadSubtitleFonts(ImGuiIO& io, const FontSources& sources);
FontStatus loadSubtitleFonts(ImGuiIO& io);
