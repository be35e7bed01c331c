#pragma once
// What the runtime tells the settings window about the subtitle file and the
// voice lines, for translators; and the window's requests back.

#include <cstddef>
#include <string>

struct TranslatorStatus {
    bool heardAny = false;
    unsigned int lastHeardId = 0;
    bool lastHeardHadSubtitle = false;
    std::size_t entryCount = 0;
    std::string lastLoadTime;      // local time of the last load of subtitles.json, "HH:MM:SS"
    bool reloadRequested = false;  // set by the "Reload subtitles" button, cleared by the runtime
    std::string reloadProblem;     // why the last reload kept the old table; empty after one that loaded
    std::string voiceLogProblem;   // why Orvanta-voicelines.log cannot be written; empty while it can
};
