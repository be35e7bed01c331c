/*
 * Runs the subtitle checks on one file's bytes and builds the orvanta-check program around them.
 * checkSubtitleBytes reads the pairs and builds a table of the winning ones to settle the text
 * order and language. It then checks each winning entry, measuring with the font when one is
 * given, and appends the --visual and --glyphs dumps. check parses the options, reads the subtitle
 * file, the heard log and the font within size limits, runs checkSubtitleBytes and renders pages
 * if asked. It then turns the findings into diagnostics, counts them by severity and writes the
 * report. runCheck wraps check so that running out of memory ends with a message and status 2.
 */
#include "subtitle_checker.h"

#include <new>
#include <stdexcept>
#include <unordered_map>

#include "file_checks.h"
#include "font_checks.h"
#include "heard_log.h"
#include "overlay/text_language.h"
#include "input_file.h"
#include "overlay/font_file_check.h"
#include "subtitles/subtitle_core.h"
#include "text_checks.h"

namespace {

// With a font, the lines as the plug-in breaks them to fit the display.
void appendVisual(const CheckedPair& pair, const CheckOptions& options, TextOrder order,
                  std::string_view language, FontMeasurer* measurer, std::string& out) {
    for (const SubtitleSegment& segment :
         SubtitleEngine::parseSegments(SubtitleEngine::stripTags(pair.value))) {
        // Without a measurer the text is only put in display order, with no line breaking.
        const std::string drawn = measurer != nullptr
                                      ? drawnAsPlugin(segment.text, options, order, *measurer, language).text
                                      : displayText(segment.text, order);
        // The `<=` makes an empty drawn string still give one "KEY<TAB>" line. For "ab\ncd", begin
        // 0 gives "ab" and begin 3 finds no newline and gives "cd". Then begin 6 passes the end
        // and the loop stops.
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

// Each line of each segment as HarfBuzz typesets it: KEY<TAB>[glyphs].
void appendGlyphs(const CheckedPair& pair, std::string_view language, const FontMeasurer& measurer,
                  std::string& out) {
    for (const SubtitleSegment& segment :
         SubtitleEngine::parseSegments(SubtitleEngine::stripTags(pair.value))) {
        // One output line per typeset line, each prefixed with the key and a tab.
        for (const std::string& line : measurer.typesetGlyphs(segment.text, language))
            out += pair.key + '\t' + line + '\n';
    }
}

// Which way the Unicode text mode gives the file's Arabic its joined forms
// with the font.
Diagnostic fontShapingDiagnostic(const std::string& fontPath, const ShapingFont& font,
                                 std::string_view language) {
    switch (font.arabicShaping(language)) {
        case ArabicShaping::OpenType:
            return Diagnostic{
                fontPath,
                1,
                1,
                Severity::Note,
                "the Unicode text mode shapes Arabic script with this font's OpenType Arabic tables",
                "font-shaping"};
        case ArabicShaping::PresentationForms:
            return Diagnostic{
                fontPath,
                1,
                1,
                Severity::Note,
                "this font has no OpenType Arabic tables: the Unicode text mode shapes Arabic script "
                "through the presentation forms its character map holds (HarfBuzz's fallback), and "
                "places vowel marks by estimate",
                "font-shaping"};
        case ArabicShaping::None:
            break;
    }
    return Diagnostic{
        fontPath,
        1,
        1,
        Severity::Warning,
        "this font has neither OpenType Arabic tables nor presentation forms: Arabic letters are "
        "drawn unjoined",
        "font-shaping"};
}

std::string counted(std::size_t count, const char* one, const char* many) {
    // counted(1, "entry", "entries") gives "1 entry"; 0 and 3 take the plural.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

CheckOutcome checkSubtitleBytes(std::string_view bytes, const CheckOptions& options, FontMeasurer* measurer,
                                const std::string* heardLog) {
    CheckOutcome outcome;
    checkEncoding(bytes, outcome.findings);
    std::vector<CheckedPair> pairs = readPairs(bytes, outcome.findings);
    checkKeys(bytes, pairs, outcome.findings);

    // Only winning pairs enter the table, so text order and language come from the values in
    // effect.
    std::unordered_map<std::string, std::string> table;
    for (const CheckedPair& pair : pairs)
        if (pair.wins) table.emplace(pair.key, pair.value);
    outcome.order = textOrderOf(table);
    outcome.language = subtitleLanguage(table);

    for (const CheckedPair& pair : pairs) {
        if (!pair.wins) continue;
        // The text-order and language keys count as entries but skip the text, font and dump
        // steps.
        ++outcome.entries;
        if (pair.key == kTextOrderKey || pair.key == kLanguageKey) continue;
        DrawnLineCount drawnLines;
        // drawnLines is set only when there is a font. outcome.order and outcome.language are
        // already fixed when the lambda captures outcome by reference.
        if (measurer != nullptr)
            drawnLines = [&](const std::string& text) {
                return drawnAsPlugin(text, options, outcome.order, *measurer, outcome.language).lines.size();
            };
        checkSubtitleText(bytes, pair, options, outcome.order, outcome.findings, drawnLines);
        if (measurer != nullptr)
            checkFontFit(pair, options, outcome.order, outcome.language, *measurer, outcome.findings);
        if (options.visual)
            appendVisual(pair, options, outcome.order, outcome.language, measurer, outcome.visual);
        if (options.glyphs && measurer != nullptr)
            appendGlyphs(pair, outcome.language, *measurer, outcome.visual);
    }

    // Checked after the loop, since entries counts only winning pairs.
    if (outcome.entries == 0)
        outcome.findings.push_back(Finding{0, Severity::Error,
                                           "the file holds no entry: the plug-in shows no subtitle from it, "
                                           "and a reload while the game runs keeps the subtitles in use",
                                           "no-entry"});

    // Moved only after the loop has finished reading pairs, and only when pages will be rendered
    // from them.
    if (!options.renderDir.empty()) outcome.pairs = std::move(pairs);

    if (heardLog != nullptr) {
        // The heard log is checked against a SubtitleEngine that scans the same bytes on its own,
        // apart from the pairs read above.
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
    // Only a failure appends to err; on success bytes holds the whole input.
    err += "orvanta-check: cannot read " + path + ": " + problem + "\n";
    return false;
}

int check(const std::vector<std::string>& arguments, std::string& out, std::string& err,
          const RenderProgress& progress) {
    CheckOptions options;
    bool help = false;
    std::string problem;
    // A bad option prints the problem and the usage text to standard error and exits with 2.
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
    // The heard log is read only when its path was given. Otherwise heardLog stays empty and is
    // still passed to placeFindings below.
    if (!options.heardPath.empty() && !readInput(options.heardPath, kMaxSubtitleFileBytes, heardLog, err))
        return 2;

    std::vector<Diagnostic> fontDiagnostics;
    FontMeasurer measurer;
    bool measuring = false;
    // fontBytes lives until check returns, because the render input holds a pointer to it.
    std::string fontBytes;
    if (!options.fontPath.empty()) {
        if (!readInput(options.fontPath, kMaxFontFileBytes, fontBytes, err)) return 2;
        // A font that fails to load becomes a diagnostic, not an early exit. Checking goes on
        // without a measurer, and that error sets the exit status to 1.
        measuring = measurer.load(fontBytes, problem);
        if (!measuring)
            fontDiagnostics.push_back(Diagnostic{options.fontPath, 1, 1, Severity::Error,
                                                 "this font cannot be used (" + problem +
                                                     "): the plug-in draws with its built-in font instead",
                                                 "font-file"});
    }

    CheckOutcome outcome = checkSubtitleBytes(bytes, options, measuring ? &measurer : nullptr,
                                              options.heardPath.empty() ? nullptr : &heardLog);
    std::string rendered;
    // Rendering has to come before placeFindings below, which moves outcome.findings, the findings
    // the render input is built from.
    if (!options.renderDir.empty()) {
        const RenderInput input{bytes,
                                &outcome.pairs,
                                outcome.order,
                                outcome.findings,
                                measuring ? &fontBytes : nullptr,
                                outcome.language};
        if (!renderSubtitlePages(options, input, progress, rendered, problem)) {
            err += "orvanta-check: " + problem + "\n";
            return 2;
        }
    }
    std::vector<Diagnostic> diagnostics = placeFindings(options.file, bytes, std::move(outcome.findings));
    diagnostics.insert(diagnostics.end(), fontDiagnostics.begin(), fontDiagnostics.end());
    // The shaping note is added only when a font loaded, the text mode is Unicode and a language
    // was found.
    if (measuring && outcome.order == TextOrder::Unicode && !outcome.language.empty())
        diagnostics.push_back(
            fontShapingDiagnostic(options.fontPath, measurer.shapingFont(), outcome.language));
    for (Diagnostic& d : placeFindings(options.heardPath, heardLog, std::move(outcome.heard)))
        diagnostics.push_back(std::move(d));

    std::size_t counts[3] = {0, 0, 0};
    for (Diagnostic& d : diagnostics) {
        // Promotion happens before counting, so with warningsAsErrors a single warning makes the
        // exit status 1.
        if (options.warningsAsErrors && d.severity == Severity::Warning) d.severity = Severity::Error;
        ++counts[static_cast<int>(d.severity)];
    }

    // When a dump is asked for, standard output carries only the KEY<TAB> lines and the report
    // moves to standard error.
    std::string& report = options.visual || options.glyphs ? err : out;
    if (options.visual || options.glyphs) out += outcome.visual;
    if (options.json) {
        report += formatJson(diagnostics);
    } else {
        report += formatText(diagnostics);
        // The summary uses the counts after promotion, e.g. "12 entries ... 0 errors, 2 warnings,
        // 1 note".
        report += options.file + ": " + counted(outcome.entries, "entry", "entries") + ", " +
                  textOrderName(outcome.order) + " text mode: " + counted(counts[2], "error", "errors") +
                  ", " + counted(counts[1], "warning", "warnings") + ", " +
                  counted(counts[0], "note", "notes") + "\n";
    }
    // The render's own report text follows on standard error.
    err += rendered;
    return counts[static_cast<int>(Severity::Error)] > 0 ? 1 : 0;
}

}  // namespace

// An input the checker cannot hold ends it with a message, like any other
// input it cannot read, never with an uncaught exception.
int runCheck(const std::vector<std::string>& arguments, std::string& out, std::string& err,
             const RenderProgress& progress) {
    try {
        return check(arguments, out, err, progress);
    } catch (const std::bad_alloc&) {
        // Partial standard output is dropped, so a failed run prints no half-finished report;
        // whatever err already holds is kept.
        out.clear();
        err += "orvanta-check: not enough memory to check this input\n";
    } catch (const std::length_error&) {
        out.clear();
        err += "orvanta-check: not enough memory to check this input\n";
    }
    return 2;
}
