#pragma once
// A small INI reader and writer, kept in this header.
//
// Supports:
//  - "[section]" headers, "name = value" and "name : value" lines, ';' and '#'
//    comment lines, inline comments that start with white space and ';'.
//  - A UTF-8 byte-order mark at the start of the file.
//  - Lines up to 1999 bytes; a longer line is cut and its rest read as the next
//    line.
//  - Typed lookups (text, bool, float and other stream-readable numbers) and
//    typed insertions, and writing everything back in sorted order.
// Does not support:
//  - Multi-line values, quoting or escapes, '#' inline comments.
//  - Keeping comments or the original order when writing.
// Every failure throws std::runtime_error with a fixed message.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/path_utf8.h"

namespace inih {

class INIReader {
public:
    using Section = std::unordered_map<std::string, std::string>;

    INIReader() = default;

    // Parses the file at the UTF-8 path; throws unless the whole file parsed.
    explicit INIReader(const std::string& path);

    // Parses an open stream from its current position; the caller closes it.
    explicit INIReader(std::FILE* file);

    // 0 after a successful parse or for an empty reader.
    int ParseError() const { return parseResult_; }

    std::set<std::string> Sections() const;

    Section Get(std::string section) const;

    template <typename T = std::string>
    T Get(const std::string& section, const std::string& name) const;

    bool BoolConverter(std::string text) const;

    template <typename T>
    void InsertEntry(const std::string& section, const std::string& name, const T& value);

    void SaveToFile(std::string path) const;

    // The writer's output: sections and keys in byte-wise ascending order.
    void Write(std::ostream& out) const;

private:
    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    static constexpr std::size_t kInitialLineSize = 200;
    static constexpr std::size_t kMaxLineSize = 2000;
    static constexpr std::size_t kMaxSectionName = 49;

    void Parse(std::FILE* file);
    int ParseLines(std::FILE* file);
    void Store(const std::string& section, const std::string& name, const std::string& value);
    const Section& FindSection(const std::string& section) const;

    template <typename T>
    T Convert(const std::string& text) const;

    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    static char* SkipSpace(char* s);
    static char* StripTrailingSpace(char* s);
    static char* FindCharsOrComment(char* s, const char* chars);
    static std::runtime_error DuplicateKey(const std::string& section, const std::string& name);

    int parseResult_ = 0;
    std::unordered_map<std::string, Section> values_;
};

inline char* INIReader::SkipSpace(char* s) {
    while (*s && IsSpace(*s)) ++s;
    return s;
}

inline char* INIReader::StripTrailingSpace(char* s) {
    char* end = s + std::strlen(s);
    while (end > s && IsSpace(end[-1])) *--end = '\0';
    return s;
}

// First of `chars` (none when null), or a ';' right after white space, or the
// terminating zero.
inline char* INIReader::FindCharsOrComment(char* s, const char* chars) {
    bool afterSpace = false;
    while (*s && !(chars && std::strchr(chars, *s)) && !(afterSpace && *s == ';')) {
        afterSpace = IsSpace(*s);
        ++s;
    }
    return s;
}

inline std::runtime_error INIReader::DuplicateKey(const std::string& section, const std::string& name) {
    return std::runtime_error("duplicate key '" + name + "' in section '" + section + "'.");
}

inline void INIReader::Store(const std::string& section, const std::string& name, const std::string& value) {
    std::string& entry = values_[section][name];
    if (!entry.empty()) throw DuplicateKey(section, name);
    entry = value;
}

// Returns 0, -2 when the line buffer cannot be had, or the number of the first
// bad line. A duplicate key throws from here.
inline int INIReader::ParseLines(std::FILE* file) {
    std::size_t size = kInitialLineSize;
    std::unique_ptr<char, FreeDeleter> line(static_cast<char*>(std::malloc(size)));
    if (!line) return -2;

    std::string section;
    int lineNumber = 0;
    while (std::fgets(line.get(), static_cast<int>(size), file)) {
        // A line that fills the buffer continues into a grown one, up to the cap.
        std::size_t length = std::strlen(line.get());
        while (length == size - 1 && line.get()[length - 1] != '\n' && size < kMaxLineSize) {
            size = std::min(size * 2, kMaxLineSize);
            char* grown = static_cast<char*>(std::realloc(line.get(), size));
            if (!grown) return -2;
            static_cast<void>(line.release());
            line.reset(grown);
            if (!std::fgets(line.get() + length, static_cast<int>(size - length), file)) break;
            if (size == kMaxLineSize) break;
            length += std::strlen(line.get() + length);
        }
        ++lineNumber;

        char* start = line.get();
        if (lineNumber == 1 && std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
        start = SkipSpace(StripTrailingSpace(start));

        if (*start == '\0' || *start == ';' || *start == '#') continue;

        if (*start == '[') {
            char* end = FindCharsOrComment(start + 1, "]");
            if (*end != ']') return lineNumber;
            *end = '\0';
            section.assign(start + 1, std::min(std::strlen(start + 1), kMaxSectionName));
            continue;
        }

        char* end = FindCharsOrComment(start, "=:");
        if (*end != '=' && *end != ':') return lineNumber;
        *end = '\0';
        const std::string name = StripTrailingSpace(start);
        char* value = end + 1;
        char* comment = FindCharsOrComment(value, nullptr);
        *comment = '\0';
        value = StripTrailingSpace(SkipSpace(value));
        Store(section, name, value);
    }
    return 0;
}

inline void INIReader::Parse(std::FILE* file) {
    parseResult_ = ParseLines(file);
    if (parseResult_ == -2) throw std::runtime_error("memory alloc error");
    if (parseResult_ != 0)
        throw std::runtime_error("parse error on line no: " + std::to_string(parseResult_));
}

inline INIReader::INIReader(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(openUtf8(path, "r"));
    if (!file) {
        parseResult_ = -1;
        throw std::runtime_error("ini file not found.");
    }
    Parse(file.get());
}

inline INIReader::INIReader(std::FILE* file) { Parse(file); }

inline std::set<std::string> INIReader::Sections() const {
    std::set<std::string> names;
    for (const auto& entry : values_) names.insert(entry.first);
    return names;
}

inline const INIReader::Section& INIReader::FindSection(const std::string& section) const {
    const auto found = values_.find(section);
    if (found == values_.end()) throw std::runtime_error("section '" + section + "' not found.");
    return found->second;
}

inline INIReader::Section INIReader::Get(std::string section) const { return FindSection(section); }

template <typename T>
T INIReader::Get(const std::string& section, const std::string& name) const {
    const Section& keys = FindSection(section);
    const auto found = keys.find(name);
    if (found == keys.end()) {
        throw std::runtime_error("key '" + name + "' not found in section '" + section + "'.");
    }
    return Convert<T>(found->second);
}

inline bool INIReader::BoolConverter(std::string text) const {
    static const std::unordered_map<std::string, bool> s2b{
        {"1", true},  {"true", true},   {"yes", true}, {"on", true},
        {"0", false}, {"false", false}, {"no", false}, {"off", false},
    };
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = s2b.find(text);
    if (found == s2b.end()) throw std::runtime_error("'" + text + "' is not a valid boolean value.");
    return found->second;
}

template <typename T>
T INIReader::Convert(const std::string& text) const {
    if constexpr (std::is_same_v<T, std::string>) {
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return BoolConverter(text);
    } else {
        std::istringstream in(text);
        in.exceptions(std::ios::failbit);
        T value{};
        // Caught as std::exception: the library may throw an ios_base::failure
        // of the other ABI, which a catch of the named type would miss.
        try {
            in >> value;
        } catch (const std::exception&) {
            throw std::runtime_error("cannot parse value '" + text + "' to type<T>.");
        }
        return value;
    }
}

template <typename T>
void INIReader::InsertEntry(const std::string& section, const std::string& name, const T& value) {
    std::string& entry = values_[section][name];
    if (!entry.empty()) throw DuplicateKey(section, name);
    std::ostringstream out;
    out << value;
    entry = out.str();
}

inline void INIReader::Write(std::ostream& out) const {
    for (const std::string& section : Sections()) {
        out << "[" << section << "]\n";
        std::set<std::string> names;
        for (const auto& entry : FindSection(section)) names.insert(entry.first);
        for (const std::string& name : names) out << name << "=" << Get<std::string>(section, name) << "\n";
    }
}

// Text mode: each line feed becomes CR LF on Windows.
inline void INIReader::SaveToFile(std::string path) const {
    std::ofstream out;
    openUtf8ForWriting(out, path);
    if (!out.is_open()) throw std::runtime_error("cannot open output file: " + path);
    Write(out);
}

}  // namespace inih
