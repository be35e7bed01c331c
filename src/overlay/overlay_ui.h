#pragma once
// The on-screen side of the plug-in: the subtitle window and the settings window.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "subtitles/subtitle_segment.h"

class SubtitleOverlay {
public:
    void init();
    void setText(const std::string& text);
    void setSegments(const std::vector<SubtitleSegment>& segments);
    void render(HWND hwnd);
    void drawDebugWindow();

    std::vector<SubtitleSegment> segments;
    std::uint32_t segmentIndex = 0;
    bool visible = false;
    bool showSubtitle = false;
    bool debugWindowOpen = false;
    std::string displayText;
    std::string debugOutput;
    SubtitleConfig config;
};
