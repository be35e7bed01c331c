// The per-frame loop of the plug-in, run inside the game's end-of-frame call.
//
// Each frame, in this order: a finished reload of subtitles.json is swapped in,
// the game's pause state is followed, the voice-line queue is drained, and the
// timeline is ticked around the overlay's drawing. Nothing here waits: the
// reload reads on a thread of its own, and the old table is freed on another.
// The frame's work runs under round-to-nearest, whatever rounding mode the
// game had set (round_to_nearest.h).

#include "core/mod_runtime.h"

#include <imgui.h>

#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "core/audio_system.h"
#include "core/plugin_files.h"
#include "core/round_to_nearest.h"
#include "hooks/asm_hooks.h"
#include "overlay/text_display.h"
#include "overlay/text_language.h"
#include "platform/log.h"
#include "subtitles/line_duration.h"

namespace {

// The local time of day, "HH:MM:SS".
std::string localClockTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_s(&local, &now) != 0) return {};
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

void ModRuntime::init() {
    startedAt = clock();
    applyASMPatches();
    const std::string path = besidePlugin("subtitles.json");
    reloader.emplace(path);
    // The look before the read: a change made during the read is seen later.
    reloader->watchFrom(startedAt);
    if (engine.load(path)) overlay.status.lastLoadTime = localClockTime();
    tableChanged();
    voiceLines.setPath(besidePlugin("Orvanta-voicelines.log"));
    // Dear ImGui's own window state goes beside the plug-in too, not into
    // whatever folder the game runs in. Dear ImGui keeps the pointer for the
    // context's life, which may outlast this object.
    static std::string imguiSettingsPath;
    imguiSettingsPath = besidePlugin("imgui.ini");
    ImGui::GetIO().IniFilename = imguiSettingsPath.c_str();
    overlay.init();
}

// The state of the new table: its text mode and language and, for the
// settings window, its size.
void ModRuntime::tableChanged() {
    overlay.textOrder = textOrderOf(engine.entries);
    logMessage("[SubtitleEngine] Text mode: %s\n", textOrderName(overlay.textOrder));
    overlay.language = overlay.textOrder == TextOrder::Unicode ? subtitleLanguage(engine.entries) : "";
    if (!overlay.language.empty()) logMessage("[SubtitleEngine] Language: %s\n", overlay.language.c_str());
    overlay.status.entryCount = engine.entries.size();
}

void ModRuntime::takeReloadedTable(Clock::time_point now) {
    const bool requested = overlay.status.reloadRequested;
    overlay.status.reloadRequested = false;
    if (!reloader) return;
    std::optional<SubtitleReload> reload = reloader->poll(now, requested);
    if (requested) logMessage("[SubtitleEngine] Reload of %s requested\n", reloader->path().c_str());
    if (!reload) return;
    logMessage("%s", reloadLogLine(*reload, reloader->path(), engine.entries.size()).c_str());
    overlay.status.reloadProblem = reloadFailure(*reload);
    if (reload->outcome != SubtitleReload::Outcome::Loaded) return;
    engine.entries.swap(reload->entries);
    reloader->retire(std::move(reload->entries));
    overlay.status.lastLoadTime = localClockTime();
    // A line heard again after the translator's change shows its new text.
    lastTakenStarted = false;
    tableChanged();
}

// Pause reports come from game threads at any time; the flag is read once
// here, so the whole frame sees one state.
void ModRuntime::followPause(Clock::time_point now) {
    const bool paused = gamePaused.load();
    if (paused == runtime.paused()) return;
    if (paused)
        runtime.pause(now);
    else
        runtime.resume(now);
}

void ModRuntime::heard(unsigned int id, bool hadSubtitle, Clock::time_point now) {
    overlay.status.heardAny = true;
    overlay.status.lastHeardId = id;
    overlay.status.lastHeardHadSubtitle = hadSubtitle;
    if (g_subtitleSettings.logVoiceLines) voiceLines.write(now - startedAt, id, hadSubtitle);
}

void ModRuntime::update() {
    const RoundToNearest rounding;
    try {
        const Clock::time_point now = clock();
        takeReloadedTable(now);
        followPause(now);
        drainVoiceLines(now);
        runtime.update(clock());
        showOnOverlay();
        // What this second tick changes shows on the next frame.
        runtime.update(clock());
    } catch (...) {
        // Nothing may unwind into the game's frame; the next frame starts afresh.
    }
}

// The game may report the line it plays more than once while it plays: such a
// repeat is dropped while the subtitle it started is on the timeline (shown,
// or hidden behind the settings window's preview). Once that line has ended,
// or the table has been reloaded, the same identifier starts its line again.
bool ModRuntime::repeatsLineOnScreen(unsigned int id) const {
    return id == lastTaken && lastTakenStarted && runtime.active();
}

// At most what was queued when the frame began, in the order the game
// reported it: a game thread that keeps reporting cannot hold the frame.
// A 0, the queue's answer when it is empty, ends the drain.
void ModRuntime::drainVoiceLines(Clock::time_point now) {
    if (!g_subtitleSettings.logVoiceLines) voiceLines.close();
    if (const std::size_t dropped = g_AudioQueue.takeDropped())
        logMessage("[AudioQueue] %zu voice lines dropped: at most %zu wait for a frame\n", dropped,
                   kVoiceLineQueueCapacity);
    for (std::size_t queued = g_AudioQueue.size(); queued > 0; --queued) {
        const unsigned int id = g_AudioQueue.pop();
        if (id == 0) break;
        // A repeat is not started again, but it was heard: it is logged as
        // often as the game plays it (with the subtitle it started).
        if (repeatsLineOnScreen(id)) {
            heard(id, true, now);
            continue;
        }
        lastTaken = id;
        lastTakenStarted = handleVoiceline(id);
        heard(id, lastTakenStarted, now);
    }
    overlay.status.voiceLogProblem = voiceLines.problem();
}

// The timeline's line, or, while the settings window is open, its preview in
// the line's place (the timeline runs on unseen).
void ModRuntime::showOnOverlay() {
    if (overlay.debugWindowOpen) {
        overlay.visible = overlay.showSubtitle;
        overlay.setText(overlay.debugOutput);
    } else {
        overlay.visible = runtime.active();
        overlay.setText(runtime.currentText());
    }
    overlay.render(hwnd);
}

bool ModRuntime::handleVoiceline(unsigned int id) {
    std::vector<SubtitleSegment> segments = engine.getSegments(id);
    if (segments.empty()) return false;
    const TimedLine line = timeLine(engine.getRaw(id), std::move(segments));
    runtime.start(line.segments, SubtitleRuntime::toNanoseconds(line.seconds), clock());
    overlay.setSegments(line.segments);
    overlay.visible = true;
    return true;
}
