/*
 * Turns findings marked by byte offsets into diagnostics with a line and column, then prints them
 * as compiler-style lines or one JSON array. placeFindings sorts the findings and feeds them to a
 * single Locator, whose cursor carries over between calls, so a forward step within a line counts
 * only the new bytes. quoteText shortens and escapes file text for messages.
 */
#include "check_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "utf8_text.h"

namespace {

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

const char* severityName(Severity severity) {
    switch (severity) {
        case Severity::Note:
            return "note";
        case Severity::Warning:
            return "warning";
        case Severity::Error:
            return "error";
    }
    return "error";
}

// A leading 0 is followed by the offset after each '\n', so "a\nb" gives {0, 2}. A trailing
// newline adds a start equal to the text's size.
Locator::Locator(std::string_view bytes) : text(bytes) {
    lineStarts.push_back(0);
    for (std::size_t pos = text.find('\n'); pos != std::string_view::npos; pos = text.find('\n', pos + 1))
        lineStarts.push_back(pos + 1);
}

void Locator::place(std::size_t offset, std::size_t& line, std::size_t& column) {
    offset = std::min(offset, text.size());
    // The start just before the first start past offset is the one holding it. The clamp above
    // gives the end of the text a line too.
    const auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    const auto index = static_cast<std::size_t>(next - lineStarts.begin()) - 1;
    // The cursor is kept for a later offset on the same line and reset to the line's start
    // otherwise. Columns count the bytes isUtf8Continuation does not flag.
    if (index != cursorLine || offset < cursorOffset) {
        cursorLine = index;
        cursorOffset = lineStarts[index];
        cursorColumn = 0;
    }
    for (; cursorOffset < offset; ++cursorOffset)
        if (!isUtf8Continuation(static_cast<unsigned char>(text[cursorOffset]))) ++cursorColumn;
    line = index + 1;
    column = cursorColumn + 1;
}

std::size_t Locator::lineOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) -
                                    lineStarts.begin());
}

std::vector<Diagnostic> placeFindings(const std::string& file, std::string_view text,
                                      std::vector<Finding> findings) {
    // Sorting keeps the Locator's cursor moving forward. stable_sort keeps findings at one offset
    // in their given order.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    Locator locator(text);
    std::vector<Diagnostic> placed;
    placed.reserve(findings.size());
    for (Finding& finding : findings) {
        Diagnostic diagnostic;
        diagnostic.file = file;
        locator.place(finding.offset, diagnostic.line, diagnostic.column);
        diagnostic.severity = finding.severity;
        diagnostic.message = std::move(finding.message);
        diagnostic.rule = std::move(finding.rule);
        placed.push_back(std::move(diagnostic));
    }
    return placed;
}

std::string formatText(const std::vector<Diagnostic>& diagnostics) {
    std::string out;
    for (const Diagnostic& d : diagnostics) {
        out += d.file + ':' + std::to_string(d.line) + ':' + std::to_string(d.column) + ": " +
               severityName(d.severity) + ": " + d.message + " [" + d.rule + "]\n";
    }
    return out;
}

std::string formatJson(const std::vector<Diagnostic>& diagnostics) {
    std::string out = "[";
    for (const Diagnostic& d : diagnostics) {
        // A size of 1 means only "[" is written, so no comma is due. An empty list prints "[]".
        out += out.size() == 1 ? "\n  {\"file\": " : ",\n  {\"file\": ";
        appendJsonString(out, d.file);
        out += ", \"line\": " + std::to_string(d.line) + ", \"column\": " + std::to_string(d.column) +
               ", \"severity\": \"" + severityName(d.severity) + "\", \"message\": ";
        appendJsonString(out, d.message);
        out += ", \"rule\": ";
        appendJsonString(out, d.rule);
        out += '}';
    }
    out += diagnostics.empty() ? "]\n" : "\n]\n";
    return out;
}

std::string quoteText(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // The ellipsis appears only when text remains: "abcdef" with 3 gives "abc...", but "abc"
        // stays "abc".
        if (characters == maxCharacters) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[pos]);
        const std::size_t length = validUtf8Length(text, pos);
        char escaped[8];
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F || length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length == 0 ? 1 : length;
        ++characters;
    }
    return out;
}
