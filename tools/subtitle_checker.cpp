#include "subtitle_checker.h"

#include <new>
#include <stdexcept>
#include <unordered_map>

#include "file_checks.h"
#include "font_checks.h"
#include "heard_log.h"
#include "input_file.h"
#include "overlay/font_file_check.h"
#include "subtitles/subtitle_core.h"
#include "text_checks.h"

namespace {

void appendVisual(const CheckedPair& pair, TextOrder order, std::string& out) {
    for (const SubtitleSegment& segment :
         SubtitleEngine::parseSegments(SubtitleEngine::stripTags(pair.value))) {
        const std::string drawn = displayText(segment.text, order);
        for (std::size_t begin = 0; begin <= drawn.size();) {
            std::size_t end = drawn.find('\n', begin);
            if (end == std::string::npos) end = drawn.size();
            out += pair.key;
            out += '\t';
            out.append(drawn, begin, end - begin);
            out += '\n';
            begin = end + 1;
        }
    }
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

CheckOutcome checkSubtitleBytes(std::string_view bytes, const CheckOptions& options, FontMeasurer* measurer,
                                const std::string* heardLog) {
    CheckOutcome outcome;
    checkEncoding(bytes, outcome.findings);
    std::vector<CheckedPair> pairs = readPairs(bytes, outcome.findings);
    checkKeys(bytes, pairs, outcome.findings);

    std::unordered_map<std::string, std::string> modeOnly;
    for (const CheckedPair& pair : pairs)
        if (pair.wins && pair.key == kTextOrderKey) modeOnly.emplace(pair.key, pair.value);
    outcome.order = textOrderOf(modeOnly);

    for (const CheckedPair& pair : pairs) {
        if (!pair.wins) continue;
        ++outcome.entries;
        if (pair.key == kTextOrderKey) continue;
        checkSubtitleText(bytes, pair, options, outcome.order, outcome.findings);
        if (measurer != nullptr) checkFontFit(pair, options, outcome.order, *measurer, outcome.findings);
        if (options.visual) appendVisual(pair, outcome.order, outcome.visual);
    }

    if (outcome.entries == 0)
        outcome.findings.push_back(Finding{0, Severity::Error,
                                           "the file holds no entry: the plug-in shows no subtitle from it, "
                                           "and a reload while the game runs keeps the subtitles in use",
                                           "no-entry"});

    if (heardLog != nullptr) {
        SubtitleEngine engine;
        engine.scan(bytes);
        checkHeardLog(*heardLog, engine, outcome.heard);
    }
    return outcome;
}

namespace {

// Reads one input of the check; false with the message for standard error.
bool readInput(const std::string& path, std::size_t limit, std::string& bytes, std::string& err) {
    std::string problem;
    if (readInputFile(path, limit, bytes, problem)) return true;
    err += "orvanta-check: cannot read " + path + ": " + problem + "\n";
    return false;
}

int check(const std::vector<std::string>& arguments, std::string& out, std::string& err) {
    CheckOptions options;
    bool help = false;
    std::string problem;
    if (!parseCheckOptions(arguments, options, help, problem)) {
        err += "orvanta-check: " + problem + "\n" + kCheckUsage;
        return 2;
    }
    if (help) {
        out += kCheckUsage;
        return 0;
    }

    std::string bytes;
    if (!readInput(options.file, kMaxSubtitleFileBytes, bytes, err)) return 2;
    std::string heardLog;
    if (!options.heardPath.empty() && !readInput(options.heardPath, kMaxSubtitleFileBytes, heardLog, err))
        return 2;

    std::vector<Diagnostic> fontDiagnostics;
    FontMeasurer measurer;
    bool measuring = false;
    if (!options.fontPath.empty()) {
        std::string fontBytes;
        if (!readInput(options.fontPath, kMaxFontFileBytes, fontBytes, err)) return 2;
        measuring = measurer.load(std::move(fontBytes), problem);
        if (!measuring)
            fontDiagnostics.push_back(Diagnostic{options.fontPath, 1, 1, Severity::Error,
                                                 "this font cannot be used (" + problem +
                                                     "): the plug-in draws with its built-in font instead",
                                                 "font-file"});
    }

    CheckOutcome outcome = checkSubtitleBytes(bytes, options, measuring ? &measurer : nullptr,
                                              options.heardPath.empty() ? nullptr : &heardLog);
    std::vector<Diagnostic> diagnostics = placeFindings(options.file, bytes, std::move(outcome.findings));
    diagnostics.insert(diagnostics.end(), fontDiagnostics.begin(), fontDiagnostics.end());
    for (Diagnostic& d : placeFindings(options.heardPath, heardLog, std::move(outcome.heard)))
        diagnostics.push_back(std::move(d));

    std::size_t counts[3] = {0, 0, 0};
    for (Diagnostic& d : diagnostics) {
        if (options.warningsAsErrors && d.severity == Severity::Warning) d.severity = Severity::Error;
        ++counts[static_cast<int>(d.severity)];
    }

    std::string& report = options.visual ? err : out;
    if (options.visual) out += outcome.visual;
    if (options.json) {
        report += formatJson(diagnostics);
    } else {
        report += formatText(diagnostics);
        report += options.file + ": " + counted(outcome.entries, "entry", "entries") + ", " +
                  textOrderName(outcome.order) + " text mode: " + counted(counts[2], "error", "errors") +
                  ", " + counted(counts[1], "warning", "warnings") + ", " +
                  counted(counts[0], "note", "notes") + "\n";
    }
    return counts[static_cast<int>(Severity::Error)] > 0 ? 1 : 0;
}

}  // namespace

// An input the checker cannot hold ends it with a message, like any other
// input it cannot read, never with an uncaught exception.
int runCheck(const std::vector<std::string>& arguments, std::string& out, std::string& err) {
    try {
        return check(arguments, out, err);
    } catch (const std::bad_alloc&) {
        out.clear();
        err += "orvanta-check: not enough memory to check this input\n";
    } catch (const std::length_error&) {
        out.clear();
        err += "orvanta-check: not enough memory to check this input\n";
    }
    return 2;
}
