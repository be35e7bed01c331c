// The subtitle database.
//
// Loading reads subtitles.json whole and scans it for "key": "value" pairs.
// The scanner never rejects a file: bytes outside a quoted key are skipped,
// an unquoted value runs to the next comma or closing brace (line end
// included), and the scan stops quietly at an unfinished key or a key without
// a colon. Nesting is not recognised. Quoted strings take JSON's escapes;
// any other backslash sequence stands for the byte after the backslash.
// The scan reports what it meets to a visitor, so the subtitle-file checker
// sees exactly what the loader takes and where.
//
// Markup: "<duration=N>" (the first one) gives the line's length in seconds;
// "<wait=N>" ends a segment and gives it N seconds. Other bracketed text stays
// in the text as written.

#include "subtitles/subtitle_core.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"
#include "platform/path_utf8.h"
#include "platform/utf8.h"

namespace {

constexpr std::string_view kDurationTag = "<duration=";
constexpr std::string_view kWaitTag = "wait=";

// The C locale's isspace, whatever locale the host process has set.
bool isSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

std::size_t skipSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isSpace(static_cast<unsigned char>(text[pos]))) ++pos;
    return pos;
}

std::string_view trimSpace(std::string_view text) {
    const std::size_t first = skipSpace(text, 0);
    std::size_t last = text.size();
    while (last > first && isSpace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// std::stod without its exceptions: no number, or one strtod reports as out
// of range (overflow, or an inexact result below the normal range), gives 0.
double readNumber(std::string_view text) {
    const std::string terminated(text);  // strtod needs the terminating zero
    const char* begin = terminated.c_str();
    char* end = nullptr;
    const int savedErrno = errno;
    errno = 0;
    const double value = std::strtod(begin, &end);
    const bool outOfRange = errno == ERANGE;
    errno = savedErrno;
    return end == begin || outOfRange ? 0.0 : value;
}

}  // namespace

bool readSubtitleFile(const std::string& path, std::string& bytes) {
    std::FILE* file = openUtf8(path, "rb");
    if (!file) return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    char chunk[4096];
    std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.assign(chunk, got);
    if (got == sizeof chunk && size > static_cast<long>(got)) {
        // The size only spares the copies of a growing buffer: reading goes on to the end.
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(got + std::fread(bytes.data() + got, 1, bytes.size() - got, file));
    }
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

namespace {

// The value of four hexadecimal digits at `pos`, or -1 when there are not four.
// `digits` is how many hexadecimal digits were there (at most four).
long readHex4(std::string_view text, std::size_t pos, std::size_t& digits) {
    long value = 0;
    for (digits = 0; digits < 4 && pos + digits < text.size(); ++digits) {
        const char c = text[pos + digits];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return digits == 4 ? value : -1;
}

// "\uXXXX" with `pos` on the u: the code point, a surrogate pair joined, or
// U+FFFD for a lone surrogate or fewer than four hexadecimal digits (those
// that are there are consumed). Returns the position after the escape.
std::size_t decodeUnicodeEscape(std::string_view text, std::size_t pos, std::string& out) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::size_t digits = 0;
    const long unit = readHex4(text, pos + 1, digits);
    pos += 1 + digits;
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
        appendUtf8(out, kReplacement);
        return pos;
    }
    if (unit < 0xD800 || unit > 0xDBFF) {
        appendUtf8(out, static_cast<char32_t>(unit));
        return pos;
    }
    // A high surrogate counts only with a low one escaped right after it.
    std::size_t lowDigits = 0;
    const bool escapeFollows = pos + 1 < text.size() && text[pos] == '\\' && text[pos + 1] == 'u';
    const long low = escapeFollows ? readHex4(text, pos + 2, lowDigits) : -1;
    if (low < 0xDC00 || low > 0xDFFF) {
        appendUtf8(out, kReplacement);
        return pos;
    }
    appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                        (static_cast<char32_t>(low) - 0xDC00));
    return pos + 6;
}

// Reads a quoted string whose opening double quote is just before `pos`.
// Returns false when the text ends before the closing quote; `out` then holds
// what was read up to the end. `pos` ends after the closing quote or at the end.
bool readQuoted(std::string_view text, std::size_t& pos, std::string& scratch, std::string& out) {
    // The common case, nothing escaped, is copied straight from the text.
    const char* begin = text.data() + pos;
    const auto* quote = static_cast<const char*>(std::memchr(begin, '"', text.size() - pos));
    if (quote && !std::memchr(begin, '\\', static_cast<std::size_t>(quote - begin))) {
        out.assign(begin, quote);
        pos += static_cast<std::size_t>(quote - begin) + 1;
        return true;
    }
    scratch.clear();
    bool closed = false;
    while (pos < text.size()) {
        const char byte = text[pos++];
        if (byte == '"') {
            closed = true;
            break;
        }
        if (byte != '\\' || pos == text.size()) {
            scratch += byte;  // a backslash that ends the file stands for itself
            continue;
        }
        pos = decodeEscape(text, pos, scratch);
    }
    out.assign(scratch);  // a fresh copy, sized to fit: the table keeps it
    return closed;
}

// The first duration tag as [p, q], or false when there is none.
bool findDurationTag(const std::string& text, std::size_t& p, std::size_t& q) {
    p = text.find(kDurationTag);
    if (p == std::string::npos) return false;
    q = text.find('>', p);
    return q != std::string::npos;
}

void appendSegment(std::vector<SubtitleSegment>& segments, std::string_view text, double duration) {
    const std::string_view trimmed = trimSpace(text);
    if (!trimmed.empty()) segments.push_back(SubtitleSegment{std::string(trimmed), duration});
}

// "0x%08x": eight lower-case hexadecimal digits, zero-padded.
std::string formatKey(unsigned int id) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key = "0x00000000";
    for (std::size_t i = key.size(); i > 2; --i, id >>= 4) key[i - 1] = kDigits[id & 0xFu];
    return key;
}

}  // namespace

std::size_t decodeEscape(std::string_view text, std::size_t pos, std::string& out) {
    const char escaped = text[pos];
    switch (escaped) {
        case 'u':
            return decodeUnicodeEscape(text, pos, out);
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        default:
            out += escaped;  // \" \\ \/ and any other byte: the byte alone
    }
    return pos + 1;
}

std::size_t scanSubtitlePairs(std::string_view bytes, SubtitleScanVisitor& visitor) {
    std::size_t count = 0;
    std::size_t pos = 0;
    std::string scratch;
    std::string key;
    std::string value;
    while (true) {
        pos = skipSpace(bytes, pos);
        if (pos == bytes.size()) break;
        if (bytes[pos] != '"') {
            // Stepped over in one go: a file of stray bytes costs one search.
            const std::size_t quote = bytes.find('"', pos);
            const std::size_t end = quote == std::string_view::npos ? bytes.size() : quote;
            visitor.skipped(pos, end);
            pos = end;
            continue;
        }
        ScannedPair place;
        place.keyQuote = pos++;
        if (!readQuoted(bytes, pos, scratch, key)) {
            visitor.stopped(place.keyQuote, ScanStop::UnfinishedKey);
            break;
        }
        place.keyEnd = pos;

        pos = skipSpace(bytes, pos);
        const std::size_t colon = bytes.find(':', pos);
        if (colon == std::string_view::npos) {
            visitor.stopped(place.keyQuote, ScanStop::NoColon);
            break;
        }
        place.colon = colon;
        pos = skipSpace(bytes, colon + 1);
        place.valueStart = pos;

        if (pos == bytes.size()) {
            value.clear();
        } else if (bytes[pos] == '"') {
            place.quoted = true;
            ++pos;
            place.closed = readQuoted(bytes, pos, scratch, value);  // an unfinished value is kept as read
        } else {
            std::size_t stop = bytes.find_first_of(",}", pos);
            if (stop == std::string_view::npos) stop = bytes.size();
            value.assign(bytes.data() + pos, stop - pos);
            pos = stop;
        }
        place.valueEnd = pos;

        const std::size_t comma = bytes.find(',', pos);
        pos = comma == std::string_view::npos ? bytes.size() : comma + 1;
        place.next = pos;

        if (!key.empty()) ++count;
        visitor.pair(key, value, place);
        key.clear();
        value.clear();
    }
    return count;
}

namespace {

// Stores each pair in the table, as the loader does, and notes where the text ends.
class TableFiller final : public SubtitleScanVisitor {
public:
    TableFiller(std::string_view text, std::unordered_map<std::string, std::string>& table)
        : bytes(text), entries(table) {}
    void pair(std::string& key, std::string& value, const ScannedPair& place) override {
        if (!key.empty()) entries.insert_or_assign(std::move(key), std::move(value));
        sawPair = true;
        lastValueEnd = place.valueEnd;
        // An unquoted value runs to the next comma or brace; one that runs to
        // the end, or is missing, was cut.
        if (place.quoted && !place.closed)
            cut = FileEnd::InsideString;
        else if (!place.quoted && place.valueEnd == bytes.size())
            cut = FileEnd::InsidePair;
    }
    void stopped(std::size_t, ScanStop why) override {
        cut = why == ScanStop::UnfinishedKey ? FileEnd::InsideString : FileEnd::InsidePair;
    }
    FileEnd end() const {
        if (cut != FileEnd::Complete || !sawPair) return cut;
        return bytes.find('}', lastValueEnd) == std::string_view::npos ? FileEnd::BeforeClosingBrace
                                                                       : FileEnd::Complete;
    }

private:
    std::string_view bytes;
    std::unordered_map<std::string, std::string>& entries;
    bool sawPair = false;
    std::size_t lastValueEnd = 0;
    FileEnd cut = FileEnd::Complete;
};

}  // namespace

std::size_t SubtitleEngine::scan(std::string_view bytes, FileEnd* end) {
    // Sizing the table once saves most of the rehashing. Every pair has a
    // colon, and none of the file's own keys fits in fewer than 16 bytes.
    const auto colons = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), ':'));
    entries.reserve(entries.size() + std::min(colons, bytes.size() / 16));
    TableFiller filler(bytes, entries);
    const std::size_t count = scanSubtitlePairs(bytes, filler);
    if (end) *end = filler.end();
    return count;
}

bool SubtitleEngine::load(const std::string& path) {
    std::string bytes;
    if (!readSubtitleFile(path, bytes)) {
        logMessage("[SubtitleEngine] FAILED to open file: %s\n", path.c_str());
        return false;
    }
    const std::size_t count = bytes.empty() ? 0 : scan(bytes);
    logMessage("[SubtitleEngine] LOAD complete: %zu entries\n", count);
    return true;
}

std::string SubtitleEngine::makeKey(unsigned int id) { return formatKey(id); }

std::string SubtitleEngine::makeAltKey(unsigned int id) {
    return formatKey((id & 0x0FFFFFFFu) | 0x20000000u);
}

std::string SubtitleEngine::getRaw(unsigned int id) const {
    // Lines with bit 29 set are filed under their own key first, the others
    // under the key with a leading 2.
    const bool ownFirst = (id & 0x20000000u) != 0;
    auto found = entries.find(ownFirst ? makeKey(id) : makeAltKey(id));
    if (found == entries.end()) found = entries.find(ownFirst ? makeAltKey(id) : makeKey(id));
    return found == entries.end() ? std::string() : found->second;
}

bool SubtitleEngine::hasDurationTag(const std::string& text) {
    std::size_t p, q;
    return findDurationTag(text, p, q);
}

std::string SubtitleEngine::stripTags(const std::string& text) {
    std::size_t p, q;
    if (!findDurationTag(text, p, q)) return text;
    std::string stripped = text;
    stripped.erase(p, q - p + 1);
    return stripped;
}

double SubtitleEngine::extractDuration(const std::string& text) {
    std::size_t p, q;
    if (!findDurationTag(text, p, q)) return 0.0;
    const std::size_t number = p + kDurationTag.size();
    return readNumber(std::string_view(text).substr(number, q - number));
}

std::vector<SubtitleSegment> SubtitleEngine::parseSegments(const std::string& text) {
    const std::string_view view(text);
    std::vector<SubtitleSegment> segments;
    std::string current;
    // The first '>' at or after the position; npos once there is none left,
    // so brackets that never close cost one search, not one each.
    std::size_t close = view.find('>');
    std::size_t i = 0;
    while (i < view.size()) {
        if (view[i] != '<') {
            std::size_t next = view.find('<', i);
            if (next == std::string_view::npos) next = view.size();
            current.append(view.data() + i, next - i);
            i = next;
            continue;
        }
        if (close != std::string_view::npos && close < i) close = view.find('>', i);
        if (close != std::string_view::npos) {
            const std::string_view inner = view.substr(i + 1, close - i - 1);
            if (inner.substr(0, kWaitTag.size()) == kWaitTag) {
                appendSegment(segments, current, readNumber(inner.substr(kWaitTag.size())));
                current.clear();
                i = close + 1;
                continue;
            }
        }
        current += '<';
        ++i;
    }
    appendSegment(segments, current, 0.0);
    return segments;
}

std::vector<SubtitleSegment> SubtitleEngine::getSegments(unsigned int id) const {
    const std::string raw = getRaw(id);
    if (raw.empty()) return {};
    return parseSegments(stripTags(raw));
}
