// Feeds arbitrary bytes to the subtitle database: as a subtitles.json to
// scan, and as a subtitle text to strip, time and cut into segments, which
// then play on a timeline ticked at instants taken from the input.
//
// Besides crashes and sanitizer reports it stops on any difference from plain
// byte-at-a-time versions of the scanner and the segment cutter (every search
// restarted, every byte appended on its own), which keeps the fast paths
// honest, on segments that are empty or untrimmed, and on pair places that
// the scan reports out of order or off the bytes its rules put them at.
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "subtitles/subtitle_core.h"
#include "subtitles/subtitle_runtime.h"

namespace {

// The cast keeps bytes above 0x7F from reaching isspace as negative values, which is undefined
// behaviour.
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void check(bool ok) {
    if (!ok) std::abort();
}

// Encodes one code point as one to four UTF-8 bytes by range; for example 0xE9 becomes C3 A9.
void utf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Up to four hexadecimal digits at `pos`, consumed; -1 unless there were four.
long hex4(const std::string& in, std::size_t& pos) {
    long value = 0;
    int digits = 0;
    while (digits < 4 && pos < in.size() && std::isxdigit(static_cast<unsigned char>(in[pos]))) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(in[pos++])));
        // Upper and lower case digits read alike after tolower; for example "00e9" reads as 0xE9.
        value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
        ++digits;
    }
    // Digits read before a shorter run ended stay consumed, so "12x" gives -1 with pos left at the
    // x.
    return digits == 4 ? value : -1;
}

// After "\\u": a code point, a surrogate pair joined, U+FFFD for anything else.
void unicodeEscape(const std::string& in, std::size_t& pos, std::string& out) {
    const long unit = hex4(in, pos);
    if (unit >= 0xD800 && unit <= 0xDBFF && in.compare(pos, 2, "\\u") == 0) {
        std::size_t after = pos + 2;
        const long low = hex4(in, after);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            // pos moves past the low unit only on success; otherwise the second escape stays for
            // the caller's loop to read on its own.
            pos = after;
            return;
        }
    }
    // A lone surrogate, or fewer than four digits, becomes U+FFFD.
    utf8(out, unit < 0 || (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : static_cast<unsigned long>(unit));
}

// Reads a quoted string after its opening quote; false when the text ends first.
bool quoted(const std::string& in, std::size_t& pos, std::string& out) {
    out.clear();
    while (pos < in.size()) {
        char c = in[pos++];
        if (c == '"') return true;
        // A backslash as the last byte is kept as itself; any escaped byte without a mapping
        // below, such as a quote or a backslash, is kept literally.
        if (c == '\\' && pos < in.size()) {
            c = in[pos++];
            if (c == 'u') {
                unicodeEscape(in, pos, out);
                continue;
            }
            if (c == 'n') c = '\n';
            if (c == 't') c = '\t';
            if (c == 'r') c = '\r';
            if (c == 'b') c = '\b';
            if (c == 'f') c = '\f';
        }
        out += c;
    }
    return false;
}

// Checks that every place the scanner reports lies where its rules put it.
class PlaceChecker final : public SubtitleScanVisitor {
public:
    explicit PlaceChecker(const std::string& in) : in(in) {}
    // Places must not go back past the end of the previous pair or skipped span; keyEnd and
    // valueEnd are one past their closing quotes, hence the checks at index minus one.
    void pair(std::string&, std::string&, const ScannedPair& p) override {
        check(p.keyQuote >= last && in[p.keyQuote] == '"' && p.keyQuote < p.keyEnd &&
              in[p.keyEnd - 1] == '"');
        check(p.keyEnd <= p.colon && in[p.colon] == ':' && p.colon < p.valueStart);
        check(p.valueStart <= p.valueEnd && p.valueEnd <= p.next && p.next <= in.size());
        // quoted means the value begins with a quote, and closed, allowed only for a quoted value,
        // means its closing quote sits at valueEnd - 1.
        check(p.quoted == (p.valueStart < in.size() && in[p.valueStart] == '"'));
        check(!p.closed || (p.quoted && in[p.valueEnd - 1] == '"'));
        last = p.next;
    }
    void skipped(std::size_t begin, std::size_t end) override {
        // A skipped span starts at a non-space byte and ends at the next quote, or at the end of
        // the input when no quote follows.
        check(begin >= last && begin < end && end <= in.size() && !space(in[begin]));
        check(in.find('"', begin) == (end == in.size() ? std::string::npos : end));
        last = end;
    }

private:
    const std::string& in;
    std::size_t last = 0;
};

// Returns the number of pairs with a non-empty key, repeats included, while entries keeps the last
// value seen for each key.
std::size_t scanStepByStep(const std::string& in, std::unordered_map<std::string, std::string>& entries) {
    std::size_t count = 0, pos = 0;
    for (;;) {
        while (pos < in.size() && space(in[pos])) ++pos;
        if (pos == in.size()) return count;
        // Any byte other than a quote between pairs is skipped one at a time.
        if (in[pos++] != '"') continue;
        std::string key, value;
        // An unclosed key ends the scan without being counted.
        if (!quoted(in, pos, key)) return count;
        while (pos < in.size() && space(in[pos])) ++pos;
        if (pos == in.size()) return count;
        while (pos < in.size() && in[pos] != ':') ++pos;
        if (pos == in.size()) return count;
        ++pos;
        while (pos < in.size() && space(in[pos])) ++pos;
        // A quoted value is decoded and still counts when unclosed, holding what was read up to
        // the end; any other value is taken raw up to a comma or '}', with its spaces kept.
        if (pos < in.size() && in[pos] == '"') {
            ++pos;
            quoted(in, pos, value);
        } else {
            while (pos < in.size() && in[pos] != ',' && in[pos] != '}') value += in[pos++];
        }
        if (!key.empty()) {
            entries[key] = value;
            ++count;
        }
        while (pos < in.size() && in[pos] != ',') ++pos;
        // Bytes up to the next comma were passed over, so anything after a closed value is
        // dropped; with no comma left the next round reaches the end and returns.
        if (pos < in.size()) ++pos;
    }
}

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && space(s[b])) ++b;
    while (e > b && space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A duration stod cannot read, such as "abc" or one out of range, counts as 0; stod reads a
// leading number and ignores the rest, so "1.5s" gives 1.5.
double number(const std::string& s) {
    try {
        return std::stod(s);
    } catch (...) {
        return 0.0;
    }
}

std::vector<SubtitleSegment> segmentsStepByStep(const std::string& text) {
    std::vector<SubtitleSegment> out;
    std::string current;
    std::size_t i = 0;
    while (i < text.size()) {
        // Only a '<' with a later '>' can start a tag, and it is split off only when it reads
        // "<wait=" with the '>' at i+6 or later; for example "Hi<wait=2>there" gives {"Hi", 2} and
        // {"there", 0}.
        const std::size_t q = text[i] == '<' ? text.find('>', i) : std::string::npos;
        if (q != std::string::npos && text.compare(i + 1, 5, "wait=") == 0 && q >= i + 6) {
            const std::string t = trimmed(current);
            // Text before a tag that is only spaces is dropped, and that tag's duration with it.
            if (!t.empty()) out.push_back({t, number(text.substr(i + 6, q - i - 6))});
            current.clear();
            i = q + 1;
        } else {
            // Any other byte, including a '<' that is not a wait tag, stays in the segment text.
            current += text[i++];
        }
    }
    const std::string t = trimmed(current);
    if (!t.empty()) out.push_back({t, 0.0});
    return out;
}

// NaN compares unequal to itself, so two NaN durations count as the same.
bool same(double a, double b) { return a == b || (a != a && b != b); }

std::int64_t int64At(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint64_t bits = 0;
    // Fewer than eight bytes left gives 0; the bytes are read in host order.
    if (size >= at + 8) std::memcpy(&bits, data + at, 8);
    return static_cast<std::int64_t>(bits);
}

void play(const std::vector<SubtitleSegment>& segments, double seconds, const std::uint8_t* data,
          std::size_t size) {
    using Clock = SubtitleRuntime::Clock;
    SubtitleRuntime timeline;
    // Bytes 0..7 give the start instant and bytes 8..47 five update instants, so ticks may go
    // backwards or jump far ahead.
    timeline.start(segments, SubtitleRuntime::toNanoseconds(seconds),
                   Clock::time_point(std::chrono::nanoseconds(int64At(data, size, 0))));
    // Right after start, the timeline is active exactly when it has segments; afterwards it may
    // show text only while active.
    check(timeline.active() == !segments.empty());
    for (std::size_t at = 8; at < 8 * 6; at += 8) {
        timeline.update(Clock::time_point(std::chrono::nanoseconds(int64At(data, size, at))));
        check(timeline.active() || timeline.currentText().empty());
    }
}

void checkText(const std::string& text, const std::uint8_t* data, std::size_t size) {
    const std::string stripped = SubtitleEngine::stripTags(text);
    check(stripped.size() <= text.size());
    const double seconds = SubtitleEngine::extractDuration(text);
    // If stripping removed nothing, extractDuration must return 0.
    check(stripped != text || seconds == 0.0);

    // Both cutters run on the same stripped text and must agree segment by segment, each segment
    // non-empty and trimmed at both ends.
    const std::vector<SubtitleSegment> segments = SubtitleEngine::parseSegments(stripped);
    const std::vector<SubtitleSegment> expected = segmentsStepByStep(stripped);
    check(segments.size() == expected.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        check(segments[i].text == expected[i].text && same(segments[i].duration, expected[i].duration));
        check(!segments[i].text.empty() && !space(segments[i].text.front()) &&
              !space(segments[i].text.back()));
    }
    // The duration read from the unstripped text goes to the timeline with the segments.
    play(segments, seconds, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    SubtitleEngine engine;
    std::unordered_map<std::string, std::string> expected;
    // Both scanners count pairs, repeats included, and must end with the same map.
    check(engine.scan(bytes) == scanStepByStep(bytes, expected));
    check(engine.entries == expected);
    PlaceChecker places(bytes);
    // A third scan, with a visitor, checks every byte place it reports.
    scanSubtitlePairs(bytes, places);

    // The whole input is also run as a subtitle text, then each scanned value, all with the same
    // timeline instants taken from the input.
    checkText(bytes, data, size);
    for (const auto& [key, text] : engine.entries) checkText(text, data, size);
    return 0;
}
