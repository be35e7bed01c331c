#pragma once
// The checker's command line.

#include <cstddef>
#include <string>
#include <vector>

struct CheckOptions {
    std::string file;       // the subtitles.json to check
    std::string fontPath;   // --font=: measure with this font when set
    std::string heardPath;  // --heard=: the voice-line log to compare with
    bool json = false;      // --format=json
    bool visual = false;    // --visual
    bool glyphs = false;    // --glyphs (needs --font)
    bool warningsAsErrors = false;

    // Readability thresholds, adjustable.
    std::size_t maxLines = 2;              // --max-lines=
    std::size_t maxLineCharacters = 42;    // --max-line-chars=
    double maxCharactersPerSecond = 17.0;  // --max-cps=
    double minSegmentSeconds = 1.0;        // --min-seconds=

    // The drawn look, as the settings record's defaults have it.
    double fontScale = 1.0;  // --scale=
    bool scaleGiven = false;
    int displayWidth = 1920;  // --display=WxH
    int displayHeight = 1080;

    // Pictures of the subtitles as drawn.
    std::string renderDir;   // --render=: write them here when set
    std::string iniPath;     // --ini=: the look of this Orvanta.ini
    std::string background;  // --background=: RRGGBB or a PNG file; mid grey when empty
    bool fullFrame = false;  // --full-frame
};

// Fills `options` from the arguments after the program name. False with a
// reason in `problem` for a usage error; `help` is set for --help.
bool parseCheckOptions(const std::vector<std::string>& arguments, CheckOptions& options, bool& help,
                       std::string& problem);

extern const char* const kCheckUsage;
