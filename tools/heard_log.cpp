/*
 * Checks a voice-line log line by line against the subtitle engine. Each line is split into
 * whitespace-separated fields; a non-blank line that is not exactly seconds, a hexadecimal
 * identifier and "subtitle" or "missing" gets a note at its start. A well-formed line's identifier
 * is looked up once, and when the engine's raw text for it is empty a warning points at the
 * identifier's offset in the log and names the key and, when it differs, the alternative key.
 */
#include "heard_log.h"

#include <string>
#include <unordered_set>

namespace {

// '\n' is not needed here because the log is cut at newlines first; '\r' counts so lines ending in
// CRLF split the same.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t pos = 0; pos < line.size();) {
        while (pos < line.size() && isSpace(line[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && !isSpace(line[pos])) ++pos;
        if (pos > start) out.push_back(line.substr(start, pos - start));
    }
    return out;
}

// Accepts "0x" or "0X" and then 1 to 8 hex digits, so the value always fits 32 bits: "0x0000002A"
// gives 42, while "0x" alone or "0x-1" fails.
bool readIdentifier(std::string_view text, unsigned int& id) {
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    id = 0;
    for (const char c : text.substr(2)) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        id = id * 16 + static_cast<unsigned int>(digit);
    }
    return true;
}

// Digits and dots only, with at least one digit: "12.5" and "3." pass, "." and an empty field
// fail; several dots are not rejected.
bool isSeconds(std::string_view text) {
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.')
            return false;
    }
    return digit;
}

}  // namespace

void checkHeardLog(std::string_view log, const SubtitleEngine& engine, std::vector<Finding>& findings) {
    // Only well-formed lines reach the insert, and it runs before the lookup, so an identifier is
    // looked up and reported at most once, at its first line.
    std::unordered_set<unsigned int> seen;
    for (std::size_t begin = 0; begin < log.size();) {
        std::size_t end = log.find('\n', begin);
        if (end == std::string_view::npos) end = log.size();
        const std::vector<std::string_view> parts = fields(log.substr(begin, end - begin));
        unsigned int id = 0;
        if (parts.empty()) {
            // a blank line
        } else if (parts.size() != 3 || !isSeconds(parts[0]) || !readIdentifier(parts[1], id) ||
                   (parts[2] != "subtitle" && parts[2] != "missing")) {
            findings.push_back(Finding{
                begin, Severity::Note,
                "not a voice-line log line (\"SECONDS 0xIDENTIFIER subtitle|missing\")", "heard-log"});
        } else if (seen.insert(id).second && engine.getRaw(id).empty()) {
            const std::string own = SubtitleEngine::makeKey(id);
            const std::string other = SubtitleEngine::makeAltKey(id);
            std::string keys = "\"" + own + "\"";
            if (other != own) keys += " or \"" + other + "\"";
            // parts[1] points into `log`, so its distance from the line's start plus `begin` is
            // the identifier's offset in the whole log.
            findings.push_back(
                Finding{begin + static_cast<std::size_t>(parts[1].data() - log.substr(begin).data()),
                        Severity::Warning,
                        "voice line " + own + " was heard in the game and has no subtitle (key " + keys + ")",
                        "heard-missing"});
        }
        // A log ending in '\n' stops here without a trailing empty line; a last line without one
        // ends at log.size().
        begin = end + 1;
    }
}
