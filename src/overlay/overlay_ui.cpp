// The overlay's frame: the settings key, the settings window when it is open,
// then the subtitle. The only input polled here is the keyboard state for the
// settings key (and for choosing a new one); mouse and keyboard reach the
// settings window through the platform backend.

#include "overlay/overlay_ui.h"

#include <imgui.h>

#include "overlay/key_names.h"
#include "overlay/subtitle_layout.h"

namespace {

constexpr SHORT kKeyDown = static_cast<SHORT>(0x8000);
constexpr SHORT kPressedSinceLastCall = 1;

bool isMouseButton(int key) {
    return key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON || key == VK_XBUTTON1 ||
           key == VK_XBUTTON2;
}

}  // namespace

void SubtitleOverlay::init() {
    config.load();
    ImGuiIO& io = ImGui::GetIO();
    fontStatus = loadSubtitleFonts(io);
    io.ConfigFlags = ImGuiConfigFlags_NoMouseCursorChange;
}

void SubtitleOverlay::setText(const std::string& text) {
    displayText = text;
    segments.clear();
    segmentIndex = 0;
}

void SubtitleOverlay::setSegments(const std::vector<SubtitleSegment>& newSegments) {
    segments = newSegments;
    segmentIndex = 0;
    if (!segments.empty()) displayText = segments.front().text;
}

// The settings key toggles the window only while the game's window is in
// front. Its "pressed since the last call" bit is read every frame all the
// same, so that a press in another program does not toggle the window later.
// While a text field of the window has the keyboard, a settings key that types
// or edits text (a letter, Enter, Backspace...) goes to the field instead.
void SubtitleOverlay::pollSettingsKey(HWND hwnd) {
    const int key = usableSettingsKey(g_subtitleSettings.toggleKey);
    const bool pressed = (keyboard.asyncKeyState(key) & kPressedSinceLastCall) != 0;
    if (!pressed || choosingKey || hwnd == nullptr) return;
    const bool typing = debugWindowOpen && ImGui::GetIO().WantTextInput;
    if (typing && keyboard.mapVirtualKey(static_cast<UINT>(key), MAPVK_VK_TO_CHAR) != 0) return;
    HWND front = keyboard.foregroundWindow();
    if (front == hwnd || (front != nullptr && front == GetAncestor(hwnd, GA_ROOT)))
        debugWindowOpen = !debugWindowOpen;
}

void SubtitleOverlay::startChoosingKey() {
    choosingKey = true;
    for (int key = 1; key < 255; ++key) keysDown[key] = (keyboard.asyncKeyState(key) & kKeyDown) != 0;
}

// The first key that goes down after the wait began becomes the settings key;
// Escape keeps the old one. Mouse buttons do not count.
void SubtitleOverlay::pollNewKey() {
    if (!choosingKey) return;
    if (!debugWindowOpen) {
        choosingKey = false;
        return;
    }
    for (int key = 1; key < 255; ++key) {
        const bool down = (keyboard.asyncKeyState(key) & kKeyDown) != 0;
        const bool wentDown = down && !keysDown[key];
        keysDown[key] = down;
        if (!wentDown || isMouseButton(key)) continue;
        if (key != VK_ESCAPE) g_subtitleSettings.toggleKey = key;
        choosingKey = false;
        return;
    }
}

void SubtitleOverlay::drawDebugWindow() {
    const SettingsWindowModel model{
        debugWindowOpen, showSubtitle, debugOutput, fontStatus,
        status,          textOrder,    lastSave,    keyName(usableSettingsKey(g_subtitleSettings.toggleKey)),
        choosingKey};
    const SettingsWindowRequests requests = drawSettingsWindow(model);
    if (requests.save) {
        lastSave.attempted = true;
        lastSave.problem.clear();
        lastSave.succeeded = config.save(&lastSave.problem);
    }
    if (requests.chooseKey) startChoosingKey();
}

void SubtitleOverlay::render(HWND hwnd) {
    pollSettingsKey(hwnd);
    pollNewKey();
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDrawCursor = debugWindowOpen;
    // Every frame, not only while the settings window is open: the display may
    // differ from the one the saved position was made for.
    if (g_subtitleSettings.autoPosition) g_subtitleSettings.position = autoSubtitlePosition(io.DisplaySize);
    if (debugWindowOpen) drawDebugWindow();

    if (!visible) return;
    subtitleWindow.draw(displayText, textOrder, language);
}
