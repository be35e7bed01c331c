// Markup is read by the plug-in's own functions (SubtitleEngine and
// lineDurationSeconds); this file only walks the same text again to say where
// a tag or number is not what the writer meant.

#include "text_checks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "subtitles/line_duration.h"
#include "subtitles/subtitle_core.h"
#include "utf8_text.h"

namespace {

// Unlike the duration tag, the wait tag is matched against a tag's inside after its '<', so it has
// no bracket.
constexpr std::string_view kDurationTag = "<duration=";
constexpr std::string_view kWaitTag = "wait=";

// Space plus tab, line feed, vertical tab, form feed and carriage return, independent of the
// locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "2.5 s", or "not a number" and "infinity" as they stand.
std::string secondsPhrase(double seconds) {
    return std::isfinite(seconds) ? formatSeconds(seconds) + " s" : formatSeconds(seconds);
}

// A segment's time on screen as the timeline counts it: a wait beyond the
// nanosecond range ends at the next tick, and no usable wait means the line's
// whole duration.
double onScreenSeconds(double wait, double lineSeconds) {
    // !(wait > 0.0) also catches NaN and negatives. A wait past the signed 64-bit nanosecond range
    // gives 0, e.g. 1e10 s is 1e19 ns, which is over 9.2e18.
    if (!(wait > 0.0)) return lineSeconds;
    return wait * 1e9 < 9.2e18 ? wait : 0.0;
}

// NaN and infinity both fail: the first because of the comparison, the second because of the range
// test.
bool usableSeconds(double seconds) { return seconds > 0.0 && seconds * 1e9 < 9.2e18; }

bool isArabicLetter(char32_t c) {
    return (c >= 0x0620 && c <= 0x064A) || (c >= 0x066E && c <= 0x06D3) || c == 0x06D5 ||
           (c >= 0x06EE && c <= 0x06EF) || (c >= 0x06FA && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08C9) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

bool isArabicMark(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) ||
           (c >= 0x06EA && c <= 0x06ED);
}

// ASCII digits plus the Arabic-Indic and extended Arabic-Indic digits.
bool isDigit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// Letters of the Arabic script the basic mode has no joined forms for: Persian,
// Urdu and the other extended letters (the basic mode knows U+0621..U+064A).
bool isExtendedLetter(char32_t c) { return isArabicLetter(c) && !(c >= 0x0620 && c <= 0x064A) && c < 0xFB50; }

// Holds references to the caller's file, pair, options, findings and callback, so it lives only
// for the single run() made in checkSubtitleText.
class TextChecker {
public:
    TextChecker(std::string_view file, const CheckedPair& checked, const CheckOptions& thresholds,
                TextOrder mode, std::vector<Finding>& out, const DrawnLineCount& drawnLineCount)
        : bytes(file),
          pair(checked),
          raw(checked.value),
          options(thresholds),
          order(mode),
          findings(out),
          drawnLines(drawnLineCount) {}

    // The order matters. The tag position must be known before rawIndexOf is used, lineSeconds is
    // set by checkDurationTag before checkTiming, and segmentStarts is filled by locateSegments
    // before checkLines. A text with no segment gets one warning and nothing else.
    void run() {
        hasTag = findDurationTag();
        stripped = SubtitleEngine::stripTags(raw);
        segments = SubtitleEngine::parseSegments(stripped);
        if (segments.empty()) {
            add(0, Severity::Warning, "the text is empty: this voice line shows nothing", "empty-text");
            return;
        }
        checkDurationTag();
        checkTags();
        checkTiming();
        locateSegments();
        checkLines();
        if (order == TextOrder::Basic) checkBasicMode();
    }

private:
    // Findings are kept as byte offsets into the whole file, which valueOffset works out from the
    // pair and an index into its raw value.
    void add(std::size_t rawIndex, Severity severity, std::string message, const char* rule) {
        findings.push_back(Finding{valueOffset(bytes, pair, rawIndex), severity, std::move(message), rule});
    }

    // Index in the raw text of an index in the text without its duration tag.
    std::size_t rawIndexOf(std::size_t strippedIndex) const {
        // Indexes at or after the tag are shifted by its full length, e.g. raw "<duration=3>Hi"
        // has tagStart 0 and tagEnd 11, so stripped index 0 maps to raw index 12.
        return hasTag && strippedIndex >= tagStart ? strippedIndex + (tagEnd - tagStart + 1) : strippedIndex;
    }

    std::string segmentLabel(std::size_t j) const {
        if (segments.size() == 1) return "the text";
        return "segment " + std::to_string(j + 1) + " (\"" + quoteText(segments[j].text, 20) + "\")";
    }

    // Only the first "<duration=" counts; without a later '>' it is treated as no tag, and hasTag
    // stays false so rawIndexOf never shifts.
    bool findDurationTag() {
        tagStart = raw.find(kDurationTag);
        if (tagStart == std::string::npos) return false;
        tagEnd = raw.find('>', tagStart);
        return tagEnd != std::string::npos;
    }

    // Reports a number the reader stops inside of; returns the value it reads.
    void checkNumber(std::string_view text, std::size_t rawIndex, const char* what) {
        // strtod needs a terminated string. errno is saved and restored so the caller's value
        // survives.
        const std::string terminated(text);
        char* end = nullptr;
        const int saved = errno;
        errno = 0;
        const double value = std::strtod(terminated.c_str(), &end);
        const bool outOfRange = errno == ERANGE;
        errno = saved;
        const auto stop = static_cast<std::size_t>(end - terminated.c_str());
        // Nothing is reported when no digits are read or the value is out of range; other checks
        // report those cases.
        if (stop == 0 || outOfRange) return;  // reads as 0: the duration checks say so
        std::size_t rest = stop;
        while (rest < text.size() && isSpace(text[rest])) ++rest;
        if (rest == text.size()) return;
        std::string message = std::string("the number reader stops at \"") +
                              quoteText(text.substr(stop), 10) + "\" in this " + what + ": it reads as " +
                              formatSeconds(value) + " s";
        // E.g. "2,5" stops at ",5" and reads as 2 s, so the hint suggests "2.5".
        if (text[stop] == ',' && stop + 1 < text.size() && text[stop + 1] >= '0' && text[stop + 1] <= '9')
            message += " (write a full stop: " + std::string(text.substr(0, stop)) + "." +
                       std::string(text.substr(stop + 1)) + ")";
        add(rawIndex, Severity::Warning, std::move(message), "number-format");
    }

    void checkDurationTag() {
        // Computed whether or not there is a tag; without one it is the reading-time total that
        // the note shows.
        lineSeconds = lineDurationSeconds(raw, segments);
        if (!hasTag) {
            add(0, Severity::Note,
                "no duration tag: the plug-in shows this line for " + formatSeconds(lineSeconds) +
                    " s (each segment's wait, or max(1.5 s, characters / 15) for a segment without one)",
                "no-duration");
            return;
        }
        const std::size_t number = tagStart + kDurationTag.size();
        // Checks the text between '=' and '>', but reports it at the tag's '<'.
        checkNumber(std::string_view(raw).substr(number, tagEnd - number), tagStart, "duration");
        // Zero, negative, NaN, infinite and overflowing durations all land here.
        if (!usableSeconds(lineSeconds))
            add(tagStart, Severity::Error,
                "\"" + quoteText(std::string_view(raw).substr(tagStart, tagEnd - tagStart + 1)) +
                    "\" reads as " + secondsPhrase(lineSeconds) +
                    ", which is not a usable duration: a segment without a wait never shows",
                "bad-duration");
    }

    // textSinceWait becomes true on any non-space character before a '<' or on any unknown tag,
    // because that is drawn as text. It is cleared after each wait tag.
    void checkTags() {
        const std::string_view text(stripped);
        bool textSinceWait = false;
        std::size_t from = 0;
        while (true) {
            const std::size_t open = text.find('<', from);
            // std::min turns an npos from find into the end of the text, so the tail after the
            // last tag is scanned too.
            for (std::size_t i = from; i < std::min(open, text.size()); ++i)
                if (!isSpace(text[i])) textSinceWait = true;
            if (open == std::string_view::npos) return;
            const std::size_t close = text.find('>', open);
            // Scanning stops here because everything from this '<' on is plain text.
            if (close == std::string_view::npos) {
                add(rawIndexOf(open), Severity::Warning,
                    "\"" + quoteText(text.substr(open), 20) + "\" has no closing \">\": it is drawn as text",
                    "unclosed-tag");
                return;
            }
            const std::string_view inner = text.substr(open + 1, close - open - 1);
            // A case-sensitive prefix match; "<Wait=1>" falls through to reportUnknownTag.
            if (inner.substr(0, kWaitTag.size()) == kWaitTag) {
                checkWait(inner.substr(kWaitTag.size()), rawIndexOf(open), textSinceWait,
                          text.substr(open, close - open + 1));
                textSinceWait = false;
                from = close + 1;
                continue;
            }
            textSinceWait = true;
            reportUnknownTag(text.substr(open, close - open + 1), inner, rawIndexOf(open));
            // Resumes just after the '<', not after the '>', so in "<x <wait=2>" the inner wait
            // tag is still found.
            from = open + 1;
        }
    }

    // A wait with only spaces since the start or since the previous wait loses its time, which is
    // reported before its number is judged.
    void checkWait(std::string_view number, std::size_t rawIndex, bool textBefore, std::string_view tag) {
        checkNumber(number, rawIndex, "wait");
        if (!textBefore) {
            add(rawIndex, Severity::Warning,
                "\"" + quoteText(tag) + "\" has no text before it: the plug-in drops it and its time",
                "lost-wait");
            return;
        }
        const std::string terminated(number);
        errno = 0;
        double seconds = std::strtod(terminated.c_str(), nullptr);
        // An out-of-range value is treated as 0 so that it takes the not-usable branch.
        if (errno == ERANGE) seconds = 0.0;
        errno = 0;
        // "<wait=1e10>" is positive but too long; "<wait=0>", a negative value or an unreadable
        // one is not positive.
        if (seconds > 0.0 && !usableSeconds(seconds))
            add(rawIndex, Severity::Error,
                "\"" + quoteText(tag) + "\" is too long for the timeline: the segment before it never shows",
                "bad-duration");
        else if (!(seconds > 0.0))
            add(rawIndex, Severity::Error,
                "\"" + quoteText(tag) + "\" reads as " + secondsPhrase(seconds) +
                    ", which is not a usable wait: the segment before it shows for " +
                    (hasTag ? "the line's whole duration" : "its reading time"),
                "bad-duration");
    }

    // lower drops whitespace and case, so "< Wait = 2 >" is recognised as a misspelt wait. The
    // exact "duration=" test means a second tag, because only the first one was stripped.
    void reportUnknownTag(std::string_view tag, std::string_view inner, std::size_t rawIndex) {
        std::string lower;
        for (const char c : inner)
            if (!isSpace(c)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string message = "\"" + quoteText(tag, 20) + "\" ";
        if (inner.substr(0, 9) == "duration=")
            message += "is a second duration tag: only the first counts, and this one is drawn as text";
        else if (lower.rfind("wait=", 0) == 0 || lower.rfind("duration=", 0) == 0)
            message +=
                "is not a tag (tags are lower case, with no spaces: <wait=N>, <duration=N>): it is drawn as "
                "text";
        else
            message += "is not a tag the plug-in knows: it is drawn as text";
        add(rawIndex, Severity::Warning, std::move(message), "unknown-tag");
    }

    void checkTiming() {
        // An unusable line duration counts as 0, so every segment after the first is reported as
        // unreachable.
        const double line = usableSeconds(lineSeconds) ? lineSeconds : 0.0;
        // Without a duration tag each segment has a time of its own.
        const std::vector<SubtitleSegment> timed = timeLine(raw, segments).segments;
        double start = 0.0;
        for (std::size_t j = 0; j < segments.size(); ++j) {
            // Only the first unreachable segment is reported. E.g. with a 3 s line and waits of 2
            // s and 1.5 s, segment 3 starts at 3.5 s and never shows.
            if (j > 0 && start >= line) {
                const bool previousHasWait = segments[j - 1].duration > 0.0;
                std::string why =
                    previousHasWait
                        ? "the waits before it add up to " + formatSeconds(start) + " s and the line lasts " +
                              formatSeconds(line) + " s"
                        : segmentLabel(j - 1) + " has no usable wait, so it lasts the line's whole duration";
                add(0, Severity::Error, segmentLabel(j) + " never shows: " + why, "unreachable-segment");
                return;
            }
            // A shown time of 0, from a wait too long for the timeline, skips both rate checks
            // below.
            const double shown = onScreenSeconds(timed[j].duration, line);
            if (shown > 0.0 && shown < options.minSegmentSeconds)
                add(0, Severity::Warning,
                    segmentLabel(j) + " is on screen for " + formatSeconds(shown) + " s, under " +
                        formatSeconds(options.minSegmentSeconds) + " s",
                    "short-segment");
            const std::size_t characters = readingCharacterCount(segments[j].text);
            // E.g. 45 characters in 2 s is 22.5 per second, which is compared with
            // maxCharactersPerSecond.
            if (shown > 0.0 && static_cast<double>(characters) / shown > options.maxCharactersPerSecond)
                add(0, Severity::Warning,
                    segmentLabel(j) + " has " + std::to_string(characters) + " characters in " +
                        formatSeconds(shown) +
                        " s: " + formatSeconds(static_cast<double>(characters) / shown) +
                        " characters per second, over " + formatSeconds(options.maxCharactersPerSecond),
                    "reading-speed");
            start += shown;
        }
    }

    // Where each segment's text starts in the raw text: segments are the
    // trimmed pieces of the stripped text, in order.
    void locateSegments() {
        // Each search starts after the previous match so that repeated texts map to successive
        // places; a text that is not found is placed at the start of the value.
        std::size_t from = 0;
        for (const SubtitleSegment& segment : segments) {
            const std::size_t at = stripped.find(segment.text, from);
            segmentStarts.push_back(at == std::string::npos ? 0 : rawIndexOf(at));
            if (at != std::string::npos) from = at + segment.text.size();
        }
    }

    void checkLines() {
        for (std::size_t j = 0; j < segments.size(); ++j) {
            const std::string_view text(segments[j].text);
            std::size_t lines = 0;
            bool longReported = false;
            // The <= lets a trailing newline count as an empty last line, and an empty segment
            // still counts one line.
            for (std::size_t begin = 0; begin <= text.size();) {
                std::size_t end = text.find('\n', begin);
                if (end == std::string_view::npos) end = text.size();
                ++lines;
                const std::size_t characters = readingCharacterCount(text.substr(begin, end - begin));
                // Only the first over-long line of each segment is reported.
                if (characters > options.maxLineCharacters && !longReported) {
                    add(segmentStarts[j] + begin, Severity::Warning,
                        "a line of " + std::to_string(characters) + " characters, over " +
                            std::to_string(options.maxLineCharacters) + ": \"" +
                            quoteText(text.substr(begin, end - begin), 30) + "\"",
                        "line-too-long");
                    longReported = true;
                }
                begin = end + 1;
            }
            // With no callback, the count of newline-separated lines is used; the callback may
            // count more once lines are wrapped to the display.
            const std::size_t drawn = drawnLines ? drawnLines(segments[j].text) : lines;
            if (drawn > options.maxLines)
                add(segmentStarts[j], Severity::Warning,
                    segmentLabel(j) + " has " + std::to_string(drawn) + " lines" +
                        (drawn != lines ? " as the plug-in breaks its lines to fit the display" : "") +
                        ", over " + std::to_string(options.maxLines),
                    "too-many-lines");
        }
    }

    // What the Unicode mode would draw differently: digits and marks inside
    // Arabic text, and letters the basic mode does not join.
    void checkBasicMode() {
        // A digit or mark counts only when an Arabic letter shares its line. The first extended
        // letter found is kept to name in the message.
        bool digits = false, marks = false;
        char32_t extended = 0;
        for (const SubtitleSegment& segment : segments) {
            const std::string_view text(segment.text);
            for (std::size_t begin = 0; begin <= text.size();) {
                std::size_t end = text.find('\n', begin);
                if (end == std::string_view::npos) end = text.size();
                bool arabic = false, digit = false, mark = false;
                for (std::size_t pos = begin; pos < end;) {
                    const char32_t c = nextCodePoint(text, pos);
                    arabic = arabic || isArabicLetter(c);
                    digit = digit || isDigit(c);
                    mark = mark || isArabicMark(c);
                    if (extended == 0 && isExtendedLetter(c)) extended = c;
                }
                digits = digits || (arabic && digit);
                marks = marks || (arabic && mark);
                begin = end + 1;
            }
        }
        if (!digits && !marks && extended == 0) return;
        std::string what;
        if (extended != 0) {
            std::string letter;
            // One wchar_t is enough, since every extended letter lies below U+FB50.
            const std::wstring wide(1, static_cast<wchar_t>(extended));
            letter = utf16ToUtf8(wide);
            what = "letters the basic text mode does not join (such as " + letter + ")";
        }
        if (digits)
            what += std::string(what.empty() ? "" : ", ") + "digits inside Arabic text (drawn reversed)";
        if (marks) what += std::string(what.empty() ? "" : ", ") + "vowel marks (drawn before their letter)";
        add(0, Severity::Warning,
            "this text has " + what +
                "; the Unicode text mode draws them correctly: add \"orvanta:text-order\": \"unicode\" to "
                "the file",
            "basic-text-mode");
    }

    std::string_view bytes;
    const CheckedPair& pair;
    const std::string& raw;
    const CheckOptions& options;
    TextOrder order;
    std::vector<Finding>& findings;
    const DrawnLineCount& drawnLines;

    bool hasTag = false;
    // Valid only while hasTag is true; rawIndexOf reads them only then.
    std::size_t tagStart = 0, tagEnd = 0;
    std::string stripped;
    std::vector<SubtitleSegment> segments;
    std::vector<std::size_t> segmentStarts;  // raw index of each segment's text
    // Set by checkDurationTag; 0 until run() reaches it.
    double lineSeconds = 0.0;
};

}  // namespace

// Rounds to three decimals and drops trailing zeros, e.g. 2.500 gives "2.5" and 3.000 gives "3";
// -0.0004 prints "-0.000" and ends as "0".
std::string formatSeconds(double seconds) {
    if (std::isnan(seconds)) return "not a number";
    if (std::isinf(seconds)) return seconds > 0 ? "infinity" : "-infinity";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string out(text);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

void checkSubtitleText(std::string_view bytes, const CheckedPair& pair, const CheckOptions& options,
                       TextOrder order, std::vector<Finding>& findings, const DrawnLineCount& drawnLines) {
    TextChecker(bytes, pair, options, order, findings, drawnLines).run();
}
