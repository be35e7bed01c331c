#pragma once
// The on-screen side of the plug-in: the subtitle window and the settings window.

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "overlay/font_loading.h"
#include "overlay/settings_window.h"
#include "overlay/subtitle_window.h"
#include "overlay/text_display.h"
#include "overlay/translator_status.h"
#include "subtitles/subtitle_segment.h"

// The Windows calls through which the overlay reads the keyboard and the
// window in front; tests put their own in place.
struct KeyboardSource {
    SHORT(WINAPI* asyncKeyState)(int key) = &GetAsyncKeyState;
    HWND(WINAPI* foregroundWindow)() = &GetForegroundWindow;
    UINT(WINAPI* mapVirtualKey)(UINT code, UINT mapType) = &MapVirtualKeyW;
};

// The key that toggles the settings window for a configured key code: any
// code that is no key (a hand-edited value) means F1, so that the window can
// always be opened.
inline int usableSettingsKey(int key) { return key > 0 && key < 255 ? key : VK_F1; }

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
    std::string language;                    // the language the Unicode mode typesets it in
    TranslatorStatus status;
    SubtitleWindow subtitleWindow;
    KeyboardSource keyboard;

    // The settings window's key control: waiting for the new key, and which
    // keys were already down when the wait began (those do not count).
    bool choosingKey = false;
    std::array<bool, 256> keysDown{};
    SaveOutcome lastSave;

private:
    void pollSettingsKey(HWND hwnd);
    void startChoosingKey();
    void pollNewKey();
};
