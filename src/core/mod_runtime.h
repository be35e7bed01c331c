#pragma once
// The spine of the plug-in: owns the subtitle database, the overlay and the
// timeline; the renderer hooks call init once and update every frame.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>

#include "core/voice_line_log.h"
#include "overlay/overlay_ui.h"
#include "subtitles/subtitle_core.h"
#include "subtitles/subtitle_reloader.h"
#include "subtitles/subtitle_runtime.h"

class ModRuntime {
public:
    using Clock = std::chrono::steady_clock;

    void init();
    void update();
    bool handleVoiceline(unsigned int id);

    SubtitleEngine engine;
    SubtitleOverlay overlay;
    SubtitleRuntime runtime;
    HWND hwnd = nullptr;
    // The time source of the frame's work; tests replace it.
    std::function<Clock::time_point()> clock = [] { return Clock::now(); };

private:
    void followPause(Clock::time_point now);
    void takeReloadedTable(Clock::time_point now);
    void tableChanged();
    void drainVoiceLines(Clock::time_point now);
    bool repeatsLineOnScreen(unsigned int id) const;
    void heard(unsigned int id, bool hadSubtitle, Clock::time_point now);
    void showOnOverlay();

    Clock::time_point startedAt;
    std::optional<SubtitleReloader> reloader;
    VoiceLineLog voiceLines;

    // The identifier taken from the queue last, and whether it started the
    // line on the timeline.
    unsigned int lastTaken = 0;
    bool lastTakenStarted = false;
};
