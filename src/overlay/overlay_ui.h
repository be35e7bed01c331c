#pragma once
// The on-screen side of the plug-in: the subtitle window and the settings window.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "overlay/font_loading.h"
#include "overlay/subtitle_window.h"
#include "overlay/text_display.h"
#include "subtitles/subtitle_segment.h"

// What the runtime tells the settings window about the subtitle file and the
// voice lines, for translators; and the window's requests back.
struct TranslatorStatus {
    bool heardAny = false;
    unsigned int lastHeardId = 0;
    bool lastHeardHadSubtitle = false;
    std::size_t entryCount = 0;
    std::string lastLoadTime;      // local time of the last load of subtitles.json, "HH:MM:SS"
    bool reloadRequested = false;  // set by the "Reload subtitles" button, cleared by the runtime
};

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

    FontStatus fontStatus;
    TextOrder textOrder = TextOrder::Basic;  // the mode of the loaded subtitle file
    TranslatorStatus status;
    SubtitleWindow subtitleWindow;
};
