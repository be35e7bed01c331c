// What the checker reports about the file's form. The loader itself never
// complains (it makes what it can of anything); these findings say what it
// made of the places where a person would read the file differently.

#include "file_checks.h"

#include <cctype>
#include <unordered_map>

#include "overlay/text_display.h"
#include "overlay/text_language.h"
#include "utf8_text.h"

namespace {

// The C locale's white space (space and bytes 9 to 13), tested without any locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Lower case only, so isLookupKey rejects upper-case digits. suggestedKey lower-cases before
// testing.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The text without white space and the structure bytes a JSON object has anyway.
bool onlyStructure(std::string_view text, std::string_view structure) {
    // True for empty text as well. For example ", }" passes with "{}[],:".
    for (const char c : text)
        if (!isSpace(c) && structure.find(c) == std::string_view::npos) return false;
    return true;
}

// Skipped text for a message: trimmed, and only its first line.
std::string trimmedQuote(std::string_view text) {
    // Trims both ends. If a line break remains, only the first line is quoted, with "..." added
    // unless the quoted line already ends with it.
    std::size_t first = 0, last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    const std::size_t lineEnd = text.find('\n', first);
    // npos is never below last, so text without a break takes the other branch.
    if (lineEnd < last) {
        std::string line = quoteText(text.substr(first, lineEnd - first));
        return line.ends_with("...") ? line : line + "...";
    }
    return quoteText(text.substr(first, last - first));
}

// A key written close to the lookup's form, put into it; empty when none is near.
std::string suggestedKey(std::string_view key) {
    // Drops white space, lower-cases, and drops a "0x" prefix only if more follows. For example
    // "0X1A 2B" becomes "1a2b" and then "0x00001a2b". More than eight digits, or any non-hex byte,
    // gives empty.
    std::string digits;
    for (const char c : key)
        if (!isSpace(c)) digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (digits.size() > 2 && digits[0] == '0' && digits[1] == 'x') digits.erase(0, 2);
    if (digits.empty() || digits.size() > 8) return {};
    for (const char c : digits)
        if (!isHexDigit(c)) return {};
    return "0x" + std::string(8 - digits.size(), '0') + digits;
}

// Receives scanSubtitlePairs' callbacks: pair for each pair read, skipped for bytes stepped over,
// and stopped where the scan gives up. It fills the caller's pair and finding vectors. finish must
// follow the scan to report a run still open.
class PairReader final : public SubtitleScanVisitor {
public:
    PairReader(std::string_view text, std::vector<CheckedPair>& into, std::vector<Finding>& out)
        : bytes(text), pairs(into), findings(out) {}

    void pair(std::string& key, std::string& value, const ScannedPair& place) override {
        // Skipped text before this pair is reported first, so findings stay in file order.
        flushSkipped();
        checkGaps(key, place);
        checkValueForm(value, place);
        // The bytes between the key's quotes. For an unclosed value the range runs to valueEnd.
        checkEscapes(place.keyQuote + 1, place.keyEnd - 1);
        if (place.quoted)
            checkEscapes(place.valueStart + 1, place.closed ? place.valueEnd - 1 : place.valueEnd);
        // The pair is still kept. checkKeys skips empty keys, so they never win.
        if (key.empty())
            add(place.keyQuote, Severity::Warning, "an empty key: the loader drops this pair", "empty-key");
        pairs.push_back(CheckedPair{std::move(key), std::move(value), place, false});
    }

    // Bytes stepped over form runs, each reported once; a line end ends a run.
    void skipped(std::size_t begin, std::size_t end) override {
        // A run can span several calls. Only a line end, a pair or a stop closes it, and white
        // space neither opens nor extends one.
        for (std::size_t pos = begin; pos < end; ++pos) {
            const char c = bytes[pos];
            if (c == '\n') flushSkipped();
            if (isSpace(c)) continue;
            // The run starts at its first non-space byte, so the finding points at text. runEnd is
            // at least 1 once a run is open, which keeps 0 free as "none open".
            if (runEnd == 0) runStart = pos;
            runEnd = pos + 1;
        }
    }

    void stopped(std::size_t offset, ScanStop why) override {
        flushSkipped();
        if (why == ScanStop::UnfinishedKey) {
            add(offset, Severity::Error,
                "the closing quote of this key is missing: the loader stops here and reads nothing after it",
                "unclosed-string");
        } else {
            // offset is taken as the key's opening quote. The key is quoted up to the next quote,
            // or to the end of the file.
            std::size_t end = offset + 1;
            while (end < bytes.size() && bytes[end] != '"') ++end;
            add(offset, Severity::Error,
                "no colon after the key \"" + quoteText(bytes.substr(offset + 1, end - offset - 1)) +
                    "\": the loader stops here and reads nothing after it",
                "missing-colon");
        }
    }

    void finish() { flushSkipped(); }

private:
    void add(std::size_t offset, Severity severity, std::string message, const char* rule) {
        findings.push_back(Finding{offset, severity, std::move(message), rule});
    }

    // A run of bytes the scan stepped over outside any pair.
    void flushSkipped() {
        if (runEnd == 0) return;
        std::size_t start = runStart;
        // A byte-order mark at the very start is cut off because checkEncoding reports it. A run
        // of just the mark becomes empty and, passing onlyStructure, gives no finding.
        if (start == 0 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
            start = 3;  // the byte-order mark's own finding
        const std::string_view run =
            start < runEnd ? bytes.substr(start, runEnd - start) : std::string_view();
        // Cleared before any return, so a run is reported at most once.
        runEnd = 0;
        if (onlyStructure(run, "{}[],:")) return;
        // run is not empty here, since an empty run passed onlyStructure, so run[0] is in range.
        if (run.find("//") != std::string_view::npos || run.find("/*") != std::string_view::npos ||
            run[0] == '#') {
            add(start, Severity::Warning,
                "a comment: JSON has none; the loader skips \"" + trimmedQuote(run) +
                    "\" but reads any quoted text in a comment as a key",
                "comment");
        } else {
            add(start, Severity::Warning, "the loader skips \"" + trimmedQuote(run) + "\" here",
                "stray-text");
        }
    }

    // Text between the key and its colon, and between the value and the next comma.
    void checkGaps(const std::string& key, const ScannedPair& place) {
        // Only white space may stand between the key and its colon.
        const std::string_view beforeColon = bytes.substr(place.keyEnd, place.colon - place.keyEnd);
        if (!onlyStructure(beforeColon, "")) {
            // A quote here means another quoted string before the colon. The loader gives this key
            // the value after the later colon, and the string written in between is lost.
            if (beforeColon.find('"') != std::string_view::npos) {
                add(place.keyQuote, Severity::Error,
                    "no colon after the key \"" + quoteText(key) +
                        "\": the loader skips to the next colon and gives this key the value after it; the "
                        "key "
                        "written before that colon is lost",
                    "lost-pair");
            } else {
                add(place.keyEnd, Severity::Warning,
                    "the loader skips \"" + trimmedQuote(beforeColon) + "\" between the key and its colon",
                    "stray-text");
            }
        }
        // The comma ending the pair is left out of the gap, and closing brackets after the value
        // are allowed.
        std::size_t afterEnd = place.next;
        if (afterEnd > place.valueEnd && bytes[afterEnd - 1] == ',') --afterEnd;
        const std::string_view afterValue = bytes.substr(place.valueEnd, afterEnd - place.valueEnd);
        if (onlyStructure(afterValue, "}]")) return;
        // A quote after the value suggests a missing comma that swallowed the next pair.
        if (afterValue.find('"') != std::string_view::npos) {
            add(place.valueEnd, Severity::Error,
                "the loader skips \"" + trimmedQuote(afterValue) +
                    "\" after this value, up to the next comma: a missing comma? The pair written there is "
                    "lost",
                "lost-pair");
        } else {
            add(place.valueEnd, Severity::Warning,
                "the loader skips \"" + trimmedQuote(afterValue) +
                    "\" after this value, up to the next comma",
                "stray-text");
        }
    }

    void checkValueForm(const std::string& value, const ScannedPair& place) {
        if (!place.quoted) {
            std::string message = "the value is not in double quotes: the loader takes \"" +
                                  quoteText(value) + "\" as the text";
            if (value.find_first_of("\r\n") != std::string::npos)
                message += ", line end included";
            else if (!value.empty() && isSpace(value.back()))
                message += ", spaces included";
            if (!value.empty() && value[0] == '{') message += " (nested objects are not read)";
            add(place.valueStart, Severity::Warning, std::move(message), "unquoted-value");
        } else if (!place.closed) {
            add(place.valueStart, Severity::Error,
                "the closing quote of this value is missing: the loader takes the rest of the file as its "
                "text",
                "unclosed-string");
        } else {
            // The bytes between the quotes. Only the first raw line end is reported, at its own
            // offset.
            const std::string_view raw =
                bytes.substr(place.valueStart + 1, place.valueEnd - place.valueStart - 2);
            const std::size_t lineEnd = raw.find('\n');
            if (lineEnd != std::string_view::npos)
                add(place.valueStart + 1 + lineEnd, Severity::Warning,
                    "a line end inside quotes: the loader keeps it as a line break (write \\n); is a closing "
                    "quote "
                    "missing before it?",
                    "raw-line-break");
        }
    }

    void checkEscapes(std::size_t begin, std::size_t end) {
        std::string decoded;
        // `pos + 1 < end` means a backslash that is the range's last byte is not examined.
        for (std::size_t pos = begin; pos + 1 < end; ++pos) {
            if (bytes[pos] != '\\') continue;
            const char escaped = bytes[pos + 1];
            if (escaped == 'u') {
                decoded.clear();
                // decodeEscape returns the offset just past the escape. decoded is cleared first,
                // so only this escape's bytes are compared with U+FFFD's UTF-8 bytes.
                const std::size_t after = decodeEscape(bytes, pos + 1, decoded);
                const std::string_view written = bytes.substr(pos, after - pos);
                // An escape that writes out fffd or FFFD is left alone. Any other escape that
                // comes out as U+FFFD was not a whole character.
                if (decoded == "\xEF\xBF\xBD" &&
                    !(written.size() == 6 && (written.substr(2) == "fffd" || written.substr(2) == "FFFD")))
                    add(pos, Severity::Error,
                        "\"" + quoteText(written) +
                            "\" is not a whole character (a lone surrogate or not four hexadecimal digits): "
                            "it is "
                            "drawn as U+FFFD",
                        "escape");
                // The loop's ++pos then lands right after the escape.
                pos = after - 1;
            } else {
                // The byte after the backslash is quoted as a whole UTF-8 character when it starts
                // one, and as one byte otherwise.
                if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos)
                    add(pos, Severity::Warning,
                        "\"\\" +
                            quoteText(bytes.substr(pos + 1, validUtf8Length(bytes, pos + 1)
                                                                ? validUtf8Length(bytes, pos + 1)
                                                                : 1)) +
                            "\" is not a JSON escape: the loader reads the byte after the backslash",
                        "escape");
                // Steps over the escaped byte, so in "\\\\" the second backslash is not read as a
                // new escape.
                ++pos;
            }
        }
    }

    // The whole file. All ScannedPair offsets index into it. The two vectors belong to the caller
    // and must outlive the reader.
    std::string_view bytes;
    std::vector<CheckedPair>& pairs;
    std::vector<Finding>& findings;
    std::size_t runStart = 0;
    std::size_t runEnd = 0;  // 0: no run of skipped bytes open
};

}  // namespace

bool isLookupKey(std::string_view key) {
    // Exactly ten bytes: "0x0000ABCD" fails on its upper-case digits.
    if (key.size() != 10 || key[0] != '0' || key[1] != 'x') return false;
    for (std::size_t i = 2; i < key.size(); ++i)
        if (!isHexDigit(key[i])) return false;
    return true;
}

std::vector<CheckedPair> readPairs(std::string_view bytes, std::vector<Finding>& findings) {
    std::vector<CheckedPair> pairs;
    PairReader reader(bytes, pairs, findings);
    scanSubtitlePairs(bytes, reader);
    // Flushes a run of skipped bytes left open at the end of the file.
    reader.finish();
    return pairs;
}

void checkEncoding(std::string_view bytes, std::vector<Finding>& findings) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        findings.push_back(
            Finding{0, Severity::Note,
                    "the file starts with a UTF-8 byte-order mark: the loader skips it, so it does no "
                    "harm and is not needed",
                    "byte-order-mark"});
    // 0 until the first report. Afterwards it is the end of the line just reported, and later bad
    // bytes before it are not reported again.
    std::size_t reportedLineEnd = 0;  // one finding per line
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        // 0 marks a byte that starts no valid sequence. Such a byte is stepped over alone, so one
        // bad lead byte does not hide what follows.
        const std::size_t length = validUtf8Length(bytes, pos);
        if (length != 0) {
            pos += length;
            continue;
        }
        if (pos >= reportedLineEnd || reportedLineEnd == 0) {
            findings.push_back(Finding{pos, Severity::Error,
                                       "bytes that are not UTF-8 (\"" + quoteText(bytes.substr(pos, 1)) +
                                           "\"): they are drawn as U+FFFD; save the file as UTF-8",
                                       "invalid-utf8"});
            // The finding's range runs to the end of its line, or of the file when no line break
            // follows.
            reportedLineEnd = bytes.find('\n', pos);
            if (reportedLineEnd == std::string_view::npos) reportedLineEnd = bytes.size();
        }
        ++pos;
    }
}

void checkKeys(std::string_view bytes, std::vector<CheckedPair>& pairs, std::vector<Finding>& findings) {
    Locator lines(bytes);
    // The views point into pairs' keys, so pairs must not grow or shrink while the map is used.
    std::unordered_map<std::string_view, std::size_t> last;  // key to the index of its last pair
    last.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const CheckedPair& pair = pairs[i];
        if (pair.key.empty()) continue;
        // A repeated key cites the line of the previous copy before that copy is replaced. With
        // three copies, the third cites the second.
        const auto [found, added] = last.try_emplace(pair.key, i);
        if (!added) {
            findings.push_back(Finding{pair.place.keyQuote, Severity::Error,
                                       "the key \"" + quoteText(pair.key) + "\" is also on line " +
                                           std::to_string(lines.lineOf(pairs[found->second].place.keyQuote)) +
                                           ": the loader keeps the value written last, this one",
                                       "duplicate-key"});
            found->second = i;
        }
        // The text-order and language pairs are exempt from the key format.
        if (pair.key == kTextOrderKey || pair.key == kLanguageKey) continue;
        if (!isLookupKey(pair.key)) {
            std::string message =
                "the key \"" + quoteText(pair.key) +
                "\" can never be found: keys are 0x and eight lower-case hexadecimal digits";
            const std::string suggestion = suggestedKey(pair.key);
            if (!suggestion.empty()) message += " (\"" + suggestion + "\"?)";
            findings.push_back(
                Finding{pair.place.keyQuote, Severity::Error, std::move(message), "key-format"});
        }
    }
    // Each non-empty key marks exactly one pair, its last one, as the value the table keeps.
    for (const auto& [key, index] : last) pairs[index].wins = true;

    for (const CheckedPair& pair : pairs) {
        if (!pair.wins) continue;
        if (pair.key == kTextOrderKey) {
            if (pair.value == kTextOrderUnicode)
                findings.push_back(Finding{pair.place.keyQuote, Severity::Note,
                                           "the file asks for the Unicode text mode", "text-mode"});
            else
                findings.push_back(
                    Finding{pair.place.keyQuote, Severity::Warning,
                            "\"" + quoteText(pair.value) +
                                "\" is not a text mode: the file is drawn in the basic mode (the "
                                "other mode is \"unicode\")",
                            "text-mode"});
            continue;
        }
        if (pair.key == kLanguageKey) {
            if (isLanguageTag(pair.value))
                findings.push_back(Finding{
                    pair.place.keyQuote, Severity::Note,
                    "the Unicode text mode typesets the file's text in the language \"" + pair.value + "\"",
                    "language"});
            else
                findings.push_back(Finding{pair.place.keyQuote, Severity::Warning,
                                           "\"" + quoteText(pair.value) +
                                               "\" is not a BCP 47 language tag (such as \"ar\", \"fa\" or "
                                               "\"ur\"): the language is told from the letters",
                                           "language"});
            continue;
        }
        if (!isLookupKey(pair.key)) continue;
        // Identifiers with bit 29 clear are looked up under their 0x2 form first.
        const int digit = std::isdigit(static_cast<unsigned char>(pair.key[2])) ? pair.key[2] - '0'
                                                                                : pair.key[2] - 'a' + 10;
        if ((digit & 0x2) != 0) continue;
        // Replaces the first digit with 2: "0x00001234" pairs with "0x20001234". The warning is
        // given only when that key appears in the file.
        const std::string alternative = "0x2" + pair.key.substr(3);
        const auto other = last.find(alternative);
        if (other == last.end()) continue;
        findings.push_back(Finding{pair.place.keyQuote, Severity::Warning,
                                   "\"" + pair.key + "\" and \"" + alternative + "\" (line " +
                                       std::to_string(lines.lineOf(pairs[other->second].place.keyQuote)) +
                                       ") name the same voice line: the lookup uses \"" + alternative +
                                       "\", so this text is never shown",
                                   "both-key-forms"});
    }
}

std::size_t valueOffset(std::string_view bytes, const CheckedPair& pair, std::size_t index) {
    const ScannedPair& place = pair.place;
    // An unquoted value was taken byte for byte, so index maps straight across.
    if (!place.quoted) return place.valueStart + index;
    const std::size_t begin = place.valueStart + 1;
    const std::size_t end = place.closed ? place.valueEnd - 1 : place.valueEnd;
    // The raw bytes and the value have equal lengths only when nothing was escaped.
    if (end - begin == pair.value.size()) return begin + index;  // nothing escaped
    std::string decoded;
    // Decodes again and returns where the escape or byte making value byte index begins. In
    // `a\nb`, index 1 maps to the backslash and index 2 to begin + 3.
    for (std::size_t pos = begin; pos < end;) {
        const std::size_t before = decoded.size();
        const std::size_t at = pos;
        if (bytes[pos] == '\\' && pos + 1 < bytes.size())
            pos = decodeEscape(bytes, pos + 1, decoded);
        else
            decoded += bytes[pos++];
        if (index >= before && index < decoded.size()) return at;
    }
    // An index past the value maps to its end.
    return end;
}
