// The per-frame loop of the plug-in, run inside the game's end-of-frame call.
//
// Floating point: the game may run either unit in a directed rounding mode.
// Each frame's work runs under round-to-nearest on the x87 and SSE units, and
// the game's rounding modes are put back afterwards; no other field of either
// control register is changed.

#include "core/mod_runtime.h"

#include <float.h>
#include <xmmintrin.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/audio_system.h"
#include "hooks/asm_hooks.h"
#include "overlay/text_display.h"
#include "platform/dll_path.h"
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

// subtitles.json in the plug-in's folder.
std::string subtitlesPath() {
    const std::filesystem::path folder = std::filesystem::path(pluginPathWide()).parent_path();
    return wideToUtf8(folder.native()) + "\\subtitles.json";
}

}  // namespace

void ModRuntime::init() {
    applyASMPatches();
    engine.load(subtitlesPath());
    overlay.textOrder = textOrderOf(engine.entries);
    logMessage("[SubtitleEngine] Text mode: %s\n", textOrderName(overlay.textOrder));
    overlay.init();
}

void ModRuntime::update() {
    static unsigned int last = 0;
    const FloatModes saved = enterRoundToNearest();
    try {
        for (unsigned int id = g_AudioQueue.pop(); id != 0; id = g_AudioQueue.pop()) {
            if (id == last) continue;
            last = id;
            handleVoiceline(id);
        }

        runtime.update(std::chrono::steady_clock::now());
        bool visible = runtime.active();
        std::string text = runtime.currentText();
        if (overlay.debugWindowOpen) {
            visible = overlay.showSubtitle;
            text = overlay.debugOutput;
        }
        overlay.visible = visible;
        overlay.setText(text);
        overlay.render(hwnd);
        runtime.update(std::chrono::steady_clock::now());
    } catch (...) {
        // Nothing may unwind into the game's frame; the next frame starts afresh.
    }
    restoreRounding(saved);
}

bool ModRuntime::handleVoiceline(unsigned int id) {
    const std::vector<SubtitleSegment> segments = engine.getSegments(id);
    if (segments.empty()) return false;
    const double seconds = lineDurationSeconds(engine.getRaw(id), segments);
    runtime.start(segments, SubtitleRuntime::toNanoseconds(seconds));
    overlay.setSegments(segments);
    overlay.visible = true;
    return true;
}
