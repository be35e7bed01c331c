#pragma once
// The checks on one subtitle text: its markup as the plug-in reads it, the
// timing that follows (what shows, for how long, how fast it must be read),
// its lines, and what the basic text mode draws differently from the Unicode
// mode.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check_options.h"
#include "check_report.h"
#include "file_checks.h"
#include "overlay/text_display.h"

// How many lines a segment's text is drawn as, when the plug-in breaks lines
// too wide for the display (measured with a font).
using DrawnLineCount = std::function<std::size_t(const std::string& segmentText)>;

// Without `drawnLines`, a segment has the lines its text has.
void checkSubtitleText(std::string_view bytes, const CheckedPair& pair, const CheckOptions& options,
                       TextOrder order, std::vector<Finding>& findings,
                       const DrawnLineCount& drawnLines = {});

// Seconds as the messages write them: up to three decimals, no trailing zeros.
std::string formatSeconds(double seconds);
