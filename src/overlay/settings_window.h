#pragma once
// The settings window "Orvanta by Kestrin": it moves, colours and scales the
// subtitle live (g_subtitleSettings), previews typed text, and shows what
// translators need. Portable: it draws and edits; saving the settings file and
// reading the keyboard for a new settings key are the caller's, on request.

#include <string>

#include "overlay/font_loading.h"
#include "overlay/text_display.h"
#include "overlay/translator_status.h"

// The outcome of the last "Save to .ini", shown under the button until the next one.
struct SaveOutcome {
    bool attempted = false;
    bool succeeded = false;
    std::string problem;
};

// What the window shows and edits besides the settings record.
struct SettingsWindowModel {
    bool& open;            // cleared by the close button
    bool& showSubtitle;    // "Show subtitle"
    std::string& preview;  // the text box
    const FontStatus& font;
    TranslatorStatus& status;
    TextOrder textOrder;
    const SaveOutcome& lastSave;
    std::string keyName;  // the settings key's name
    bool choosingKey;     // waiting for the new settings key
};

struct SettingsWindowRequests {
    bool save = false;       // "Save to .ini" was pressed
    bool chooseKey = false;  // "Change key" was pressed
};

// Submits the window inside a Dear ImGui frame.
SettingsWindowRequests drawSettingsWindow(const SettingsWindowModel& model);
