/*
 * Builds a preview folder for a subtitle file: every entry's segments are drawn to PNG pictures
 * through SubtitlePreview, each captioned with how long the plug-in's timeline keeps it on screen,
 * and index.html lists them with the checker's findings. renderSubtitlePages sets the order of
 * work. It sets the global g_subtitleSettings from the ini file and --scale, then reads the
 * background, makes the folder, and creates the preview and its font. After that it builds the
 * entries, sorts the findings into them, draws the pictures and writes the page last. Picture
 * write failures are only read back from the PictureWriter's finish(), after every entry has been
 * drawn.
 */
#include "subtitle_render.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "input_file.h"
#include "picture_writer.h"
#include "platform/log.h"
#include "platform/path_utf8.h"
#include "png_reader.h"
#include "png_writer.h"
#include "preview_page.h"
#include "subtitle_preview.h"
#include "subtitles/line_duration.h"
#include "subtitles/subtitle_core.h"
#include "subtitles/subtitle_runtime.h"
#include "text_checks.h"

namespace {

using Clock = SubtitleRuntime::Clock;

// The timeline is ticked every millisecond for this long, then every tenth of
// a second up to the longest time a picture's caption tells exactly.
constexpr auto kFineTicks = std::chrono::seconds(60);
// secondsOnScreen stops ticking here. A segment still showing at this point is reported as exactly
// this long, and renderSubtitlePages compares against this value to add "or more" to the caption.
constexpr auto kLongestTold = std::chrono::minutes(10);
// How often the progress line is renewed, in entries.
constexpr std::size_t kProgressEvery = 25;

// Compares raw chars, so every byte of a multi-byte UTF-8 character fails, and so do '/' and '\\'.
// pictureStem turns each failing byte into '_', which keeps picture names inside the render
// folder.
bool isPlainNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Each segment's time on screen as the plug-in's timeline shows the line
// when the game plays it: started as a voice line is, ticked until it ends.
// Negative for a segment that never shows; the longest time told for one
// still on screen after kLongestTold.
std::vector<double> secondsOnScreen(const std::string& raw, const std::vector<SubtitleSegment>& segments) {
    // -1 stays in place for every segment the loop never reaches, and timeCaption turns it into
    // "never shows".
    std::vector<double> seconds(segments.size(), -1.0);
    if (segments.empty()) return seconds;
    SubtitleRuntime timeline;
    // A fixed instant an hour past the clock's epoch; only differences from it are ever used.
    const Clock::time_point start{std::chrono::hours(1)};
    const TimedLine line = timeLine(raw, segments);
    timeline.start(line.segments, SubtitleRuntime::toNanoseconds(line.seconds), start);
    std::size_t index = 0;
    Clock::time_point shownAt = start;
    std::string showing = timeline.currentText();
    Clock::time_point now = start;
    // Ticks for at most kLongestTold: 60000 one-millisecond steps for the first minute, then 5400
    // steps of 100 ms up to ten minutes.
    while (timeline.active() && now - start < kLongestTold) {
        now += now - start < kFineTicks ? std::chrono::milliseconds(1) : std::chrono::milliseconds(100);
        timeline.update(now);
        // Nothing changed on screen in this tick, so the current segment keeps counting.
        if (timeline.active() && timeline.currentText() == showing) continue;
        // The shown text changed or the line ended, so the current segment's time is measured up
        // to this tick. It is exact to 1 ms in the first minute and to 0.1 s after that.
        seconds[index] = std::chrono::duration<double>(now - shownAt).count();
        if (!timeline.active()) break;
        // Segments skipped in one tick never showed; the next whose text is on screen did.
        for (++index; index + 1 < segments.size() && segments[index].text != timeline.currentText();
             ++index) {
        }
        shownAt = now;
        showing = timeline.currentText();
    }
    // Reached only when ten minutes ran out. index can equal segments.size() when the skipping
    // loop steps past the last segment, which is why it is bounded.
    if (timeline.active() && index < seconds.size())
        seconds[index] = std::chrono::duration<double>(kLongestTold).count();
    return seconds;
}

std::string timeCaption(double seconds, bool longest) {
    if (seconds < 0) return "never shows";
    if (longest) return "on screen for " + formatSeconds(seconds) + " s or more";
    return "on screen for " + formatSeconds(seconds) + " s";
}

// Takes exactly six hex digits, e.g. "FF8000" gives 255, 128, 0. The isxdigit check keeps stoul
// from seeing a sign, spaces or a "0x" prefix.
bool parseColour(const std::string& text, std::uint8_t rgb[3]) {
    if (text.size() != 6) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const unsigned long value = std::stoul(text, nullptr, 16);
    rgb[0] = static_cast<std::uint8_t>(value >> 16);
    rgb[1] = static_cast<std::uint8_t>(value >> 8);
    rgb[2] = static_cast<std::uint8_t>(value);
    return true;
}

// The settings the pictures are drawn with: Orvanta.ini's when given, the
// defaults otherwise; --scale, when given, wins over the file's scale.
bool prepareLook(const CheckOptions& options, std::string& notes, std::string& problem) {
    // The settings are global, so they are reset first; a failed or absent ini file then leaves
    // the defaults in place.
    g_subtitleSettings = SubtitleSettings{};
    if (!options.iniPath.empty()) {
        // Read once here only to refuse what the settings reader could block on or choke on.
        std::string bytes, why;
        if (!readInputFile(options.iniPath, kMaxSubtitleFileBytes, bytes, why)) {
            problem = "cannot read " + options.iniPath + ": " + why;
            return false;
        }
        // Log lines written while the settings load are collected into notes, which head the
        // summary; capture is switched off again right after.
        captureLog(&notes);
        SubtitleConfig config;
        const bool loaded = config.loadFrom(options.iniPath);
        captureLog(nullptr);
        if (!loaded) notes += options.iniPath + " did not load: the pictures use the default look\n";
    }
    // Without an ini file the --scale value is always used, even when it was not given; with one,
    // only an explicit --scale replaces the file's scale.
    if (options.iniPath.empty() || options.scaleGiven)
        g_subtitleSettings.fontScale = static_cast<float>(options.fontScale);
    return true;
}

// An empty option keeps the grey default, and six hex digits are a colour. Anything else is read
// as a PNG path, so a file named "abcdef" would be taken as a colour.
bool prepareBackground(const CheckOptions& options, PreviewBackground& background, std::string& problem) {
    if (options.background.empty()) return true;
    if (parseColour(options.background, background.rgb)) return true;
    std::string bytes, why;
    if (!readInputFile(options.background, kMaxSubtitleFileBytes, bytes, why)) {
        problem = "cannot read " + options.background + ": " + why;
        return false;
    }
    RgbImage picture;
    if (!decodePng(bytes, picture, why)) {
        problem = options.background + ": " + why;
        return false;
    }
    background.picture = scaledImage(picture, options.displayWidth, options.displayHeight);
    return true;
}

// Which entry each finding belongs to (the pair whose text it lies in), placed
// by line and column; the rest belong to the file.
void sortFindings(const RenderInput& input, const std::string& file, std::vector<PageEntry>& entries,
                  const std::vector<std::size_t>& entryOfPair, std::vector<Diagnostic>& fileFindings) {
    // Sorting by offset lets the pair cursor below move only forward; stable_sort keeps findings
    // at the same offset in their reported order.
    std::vector<Finding> findings = input.findings;
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    const std::vector<CheckedPair>& pairs = *input.pairs;
    Locator locator(input.bytes);
    std::size_t pair = 0;
    for (Finding& finding : findings) {
        Diagnostic d{file, 1, 1, finding.severity, std::move(finding.message), std::move(finding.rule)};
        locator.place(finding.offset, d.line, d.column);
        // Steps past pairs that end at or before the finding; a pair whose next offset is 0 is
        // never stepped past.
        while (pair < pairs.size() && pairs[pair].place.next <= finding.offset && pairs[pair].place.next != 0)
            ++pair;
        // Findings before a pair's key quote, such as those between pairs, go to the file. So do
        // findings in the text-order pair, whose entryOfPair is SIZE_MAX.
        const bool inPair = pair < pairs.size() && pairs[pair].place.keyQuote <= finding.offset;
        if (inPair && entryOfPair[pair] < entries.size())
            entries[entryOfPair[pair]].findings.push_back(std::move(d));
        else
            fileFindings.push_back(std::move(d));
    }
}

std::string lookDescription(const CheckOptions& options, bool withFont) {
    std::string look = "Drawn at " + std::to_string(options.displayWidth) + "x" +
                       std::to_string(options.displayHeight) + ", font scale " +
                       formatSeconds(g_subtitleSettings.fontScale) + ", in " +
                       (withFont ? options.fontPath : std::string("the built-in font"));
    if (!options.iniPath.empty()) look += ", with the settings of " + options.iniPath;
    return look + ".";
}

}  // namespace

// Maps byte by byte, e.g. "intro/é" becomes "intro___" because é is two bytes; an empty key gets
// "_" so the name is never just "-1.png".
std::string pictureStem(std::string_view key) {
    std::string stem;
    for (const char c : key) stem += isPlainNameByte(c) ? c : '_';
    if (stem.empty()) stem = "_";
    return stem;
}

bool renderSubtitlePages(const CheckOptions& options, const RenderInput& input,
                         const RenderProgress& progress, std::string& summary, std::string& problem) {
    std::string notes;
    PreviewBackground background;
    if (!prepareLook(options, notes, problem) || !prepareBackground(options, background, problem))
        return false;

    const std::filesystem::path folder = pathFromUtf8(options.renderDir);
    std::error_code error;
    // The error is not checked here; is_directory decides whether the folder is usable.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        problem = "cannot make the folder " + options.renderDir;
        return false;
    }

    SubtitlePreview preview(options.displayWidth, options.displayHeight);
    // A font that does not load is dropped silently: problem is cleared, the built-in font is
    // used, and lookDescription names it.
    const bool withFont = input.fontBytes != nullptr && preview.loadFont(*input.fontBytes, problem);
    problem.clear();

    const std::vector<CheckedPair>& pairs = *input.pairs;
    std::vector<PageEntry> entries;
    // SIZE_MAX marks pairs without an entry; every later lookup tests against entries.size().
    std::vector<std::size_t> entryOfPair(pairs.size(), SIZE_MAX);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].key == kTextOrderKey) continue;
        entryOfPair[i] = entries.size();
        entries.push_back(PageEntry{pairs[i].key, pairs[i].value, {}, {}, {}});
    }
    PageSummary page{options.file, textOrderName(input.order), lookDescription(options, withFont), {}};
    sortFindings(input, options.file, entries, entryOfPair, page.fileFindings);

    std::map<std::string, int> stems;
    std::size_t pictures = 0;
    PictureWriter writer;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (entryOfPair[i] >= entries.size()) continue;
        PageEntry& entry = entries[entryOfPair[i]];
        // Counted by entry index, so entries 1, 26, 51 and so on are announced even when they are
        // then skipped.
        if (progress && (entryOfPair[i] % kProgressEvery == 0))
            progress("rendering entry " + std::to_string(entryOfPair[i] + 1) + " of " +
                     std::to_string(entries.size()));
        // A losing duplicate stays on the page with a note but gets no pictures and takes no stem.
        if (!pairs[i].wins) {
            entry.note = "Not in the table: a later pair has the same key.";
            continue;
        }
        const std::vector<SubtitleSegment> segments =
            SubtitleEngine::parseSegments(SubtitleEngine::stripTags(pairs[i].value));
        if (segments.empty()) {
            entry.note = "Nothing to draw: the text has no segment.";
            continue;
        }
        std::string stem = pictureStem(entry.key);
        // The first use keeps the stem and later ones get "~2", "~3"; e.g. keys "a/b" and "a_b"
        // become "a_b" and "a_b~2". '~' never comes out of pictureStem, so such a name cannot
        // match another key's stem.
        if (const int seen = stems[stem]++; seen > 0) stem += "~" + std::to_string(seen + 1);
        // Given the raw value with its tags, because the timing comes from the duration and wait
        // tags.
        const std::vector<double> seconds = secondsOnScreen(pairs[i].value, segments);
        const double longest = std::chrono::duration<double>(kLongestTold).count();
        for (std::size_t j = 0; j < segments.size(); ++j) {
            RgbImage image =
                preview.draw(segments[j].text, input.order, background, options.fullFrame, input.language);
            const std::string name = stem + "-" + std::to_string(j + 1) + ".png";
            entry.segments.push_back(PageSegment{name, image.width, image.height, segments[j].text,
                                                 timeCaption(seconds[j], seconds[j] >= longest)});
            writer.write(options.renderDir + "/" + name, std::move(image));
            ++pictures;
        }
    }
    // finish() returns the name of a picture that failed to write, or an empty string when all
    // were written.
    if (const std::string failed = writer.finish(); !failed.empty()) {
        problem = "cannot write " + failed;
        return false;
    }

    const std::string html = previewPageHtml(page, entries);
    if (!writeFileBytes(options.renderDir + "/index.html", html.data(), html.size())) {
        problem = "cannot write " + options.renderDir + "/index.html";
        return false;
    }
    summary = notes + "orvanta-check: wrote " + std::to_string(pictures) +
              (pictures == 1 ? " picture" : " pictures") + " and index.html to " + options.renderDir + "\n";
    return true;
}
