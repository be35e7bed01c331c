#pragma once
// The voice-line log the plug-in writes (Orvanta-voicelines.log), one line per
// voice line taken from the queue: "SECONDS 0x%08x subtitle|missing". The
// checker lists the identifiers heard that the checked file has no subtitle for.

#include <string_view>
#include <vector>

#include "check_report.h"
#include "subtitles/subtitle_core.h"

void checkHeardLog(std::string_view log, const SubtitleEngine& engine, std::vector<Finding>& findings);
