#pragma once
// The checker's findings: one diagnostic per problem, placed by line and
// column in the file it concerns, printed in the form editors and build tools
// parse ("FILE:LINE:COLUMN: error: message [rule]") or as a JSON array.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Severity { Note, Warning, Error };

const char* severityName(Severity severity);

struct Diagnostic {
    std::string file;
    std::size_t line = 1;    // 1-based
    std::size_t column = 1;  // 1-based, in characters (code points) from the line's start
    Severity severity = Severity::Warning;
    std::string message;
    std::string rule;
};

// A finding placed by its byte offset in the checked file, before the offset
// is turned into a line and a column.
struct Finding {
    std::size_t offset = 0;
    Severity severity = Severity::Warning;
    std::string message;
    std::string rule;
};

// Turns byte offsets of one text into lines and columns. Fastest when asked in
// increasing order, as the checker does.
class Locator {
public:
    explicit Locator(std::string_view text);
    // Line and column (both 1-based) of the byte at `offset` (or of the end).
    void place(std::size_t offset, std::size_t& line, std::size_t& column);
    // The line (1-based) alone.
    std::size_t lineOf(std::size_t offset) const;

private:
    std::string_view text;
    std::vector<std::size_t> lineStarts;
    std::size_t cursorOffset = 0;
    std::size_t cursorLine = 0;  // index into lineStarts
    std::size_t cursorColumn = 0;
};

// Places the findings (sorted by offset, order kept among equals) in `file`.
std::vector<Diagnostic> placeFindings(const std::string& file, std::string_view text,
                                      std::vector<Finding> findings);

// "FILE:LINE:COLUMN: severity: message [rule]\n" for each.
std::string formatText(const std::vector<Diagnostic>& diagnostics);
// A JSON array of objects with file, line, column, severity, message and rule.
std::string formatJson(const std::vector<Diagnostic>& diagnostics);

// Text from the file quoted in a message: control bytes and bytes that are not
// UTF-8 written as escapes, cut to `maxCharacters` with an ellipsis.
std::string quoteText(std::string_view text, std::size_t maxCharacters = 40);
