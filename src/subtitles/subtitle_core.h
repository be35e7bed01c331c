#pragma once
// The subtitle database: subtitles.json loaded into a table, looked up by
// voice-line identifier, and the markup that times a line's segments.
//
// The file is read by a small forgiving scanner, not a JSON parser: it takes
// every flat object of string pairs and quietly makes what it can of anything
// else. White space is the six ASCII bytes of the C locale's isspace, and
// numbers are read as std::stod reads them, so both builds agree.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "subtitles/subtitle_segment.h"

// Where the scanner found one pair, as byte offsets into the scanned text.
struct ScannedPair {
    std::size_t keyQuote = 0;    // the key's opening double quote
    std::size_t keyEnd = 0;      // just past the key's closing double quote
    std::size_t colon = 0;       // the colon the key took (bytes before it are stepped over)
    std::size_t valueStart = 0;  // the value's first byte: its opening quote when quoted
    std::size_t valueEnd = 0;    // just past the value: its closing quote, or where it stopped
    std::size_t next = 0;        // where the scan goes on: past the next comma, or the end
    bool quoted = false;         // the value is in double quotes
    bool closed = false;         // ... and its closing quote was found
};

// Why the scan stopped before the end of the text.
enum class ScanStop { UnfinishedKey, NoColon };

// What the scanner meets, in the order of the text.
class SubtitleScanVisitor {
public:
    // A pair, key and value unescaped; both may be moved from. An empty key is
    // reported too, though the loader drops it.
    virtual void pair(std::string& key, std::string& value, const ScannedPair& place) = 0;
    // Bytes outside any pair that the scan stepped over: [begin, end) starts
    // with a byte that is not white space, holds no double quote, and ends at
    // one or at the end of the text.
    virtual void skipped(std::size_t begin, std::size_t end) {
        (void)begin;
        (void)end;
    }
    // The scan ended early at the key whose opening quote is at `offset`.
    virtual void stopped(std::size_t offset, ScanStop why) {
        (void)offset;
        (void)why;
    }

protected:
    ~SubtitleScanVisitor() = default;
};

// Scans subtitles.json's bytes by the loader's rules; returns how many pairs
// with a non-empty key it found.
std::size_t scanSubtitlePairs(std::string_view bytes, SubtitleScanVisitor& visitor);
// Decodes the escape whose backslash is just before `pos` (the backslash is
// not the text's last byte), appends what it stands for to `out`, and returns
// the position after it.
std::size_t decodeEscape(std::string_view text, std::size_t pos, std::string& out);
// Reads the whole file as raw bytes. False when it cannot be opened or read.
bool readSubtitleFile(const std::string& path, std::string& bytes);

// Where the text of a subtitle file ends when it was cut short (a copy or an
// editor's save interrupted): inside a quoted key or value, inside a pair (a
// key with no colon or no value after it), or after its last pair with no
// closing brace.
enum class FileEnd { Complete, InsideString, InsidePair, BeforeClosingBrace };

class SubtitleEngine {
public:
    // Adds the file's pairs to the table; false only when the file cannot be read.
    bool load(const std::string& path);
    // Adds the pairs found in the file's bytes to the table; returns how many
    // were stored. `end`, when given, says whether the text was cut short; a
    // text without a single pair or key counts as complete.
    std::size_t scan(std::string_view bytes, FileEnd* end = nullptr);

    static std::string makeKey(unsigned int id);
    static std::string makeAltKey(unsigned int id);
    std::string getRaw(unsigned int id) const;

    static bool hasDurationTag(const std::string& text);
    static std::string stripTags(const std::string& text);
    static double extractDuration(const std::string& text);
    static std::vector<SubtitleSegment> parseSegments(const std::string& text);
    std::vector<SubtitleSegment> getSegments(unsigned int id) const;

    std::unordered_map<std::string, std::string> entries;
};
