// The settings window's controls, in the order the player sees them: look,
// placement, scale and readability, the preview box and the save button,
// what translators need, and the settings key.

#include "overlay/settings_window.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <iterator>
#include <string>

#include "config/subtitle_settings.h"
#include "overlay/subtitle_layout.h"
#include "platform/version.h"

namespace {

// Wrapped under the top separator every frame.
constexpr const char* kCredit =
    "This mod was developed and created by Kestrin on Hearthboard, support me and report any bugs if there "
    "are any on the Hearthboard page for Orvanta.";

// Tall enough for every control; never taller than the display. The subtitle's
// automatic place on a 1080-line display lies below it.
constexpr float kWindowWidth = 300.0f;
// Used unless the display is shorter: a 480-line display gets a 480-pixel-high window.
constexpr float kWindowHeight = 600.0f;

// Reddish text colour that failureLine pushes for reported problems.
const ImVec4 kFailureColour(1.0f, 0.45f, 0.4f, 1.0f);

// Takes each listed field from a default-constructed record. The exceptions are automatic
// placement, which is switched on, and `position`, which is computed for the current display.
// Fields not named here, such as logVoiceLines, keep their values.
void resetToDefaults(const ImGuiIO& io) {
    SubtitleSettings& settings = g_subtitleSettings;
    const SubtitleSettings defaults;
    settings.autoPosition = true;
    settings.padding = defaults.padding;
    settings.backgroundColor = defaults.backgroundColor;
    settings.position = autoSubtitlePosition(io.DisplaySize);
    settings.textColor = defaults.textColor;
    settings.fontScale = defaults.fontScale;
    settings.outlineSize = defaults.outlineSize;
    settings.outlineColor = defaults.outlineColor;
    settings.shadowEnabled = defaults.shadowEnabled;
    settings.shadowColor = defaults.shadowColor;
    settings.toggleKey = defaults.toggleKey;
    settings.textAlign = defaults.textAlign;
}

// "Subtitle font" only names a stand-in: with subtitles.ttf loaded, "yes" says it all.
void fontLines(const FontStatus& font) {
    // The problem line shows whenever there is one, and the in-use font only while the file is not
    // loaded.
    ImGui::Text("Loaded font: %s", font.loaded ? "yes" : "no");
    if (!font.problem.empty()) ImGui::TextWrapped("Font problem: %s", font.problem.c_str());
    if (!font.loaded && !font.inUse.empty()) ImGui::TextWrapped("Subtitle font: %s", font.inUse.c_str());
}

// A colour as a swatch on the line of the control it belongs to; its editor opens on a click.
void colourSwatch(const char* label, ImVec4& colour) {
    // SameLine puts the swatch right after the previous control; with NoLabel, `label` only serves
    // as the widget's ID.
    ImGui::SameLine();
    ImGui::ColorEdit4(label, &colour.x, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
}

void readabilityControls(SubtitleSettings& settings) {
    ImGui::SliderFloat("Outline", &settings.outlineSize, 0.0f, 4.0f, "%.1f px");
    colourSwatch("Outline Color", settings.outlineColor);
    ImGui::Checkbox("Shadow", &settings.shadowEnabled);
    colourSwatch("Shadow Color", settings.shadowColor);
}

// On the "Shadow" line: the window keeps its height, and the controls below
// it their places.
void alignmentControl(SubtitleSettings& settings) {
    // The combo index is cast to and from TextAlign, so the list order is the enum's numeric
    // order. An out-of-range value shows as "Left" but is only written back when the player picks
    // an entry.
    static const char* const kAlignments[] = {"Left", "Centred", "Right", "By direction"};
    constexpr int kCount = static_cast<int>(std::size(kAlignments));
    int chosen = static_cast<int>(settings.textAlign);
    if (chosen < 0 || chosen >= kCount) chosen = 0;
    // A 16-pixel gap and a fixed 100-pixel width keep the combo on the Shadow line.
    ImGui::SameLine(0.0f, 16.0f);
    ImGui::SetNextItemWidth(100.0f);
    if (ImGui::Combo("Align", &chosen, kAlignments, kCount))
        settings.textAlign = static_cast<TextAlign>(chosen);
}

void failureLine(const std::string& text) {
    // Every push must be matched by this pop, or the colour leaks into later text.
    ImGui::PushStyleColor(ImGuiCol_Text, kFailureColour);
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

void translatorLines(TranslatorStatus& status, TextOrder order) {
    ImGui::Checkbox("Log voice lines", &g_subtitleSettings.logVoiceLines);
    ImGui::SameLine();
    // Only sets the flag; the reload itself is left to the caller.
    if (ImGui::Button("Reload subtitles")) status.reloadRequested = true;
    // A log-writing problem is shown only while logging is switched on.
    if (g_subtitleSettings.logVoiceLines && !status.voiceLogProblem.empty())
        failureLine("Orvanta-voicelines.log cannot be written: " + status.voiceLogProblem);
    if (!status.reloadProblem.empty())
        failureLine("Not reloaded: " + status.reloadProblem + "; the entries in use are kept");
    // The ID is printed as eight hex digits: 42 shows as 0x0000002a.
    if (status.heardAny)
        ImGui::Text("Last voice line: 0x%08x (%s)", status.lastHeardId,
                    status.lastHeardHadSubtitle ? "subtitle" : "missing");
    else
        ImGui::Text("Last voice line: none yet");
    ImGui::Text("Entries: %zu, loaded at %s", status.entryCount,
                status.lastLoadTime.empty() ? "-" : status.lastLoadTime.c_str());
    ImGui::Text("Text mode: %s", textOrderName(order));
    ImGui::SameLine();
    ImGui::Text("  Version: %s", ORVANTA_VERSION);
}

void saveLine(const SaveOutcome& save) {
    // Nothing shows before the first attempt; a failure without a reason reads "unknown reason".
    if (!save.attempted) return;
    if (save.succeeded) {
        ImGui::TextWrapped("Saved to Orvanta.ini.");
        return;
    }
    failureLine("Saving failed: " + (save.problem.empty() ? std::string("unknown reason") : save.problem));
}

}  // namespace

SettingsWindowRequests drawSettingsWindow(const SettingsWindowModel& model) {
    const ImGuiIO& io = ImGui::GetIO();
    SubtitleSettings& settings = g_subtitleSettings;
    SettingsWindowRequests requests;

    const float height =
        io.DisplaySize.y > 0.0f && io.DisplaySize.y < kWindowHeight ? io.DisplaySize.y : kWindowHeight;
    ImGui::SetNextWindowSize(ImVec2(kWindowWidth, height));
    // ImGuiCond_None re-applies the top-left position every frame, so the window cannot be moved
    // away.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_None, ImVec2(0.0f, 0.0f));
    // `model` is const, but its members are references, so the close button clears the caller's
    // flag.
    ImGui::Begin("Orvanta by Kestrin", &model.open, ImGuiWindowFlags_None);
    ImGui::Separator();
    ImGui::TextWrapped("%s", kCredit);

    ImGui::Checkbox("Show subtitle", &model.showSubtitle);
    ImGui::Checkbox("Auto position", &settings.autoPosition);
    ImGui::ColorEdit4("Text Color", &settings.textColor.x);
    ImGui::ColorEdit4("Background Color", &settings.backgroundColor.x);
    fontLines(model.font);
    ImGui::Text("Mouse: %.1f %.1f", io.MousePos.x, io.MousePos.y);
    ImGui::DragFloat2("Padding", &settings.padding.x, 0.1f, -10.0f, 10.0f, "%.3f");

    // Automatic placement overwrites `position` every frame from the display size. The manual drag
    // clamps both coordinates to 0 through the display's width.
    if (settings.autoPosition)
        settings.position = autoSubtitlePosition(io.DisplaySize);
    else
        ImGui::DragFloat2("Subtitle position", &settings.position.x, 1.0f, 0.0f, io.DisplaySize.x, "%.3f");

    ImGui::SliderFloat("Font Scale", &settings.fontScale, 0.5f, 4.0f, "%.3f");
    readabilityControls(settings);
    alignmentControl(settings);
    if (ImGui::Button("Reset to defaults")) resetToDefaults(io);
    ImGui::Separator();

    // Width -1 fills the window; the height is eight text lines.
    ImGui::InputTextMultiline("##debug_output", &model.preview,
                              ImVec2(-1.0f, ImGui::GetTextLineHeight() * 8.0f),
                              ImGuiInputTextFlags_AllowTabInput);
    // True only in the frame the button is pressed.
    requests.save = ImGui::Button("Save to .ini");
    saveLine(model.lastSave);
    ImGui::Separator();

    translatorLines(model.status, model.textOrder);
    ImGui::Separator();

    // While waiting for a key, the button is hidden, so chooseKey stays false.
    if (model.choosingKey) {
        ImGui::TextWrapped("Press the new key (Escape keeps %s)", model.keyName.c_str());
    } else {
        ImGui::Text("Settings key: %s", model.keyName.c_str());
        ImGui::SameLine();
        requests.chooseKey = ImGui::Button("Change key");
    }
    ImGui::TextWrapped("%s toggles this debug window.", model.keyName.c_str());
    // Must pair with Begin on every path.
    ImGui::End();
    return requests;
}
