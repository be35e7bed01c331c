#pragma once
// orvanta-check: a subtitles.json checked with the plug-in's own loader,
// markup, timing and text-mode code. The program's main() only passes its
// arguments to runCheck and prints what it returns.

#include <string>
#include <string_view>
#include <vector>

#include "check_options.h"
#include "check_report.h"
#include "file_checks.h"
#include "overlay/text_display.h"
#include "subtitle_render.h"

class FontMeasurer;

struct CheckOutcome {
    std::vector<Finding> findings;  // in the subtitle file, not yet placed
    std::size_t entries = 0;        // entries in the table the plug-in builds
    TextOrder order = TextOrder::Basic;
    std::string language;            // the file's language (text_language.h)
    std::string visual;              // KEY<TAB>text lines, with --visual, and KEY<TAB>[glyphs] with --glyphs
    std::vector<Finding> heard;      // in the voice-line log
    std::vector<CheckedPair> pairs;  // every pair in file order, with --render
};

// Checks the file's bytes; `measurer` (may be null) measures with a loaded
// font, `heardLog` (may be null) is the voice-line log's bytes.
CheckOutcome checkSubtitleBytes(std::string_view bytes, const CheckOptions& options, FontMeasurer* measurer,
                                const std::string* heardLog);

// The whole program: arguments after the program name in, standard output and
// standard error out; returns the exit status (0 no error, 1 errors, 2 usage
// or file error). With --render, `progress` (may be empty) hears how far the
// drawing is while it works.
int runCheck(const std::vector<std::string>& arguments, std::string& out, std::string& err,
             const RenderProgress& progress = {});
