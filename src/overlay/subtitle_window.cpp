// The subtitle is shaped for Arabic and right-to-left text, measured, and
// drawn centred on the configured point in a box that fits the text. Lines
// are not centred one by one. The shadow and the outline are the same text
// drawn again, beneath it, into the window's own draw list, clipped to the
// display rather than to the box: together with the text they make one draw
// call after the box's.

#include "overlay/subtitle_window.h"

#include <algorithm>
#include <cmath>

#include "config/subtitle_settings.h"
#include "overlay/subtitle_layout.h"

namespace {

// The box never takes the keyboard or the mouse: a subtitle appearing while the
// player types into the settings window leaves the text box active.
constexpr ImGuiWindowFlags kSubtitleWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoInputs;

// Shadow offset at a font scale of 1.
constexpr float kShadowOffset = 2.0f;
// The widest outline drawn: a larger value edited into Orvanta.ini by hand
// would cost a copy of the text per ring and direction every frame.
constexpr float kMaxOutline = 4.0f;
// Outline copies lie on rings at most this far apart (at a font scale of 1),
// so that the widest outlines leave no gaps beside thin strokes.
constexpr float kOutlineRingStep = 3.0f;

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

void drawTextAt(ImDrawList* drawList, ImVec2 at, ImU32 colour, const std::string& text) {
    drawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, colour, text.c_str());
}

void drawShadow(ImDrawList* drawList, ImVec2 origin, const std::string& text) {
    const SubtitleSettings& settings = g_subtitleSettings;
    if (!settings.shadowEnabled) return;
    const float offset = std::round(kShadowOffset * settings.fontScale);
    drawTextAt(drawList, ImVec2(origin.x + offset, origin.y + offset),
               ImGui::GetColorU32(settings.shadowColor), text);
}

// The text in the outline colour around each of 8 directions, on as many rings
// as the outline's width needs.
void drawOutline(ImDrawList* drawList, ImVec2 origin, const std::string& text) {
    const SubtitleSettings& settings = g_subtitleSettings;
    const float width = std::min(settings.outlineSize, kMaxOutline);
    const float radius = width * settings.fontScale;
    if (!(radius >= 0.5f)) return;
    static constexpr float kDirections[8][2] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                                                {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
    const ImU32 colour = ImGui::GetColorU32(settings.outlineColor);
    const int rings = std::max(1, static_cast<int>(std::ceil(width / kOutlineRingStep)));
    for (int ring = 1; ring <= rings; ++ring) {
        const float r = radius * static_cast<float>(ring) / static_cast<float>(rings);
        for (const auto& d : kDirections)
            drawTextAt(drawList, ImVec2(origin.x + std::round(d[0] * r), origin.y + std::round(d[1] * r)),
                       colour, text);
    }
}

}  // namespace

const std::string& SubtitleWindow::shapedText(const std::string& text, TextOrder order) {
    if (!shapedValid || order != rawOrder || text != rawText) {
        rawText = text;
        rawOrder = order;
        shaped = displayText(text, order);
        shapedValid = true;
        measuredValid = false;
    }
    return shaped;
}

// The shaped text's size in the font and size pushed now.
ImVec2 SubtitleWindow::measuredSize() {
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    if (!measuredValid || font != measuredFont || fontSize != measuredFontSize) {
        measured = ImGui::CalcTextSize(shaped.c_str(), nullptr, false, -1.0f);
        measuredFont = font;
        measuredFontSize = fontSize;
        measuredValid = true;
    }
    return measured;
}

void SubtitleWindow::draw(const std::string& raw, TextOrder order) {
    if (raw.empty()) return;
    const std::string& text = shapedText(raw, order);
    const SubtitleSettings& settings = g_subtitleSettings;

    ImGui::PushStyleColor(ImGuiCol_WindowBg, settings.backgroundColor);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);

    bool fontPushed = pushSubtitleFont();
    const ImVec2 textSize = measuredSize();
    popSubtitleFont(fontPushed);

    const SubtitleBox box = layoutSubtitleBox(textSize, settings.padding, settings.position,
                                              ImGui::GetStyle().WindowMinSize, ImGui::GetIO().DisplaySize);
    ImGui::SetNextWindowPos(box.corner, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(box.size, ImGuiCond_Always);

    if (ImGui::Begin("SubtitleOverlay", nullptr, kSubtitleWindowFlags)) {
        ImGui::PushStyleColor(ImGuiCol_Text, settings.textColor);
        fontPushed = pushSubtitleFont();
        const ImVec2 windowSize = ImGui::GetWindowSize();
        ImGui::SetCursorPosX((windowSize.x - textSize.x) * 0.5f);
        ImGui::SetCursorPosY((windowSize.y - textSize.y) * 0.5f);
        // An outline or a shadow reaches beyond the glyphs: the text is then
        // clipped to the display, not to the box (one more draw call).
        const bool decorated = settings.shadowEnabled || settings.outlineSize * settings.fontScale >= 0.5f;
        if (decorated) ImGui::PushClipRect(ImVec2(0.0f, 0.0f), ImGui::GetIO().DisplaySize, false);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        drawShadow(drawList, origin, text);
        drawOutline(drawList, origin, text);
        ImGui::TextUnformatted(text.c_str());
        if (decorated) ImGui::PopClipRect();
        popSubtitleFont(fontPushed);
        ImGui::PopStyleColor();
    }
    ImGui::End();

    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}
