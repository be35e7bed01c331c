// Feeds arbitrary bytes to orvanta-check as a subtitles.json and as a voice-line
// log, with the readability limits taken from the input.
//
// Besides crashes and sanitizer reports it stops on a finding placed outside
// the file, one without a rule or message, an entry count that differs from
// the table the plug-in's loader builds, and JSON output that is not one array.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check_report.h"
#include "subtitle_checker.h"
#include "subtitles/subtitle_core.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckOptions options;
    if (size > 0) {
        options.maxLines = data[0] % 4;
        options.maxLineCharacters = data[0] % 50;
        options.minSegmentSeconds = (data[size - 1] % 8) * 0.5;
        options.maxCharactersPerSecond = 1 + data[size - 1] % 20;
    }
    options.visual = true;

    CheckOutcome outcome = checkSubtitleBytes(bytes, options, nullptr, &bytes);
    for (const Finding& f : outcome.findings)
        check(f.offset <= size && !f.rule.empty() && !f.message.empty());
    for (const Finding& f : outcome.heard) check(f.offset <= size && !f.rule.empty());

    SubtitleEngine engine;
    engine.scan(bytes);
    check(outcome.entries == engine.entries.size());

    const std::vector<Diagnostic> placed =
        placeFindings("subtitles.json", bytes, std::move(outcome.findings));
    for (const Diagnostic& d : placed) check(d.line >= 1 && d.column >= 1);
    const std::string json = formatJson(placed);
    check(json.front() == '[' && json.size() >= 3 && json[json.size() - 2] == ']');
    return 0;
}
