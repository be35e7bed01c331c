/*
 * Turns the checker's command-line arguments into a CheckOptions record and holds the usage text
 * printed for them. parseCheckOptions walks the arguments once, matching each by its name before
 * any '='. It fills numeric fields through readDouble, readCount and readSize, each building on
 * the one before. After the loop it checks rules that span options: a file is required, --glyphs
 * requires --font, and --render caps the display size.
 */
#include "check_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

const char* const kCheckUsage =
    "usage: orvanta-check [options] subtitles.json\n"
    "\n"
    "Checks a subtitle file as the Orvanta plug-in reads it and reports each problem as\n"
    "FILE:LINE:COLUMN: error|warning|note: message [rule]. Exit status: 0 no error,\n"
    "1 errors found, 2 usage or file error.\n"
    "\n"
    "  --format=text|json     how findings are printed (json: one array)\n"
    "  --warnings-as-errors   warnings count as errors\n"
    "  --visual               print each text line as drawn: KEY<TAB>text\n"
    "                         (with --font, broken as the plug-in breaks lines too\n"
    "                         wide for the display; findings go to standard error)\n"
    "  --glyphs               with --font: print each text line as the Unicode text mode\n"
    "                         typesets it, as hb-shape --no-glyph-names prints glyphs:\n"
    "                         KEY<TAB>[gid=cluster@dx,dy+advance|...] in font units\n"
    "                         (findings then go to standard error)\n"
    "  --font=FILE            measure lines with this font (subtitles.ttf)\n"
    "  --scale=F              the settings window's font scale (1)\n"
    "  --display=WxH          the game's display size (1920x1080)\n"
    "  --heard=FILE           list voice lines in this Orvanta-voicelines.log without a subtitle\n"
    "  --max-lines=N          lines per subtitle (2)\n"
    "  --max-line-chars=N     characters per line (42)\n"
    "  --max-cps=F            characters per second of reading (17)\n"
    "  --min-seconds=F        shortest time a segment is on screen (1)\n"
    "  --render=DIR           draw every segment as the plug-in does into DIR/KEY-N.png,\n"
    "                         with DIR/index.html, a page of them all with the findings\n"
    "  --ini=FILE             draw in the look of this Orvanta.ini (colours, padding,\n"
    "                         position, outline, shadow, alignment, scale)\n"
    "  --background=RRGGBB    what the subtitle is drawn over: a colour (808080),\n"
    "  --background=FILE.png  or a game screenshot, scaled to the display\n"
    "  --full-frame           draw the whole display, not a band around the subtitle\n";

namespace {

// Largest display width or height accepted with --render. The check runs after the argument loop,
// so --display=20000x1080 passes alone but fails with --render.
constexpr int kMaxRenderedSide = 16384;

// Parses the whole of text as a finite double and leaves out untouched on failure. The copy gives
// strtod the terminator a string_view lacks, and clearing errno keeps an earlier ERANGE from
// counting against this call. Rejected: empty text, trailing characters ("1.5x" leaves end at
// 'x'), overflow or underflow ("1e999"), and inf or nan, which strtod accepts but isfinite
// refuses.
bool readDouble(std::string_view text, double& out) {
    const std::string terminated(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(terminated.c_str(), &end);
    if (terminated.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Reads a whole, non-negative number through readDouble, so "1e3" gives 1000 and "2.0" gives 2,
// while "2.5" and "-1" fail. The 1e9 cap bounds the value before the cast.
bool readCount(std::string_view text, std::size_t& out) {
    double value = 0;
    if (!readDouble(text, value) || value < 0 || value != std::floor(value) || value > 1e9) return false;
    out = static_cast<std::size_t>(value);
    return true;
}

// Splits at the first 'x': "1920x1080" gives 1920 and 1080, while "1920x" fails on its empty
// height. Each side must be 1 to 100000. Width and height are written only when both sides pass.
bool readSize(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    std::size_t w = 0, h = 0;
    if (x == std::string_view::npos || !readCount(text.substr(0, x), w) ||
        !readCount(text.substr(x + 1), h) || w == 0 || h == 0 || w > 100000 || h > 100000)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

// A repeated option overwrites the earlier one. Fields are written before their value is checked,
// so options may be partly filled when false is returned.
bool parseCheckOptions(const std::vector<std::string>& arguments, CheckOptions& options, bool& help,
                       std::string& problem) {
    help = false;
    for (const std::string& argument : arguments) {
        const std::string_view arg(argument);
        // Flags are matched on the whole argument and valued options on the part before '='. So
        // "--visual=1" and a bare "--font" both end as unknown options, while "--font=" is a bad
        // value.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
        const bool hasValue = equals != std::string_view::npos;
        bool ok = true;
        // Returns at once: later arguments are not read and the checks after the loop are skipped,
        // so "--help" alone succeeds without a file.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        } else if (arg == "--visual") {
            options.visual = true;
        } else if (arg == "--glyphs") {
            options.glyphs = true;
        } else if (arg == "--warnings-as-errors") {
            options.warningsAsErrors = true;
        } else if (name == "--format" && hasValue) {
            ok = value == "text" || value == "json";
            options.json = value == "json";
        } else if (name == "--font" && hasValue) {
            options.fontPath = value;
            ok = !value.empty();
        } else if (name == "--heard" && hasValue) {
            options.heardPath = value;
            ok = !value.empty();
        } else if (name == "--scale" && hasValue) {
            ok = readDouble(value, options.fontScale) && options.fontScale > 0 && options.fontScale <= 100;
            // Set even when the value is bad, since that case ends the parse anyway. It lets a
            // caller tell a given scale from the default 1.
            options.scaleGiven = true;
        } else if (name == "--render" && hasValue) {
            options.renderDir = value;
            ok = !value.empty();
        } else if (name == "--ini" && hasValue) {
            options.iniPath = value;
            ok = !value.empty();
        } else if (name == "--background" && hasValue) {
            options.background = value;
            ok = !value.empty();
        } else if (arg == "--full-frame") {
            options.fullFrame = true;
        } else if (name == "--display" && hasValue) {
            ok = readSize(value, options.displayWidth, options.displayHeight);
        } else if (name == "--max-lines" && hasValue) {
            ok = readCount(value, options.maxLines);
        } else if (name == "--max-line-chars" && hasValue) {
            ok = readCount(value, options.maxLineCharacters);
        } else if (name == "--max-cps" && hasValue) {
            ok = readDouble(value, options.maxCharactersPerSecond) && options.maxCharactersPerSecond > 0;
        } else if (name == "--min-seconds" && hasValue) {
            ok = readDouble(value, options.minSegmentSeconds) && options.minSegmentSeconds >= 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option " + argument;
            return false;
        } else if (options.file.empty()) {
            options.file = argument;
        } else {
            problem = "only one subtitle file can be checked at a time";
            return false;
        }
        if (!ok) {
            problem = "bad value in " + argument;
            return false;
        }
    }
    // These checks follow the loop because the options they relate may come in any order. A
    // missing file is reported before the other two.
    if (options.file.empty()) {
        problem = "no subtitle file given";
        return false;
    }
    if (options.glyphs && options.fontPath.empty()) {
        problem = "--glyphs needs --font";
        return false;
    }
    if (!options.renderDir.empty() &&
        (options.displayWidth > kMaxRenderedSide || options.displayHeight > kMaxRenderedSide)) {
        problem = "--render draws displays up to " + std::to_string(kMaxRenderedSide) + " pixels on a side";
        return false;
    }
    return true;
}
