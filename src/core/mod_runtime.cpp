// The per-frame loop of the plug-in, run inside the game's end-of-frame call.
//
// Each frame, in this order: a finished reload of subtitles.json is swapped in,
// the game's pause state is followed, the voice-line queue is drained, and the
// timeline is ticked around the overlay's drawing. Nothing here waits: the
// reload reads on a thread of its own, and the old table is freed on another.
//
// Floating point: the game may run either unit in a directed rounding mode.
// Each frame's work runs under round-to-nearest on the x87 and SSE units, and
// the game's rounding modes are put back afterwards; no other field of either
// control register is changed.

#include "core/mod_runtime.h"

#include <float.h>
#include <xmmintrin.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "core/audio_system.h"
#include "core/plugin_files.h"
#include "hooks/asm_hooks.h"
#include "overlay/text_display.h"
#include "overlay/text_language.h"
#include "platform/log.h"
#include "subtitles/line_duration.h"

namespace {

constexpr unsigned int kMxcsrRoundingMask = 0x6000;
// Set in the runtime's control word when the x87 and SSE settings differ;
// the rounding field it reports is then not the x87 unit's alone.
constexpr unsigned int kControlWordAmbiguous = 0x80000000;

struct FloatModes {
    unsigned int mxcsr = 0;
    unsigned int controlWord = 0;
};

// The x87 unit's rounding field, in the runtime's _RC_* encoding.
unsigned int x87Rounding() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return (word & 0x0C00u) >> 2;
}

__attribute__((target("sse"))) FloatModes enterRoundToNearest() {
    FloatModes saved;
    saved.mxcsr = _mm_getcsr();
    _controlfp_s(&saved.controlWord, 0, 0);
    if (saved.controlWord & kControlWordAmbiguous)
        saved.controlWord = (saved.controlWord & ~_MCW_RC) | x87Rounding();
    _mm_setcsr(saved.mxcsr & ~kMxcsrRoundingMask);
    unsigned int unused = 0;
    _controlfp_s(&unused, _RC_NEAR, _MCW_RC);
    return saved;
}

// The runtime's setter rounds both units alike, so the SSE register, which
// may hold another mode than the x87 unit, is loaded last.
__attribute__((target("sse"))) void restoreRounding(const FloatModes& saved) {
    unsigned int unused = 0;
    _controlfp_s(&unused, saved.controlWord, _MCW_RC);
    _mm_setcsr(saved.mxcsr);
}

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
    if (reload->outcome != SubtitleReload::Outcome::Loaded) return;
    engine.entries.swap(reload->entries);
    reloader->retire(std::move(reload->entries));
    overlay.status.lastLoadTime = localClockTime();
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
    static unsigned int last = 0;
    const FloatModes saved = enterRoundToNearest();
    try {
        const Clock::time_point now = clock();
        takeReloadedTable(now);
        followPause(now);
        if (!g_subtitleSettings.logVoiceLines) voiceLines.close();
        for (unsigned int id = g_AudioQueue.pop(); id != 0; id = g_AudioQueue.pop()) {
            // A repeat is not started again, but it was heard: it is logged as
            // often as the game plays it.
            if (id == last) {
                heard(id, !engine.getSegments(id).empty(), now);
                continue;
            }
            last = id;
            heard(id, handleVoiceline(id), now);
        }

        runtime.update(clock());
        bool visible = runtime.active();
        std::string text = runtime.currentText();
        if (overlay.debugWindowOpen) {
            visible = overlay.showSubtitle;
            text = overlay.debugOutput;
        }
        overlay.visible = visible;
        overlay.setText(text);
        overlay.render(hwnd);
        runtime.update(clock());
    } catch (...) {
        // Nothing may unwind into the game's frame; the next frame starts afresh.
    }
    restoreRounding(saved);
}

bool ModRuntime::handleVoiceline(unsigned int id) {
    const std::vector<SubtitleSegment> segments = engine.getSegments(id);
    if (segments.empty()) return false;
    const double seconds = lineDurationSeconds(engine.getRaw(id), segments);
    runtime.start(segments, SubtitleRuntime::toNanoseconds(seconds), clock());
    overlay.setSegments(segments);
    overlay.visible = true;
    return true;
}
