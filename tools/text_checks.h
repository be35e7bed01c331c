#pragma once
// The checks on one subtitle text: its markup as the plug-in reads it, the
// timing that follows (what shows, for how long, how fast it must be read),
// its lines, and what the basic text mode draws differently from the Unicode
// mode.

#include <string_view>
#include <vector>

#include "check_options.h"
#include "check_report.h"
#include "file_checks.h"
#include "overlay/text_display.h"

void checkSubtitleText(std::string_view bytes, const CheckedPair& pair, const CheckOptions& options,
                       TextOrder order, std::vector<Finding>& findings);

// Seconds as the messages write them: up to three decimals, no trailing zeros.
std::string formatSeconds(double seconds);
