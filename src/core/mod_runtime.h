#pragma once
// The spine of the plug-in: owns the subtitle database, the overlay and the
// timeline; the renderer hooks call init once and update every frame.

#include <windows.h>

#include "overlay/overlay_ui.h"
#include "subtitles/subtitle_core.h"
#include "subtitles/subtitle_runtime.h"

class ModRuntime {
public:
    void init();
    void update();
    bool handleVoiceline(unsigned int id);

    SubtitleEngine engine;
    SubtitleOverlay overlay;
    SubtitleRuntime runtime;
    HWND hwnd = nullptr;
};
