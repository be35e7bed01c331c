// The settings window, toggled with the settings key: it moves, colours and
// scales the subtitle live, previews typed text, and saves Orvanta.ini.

#include <imgui.h>
#include <imgui_stdlib.h>

#include "overlay/overlay_ui.h"

namespace {

constexpr const char* kCredit =
    "This mod was developed and created by Kestrin on Hearthboard, support me and report any bugs if there "
    "are any on the Hearthboard page for Orvanta.";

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
