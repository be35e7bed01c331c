// The subtitle window and the settings window, submitted to Dear ImGui inside
// the game's frame; the renderer backend draws them afterwards.
//
// The subtitle is shaped for Arabic and right-to-left text, measured, and
// drawn centred on the configured point in a box that fits the text. Lines are
// not centred one by one and nothing is cached between frames. The only input
// polled here is F1; mouse and keyboard reach the settings window through the
// platform backend.

#include "overlay/overlay_ui.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>

#include "core/dll_path.h"
#include "overlay/shaping_engine.h"

namespace {

constexpr float kFontLoadSize = 30.0f;
// Every code point of the basic plane; glyphs are rasterised when first drawn.
constexpr ImWchar kFontRanges[] = {0x0000, 0xFFFF, 0x0000};

constexpr ImGuiWindowFlags kSubtitleWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                  ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                                  ImGuiWindowFlags_NoSavedSettings;

constexpr const char* kCredit =
    "This mod was developed and created by Kestrin on Hearthboard, support me and report any bugs if there "
    "are any on the Hearthboard page for Orvanta.";

// Dear ImGui's built-in font, in its scalable form where this Dear ImGui has one.
template <typename Atlas>
ImFont* addBuiltInFont(Atlas& atlas) {
    if constexpr (requires { atlas.AddFontDefaultVector(); })
        return atlas.AddFontDefaultVector();
    else
        return atlas.AddFontDefault();
}

// subtitles.ttf in the plug-in's folder: everything before the last separator,
// or the whole path when it has none.
std::string fontPath() {
    std::wstring path = pluginPathWide();
    const size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos) path.resize(separator);
    return wideToUtf8(path) + "\\subtitles.ttf";
}

std::wstring utf8ToWide(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string shapedForDisplay(const std::string& text) {
    const std::wstring wide = utf8ToWide(text);
    std::wstring shaped = wide;
    ShapingEngine::render_ref(shaped);
    return wideToUtf8(shaped);
}

// The subtitle font at its drawn size; false when no font is set.
bool pushSubtitleFont() {
    ImFont* font = g_subtitleSettings.font;
    if (font == nullptr) return false;
    ImGui::PushFont(font, font->LegacySize);
    ImGui::PushFont(nullptr, g_subtitleSettings.fontSize * g_subtitleSettings.fontScale);
    return true;
}

void popSubtitleFont(bool pushed) {
    if (!pushed) return;
    ImGui::PopFont();
    ImGui::PopFont();
}

ImVec2 autoPosition(const ImGuiIO& io) { return ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - 100.0f); }

void resetToDefaults(const ImGuiIO& io) {
    SubtitleSettings& settings = g_subtitleSettings;
    settings.autoPosition = true;
    settings.padding = ImVec2(8.0f, -25.0f);
    settings.backgroundColor = ImVec4(0.0f, 0.0f, 0.0f, 0.5f);
    settings.position = autoPosition(io);
    settings.textColor = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    settings.fontScale = 1.0f;
}

}  // namespace

void SubtitleOverlay::init() {
    config.load();

    ImGuiIO& io = ImGui::GetIO();
    g_subtitleSettings.font = addBuiltInFont(*io.Fonts);
    io.ConfigFlags = ImGuiConfigFlags_NoMouseCursorChange;

    const std::string path = fontPath();
    std::printf("Font full path: %s\n", path.c_str());
    ImFontConfig fontConfig;
    fontConfig.MergeMode = false;
    if (ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), kFontLoadSize, &fontConfig, kFontRanges))
        g_subtitleSettings.font = font;
    else
        std::printf("Font failed to load!\n");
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

void SubtitleOverlay::render(HWND) {
    if (GetAsyncKeyState(VK_F1) & 1) debugWindowOpen = !debugWindowOpen;
    ImGui::GetIO().MouseDrawCursor = debugWindowOpen;
    if (debugWindowOpen) drawDebugWindow();

    if (!visible || displayText.empty()) return;
    const std::string text = shapedForDisplay(displayText);
    const SubtitleSettings& settings = g_subtitleSettings;

    ImGui::PushStyleColor(ImGuiCol_WindowBg, settings.backgroundColor);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);

    bool fontPushed = pushSubtitleFont();
    const ImVec2 textSize = ImGui::CalcTextSize(text.c_str(), nullptr, false, -1.0f);
    popSubtitleFont(fontPushed);

    const ImVec2 size(textSize.x + settings.padding.x, textSize.y + settings.padding.y);
    // Dear ImGui never makes a window smaller than its minimum size (32 px), which
    // the default padding asks for; centre the size the window will really have.
    const ImVec2 minSize = ImGui::GetStyle().WindowMinSize;
    const ImVec2 placed(std::max(size.x, minSize.x), std::max(size.y, minSize.y));
    const ImVec2 corner(settings.position.x - placed.x * 0.5f, settings.position.y - placed.y * 0.5f);
    ImGui::SetNextWindowPos(corner, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);

    if (ImGui::Begin("SubtitleOverlay", nullptr, kSubtitleWindowFlags)) {
        ImGui::PushStyleColor(ImGuiCol_Text, settings.textColor);
        fontPushed = pushSubtitleFont();
        const ImVec2 windowSize = ImGui::GetWindowSize();
        ImGui::SetCursorPosX((windowSize.x - textSize.x) * 0.5f);
        ImGui::SetCursorPosY((windowSize.y - textSize.y) * 0.5f);
        ImGui::TextUnformatted(text.c_str());
        popSubtitleFont(fontPushed);
        ImGui::PopStyleColor();
    }
    ImGui::End();

    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

void SubtitleOverlay::drawDebugWindow() {
    const ImGuiIO& io = ImGui::GetIO();
    SubtitleSettings& settings = g_subtitleSettings;

    ImGui::SetNextWindowSize(ImVec2(300.0f, 550.0f));
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_None, ImVec2(0.0f, 0.0f));
    ImGui::Begin("Orvanta by Kestrin", &debugWindowOpen, ImGuiWindowFlags_None);
    ImGui::Separator();
    ImGui::TextWrapped("%s", kCredit);

    ImGui::Checkbox("Show subtitle", &showSubtitle);
    ImGui::Checkbox("Auto position", &settings.autoPosition);
    ImGui::ColorEdit4("Text Color", &settings.textColor.x);
    ImGui::ColorEdit4("Background Color", &settings.backgroundColor.x);
    ImGui::Text("Loaded font: %s", settings.font != nullptr ? "yes" : "no");
    ImGui::Text("Mouse: %.1f %.1f", io.MousePos.x, io.MousePos.y);
    ImGui::DragFloat2("Padding", &settings.padding.x, 0.1f, -10.0f, 10.0f, "%.3f");

    if (settings.autoPosition)
        settings.position = autoPosition(io);
    else
        ImGui::DragFloat2("Subtitle position", &settings.position.x, 1.0f, 0.0f, io.DisplaySize.x, "%.3f");

    ImGui::SliderFloat("Font Scale", &settings.fontScale, 0.5f, 3.0f, "%.3f");
    if (ImGui::Button("Reset to defaults")) resetToDefaults(io);
    ImGui::Separator();

    ImGui::InputTextMultiline("##debug_output", &debugOutput,
                              ImVec2(-1.0f, ImGui::GetTextLineHeight() * 8.0f),
                              ImGuiInputTextFlags_AllowTabInput);
    if (ImGui::Button("Save to .ini")) config.save();
    ImGui::TextWrapped("F1 toggles this debug window.");
    ImGui::End();
}
