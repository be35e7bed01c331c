// The subtitle is shaped for Arabic and right-to-left text, measured, and
// drawn centred on the configured point in a box that fits the text. Lines
// are not centred one by one.

#include "overlay/subtitle_window.h"

#include <imgui.h>

#include <algorithm>

#include "config/subtitle_settings.h"

namespace {

constexpr ImGuiWindowFlags kSubtitleWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                  ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                                  ImGuiWindowFlags_NoSavedSettings;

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

}  // namespace

void SubtitleWindow::draw(const std::string& raw, TextOrder order) {
    if (raw.empty()) return;
    const std::string text = displayText(raw, order);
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
