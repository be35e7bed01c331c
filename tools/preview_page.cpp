/*
 * Builds one HTML page from a PageSummary and its entries, with the stylesheet and the filtering
 * script embedded as string constants. previewPageHtml first collects every rule and a count per
 * severity over the file-level and entry findings, which fill the header's summary line and the
 * rule menu. It then writes one article per entry, tagged with data attributes that the script
 * reads. All text taken from the file goes through escapeHtml before it enters markup or an
 * attribute. The ids and class names written in C++ must match the ones the script looks up.
 */
#include "preview_page.h"

#include <set>

namespace {

// Replaces the five characters that are special in HTML text and in quoted attributes of either
// kind, so one function serves both uses; every other byte, UTF-8 included, passes through
// unchanged.
std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string findingLine(const Diagnostic& d) {
    // For example "12:5: warning: line too long [too-wide]", with severityName giving the middle
    // word.
    return std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + severityName(d.severity) + ": " +
           d.message + " [" + d.rule + "]";
}

void appendFindings(const std::vector<Diagnostic>& findings, std::string& out) {
    // Entries with no findings get no empty list.
    if (findings.empty()) return;
    out += "<ul class=\"findings\">\n";
    // The li class is the severity name, which matches the .findings li.error, .warning and .note
    // style rules.
    for (const Diagnostic& d : findings)
        out += "<li class=\"" + std::string(severityName(d.severity)) + "\" data-rule=\"" +
               escapeHtml(d.rule) + "\">" + escapeHtml(findingLine(d)) + "</li>\n";
    out += "</ul>\n";
}

// Space-separated words with a space at each end, so that a script can look
// for " word ".
template <typename Names>
std::string wordList(const Names& names) {
    // For {"a", "b"} this gives " a b "; an empty set gives " ", which the script's trim() reads
    // as no findings.
    std::string out = " ";
    for (const auto& name : names) out += name + " ";
    return out;
}

const char* const kStyle = R"(
body { font-family: system-ui, sans-serif; margin: 0; background: #f4f4f4; color: #222; }
header { position: sticky; top: 0; background: #fff; border-bottom: 1px solid #ccc; padding: 8px 16px; z-index: 1; }
header h1 { font-size: 1.2em; margin: 0 0 4px; }
header p { margin: 0 0 6px; color: #555; }
.controls { display: flex; gap: 8px; flex-wrap: wrap; align-items: center; }
.controls input { min-width: 18em; }
main { padding: 8px 16px; }
article { background: #fff; border: 1px solid #ddd; border-radius: 4px; margin: 10px 0; padding: 8px 12px; }
article.error { border-left: 6px solid #c62828; }
article.warning { border-left: 6px solid #ef6c00; }
article.note { border-left: 6px solid #1565c0; }
article h2 { font-size: 1em; font-family: monospace; margin: 0 0 4px; }
.raw { font-family: monospace; white-space: pre-wrap; color: #444; margin: 0 0 6px; }
.findings { margin: 4px 0 8px; padding-left: 1.2em; font-family: monospace; font-size: 0.9em; }
.findings li.error { color: #b71c1c; background: #ffebee; }
.findings li.warning { color: #8a4b00; background: #fff3e0; }
.findings li.note { color: #0d47a1; background: #e3f2fd; }
figure { margin: 6px 0; }
figure img { max-width: 100%; height: auto; border: 1px solid #999; display: block; }
figcaption { font-size: 0.9em; color: #444; }
.hidden { display: none; }
)";

// Every input or change event re-runs apply. An article stays visible only if every filter that is
// set passes. Its data-rules must contain " rule ", and its data-severities must contain "
// severity " (for "none", that list must be blank). The search text must also occur, ignoring
// case, in data-key or data-text. Values from the URL fragment go into the controls before the
// first apply.
const char* const kScript = R"(
(function () {
  var search = document.getElementById('search');
  var rule = document.getElementById('rule');
  var severity = document.getElementById('severity');
  var shown = document.getElementById('shown');
  var entries = Array.prototype.slice.call(document.querySelectorAll('article.entry'));
  function apply() {
    var text = search.value.trim().toLowerCase();
    var r = rule.value, s = severity.value, count = 0;
    entries.forEach(function (entry) {
      var ok = true;
      if (r && entry.dataset.rules.indexOf(' ' + r + ' ') < 0) ok = false;
      if (s === 'none' && entry.dataset.severities.trim() !== '') ok = false;
      if (s && s !== 'none' && entry.dataset.severities.indexOf(' ' + s + ' ') < 0) ok = false;
      if (text && entry.dataset.key.toLowerCase().indexOf(text) < 0 &&
          entry.dataset.text.toLowerCase().indexOf(text) < 0) ok = false;
      entry.classList.toggle('hidden', !ok);
      if (ok) count++;
    });
    shown.textContent = count + ' of ' + entries.length + ' entries shown';
  }
  // A link may choose the view: index.html#rule=too-wide&severity=error&search=hello
  var chosen = new URLSearchParams(location.hash.slice(1));
  if (chosen.has('search')) search.value = chosen.get('search');
  if (chosen.has('rule')) rule.value = chosen.get('rule');
  if (chosen.has('severity')) severity.value = chosen.get('severity');
  search.addEventListener('input', apply);
  rule.addEventListener('change', apply);
  severity.addEventListener('change', apply);
  apply();
})();
)";

}  // namespace

std::string previewPageHtml(const PageSummary& summary, const std::vector<PageEntry>& entries) {
    std::set<std::string> rules;
    // Indexed by Severity's integer value; the summary line reads index 2 as errors, 1 as warnings
    // and 0 as notes.
    std::size_t counts[3] = {0, 0, 0};
    auto count = [&](const std::vector<Diagnostic>& findings) {
        for (const Diagnostic& d : findings) {
            // A std::set, so the rule menu lists each rule once, in sorted order.
            rules.insert(d.rule);
            ++counts[static_cast<int>(d.severity)];
        }
    };
    count(summary.fileFindings);
    for (const PageEntry& entry : entries) count(entry.findings);

    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>" + escapeHtml(summary.file) + ": subtitles as drawn</title>\n";
    out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<header>\n";
    out += "<h1>" + escapeHtml(summary.file) + "</h1>\n";
    out += "<p>" + std::to_string(entries.size()) + " entries, " + escapeHtml(summary.textMode) +
           " text mode; " + std::to_string(counts[2]) + " errors, " + std::to_string(counts[1]) +
           " warnings, " + std::to_string(counts[0]) + " notes. " + escapeHtml(summary.look) + "</p>\n";
    out += "<div class=\"controls\">\n";
    out +=
        "<input id=\"search\" type=\"search\" placeholder=\"Search by key or text\" aria-label=\"Search\">\n";
    out += "<select id=\"rule\" aria-label=\"Rule\"><option value=\"\">Any rule</option>";
    // Only rules that occur among this file's findings are offered as choices.
    for (const std::string& rule : rules)
        out += "<option value=\"" + escapeHtml(rule) + "\">" + escapeHtml(rule) + "</option>";
    out +=
        "</select>\n<select id=\"severity\" aria-label=\"Severity\"><option value=\"\">Any severity</option>"
        "<option value=\"error\">Errors</option><option value=\"warning\">Warnings</option>"
        "<option value=\"note\">Notes</option><option value=\"none\">No findings</option></select>\n";
    out += "<span id=\"shown\"></span>\n</div>\n</header>\n<main>\n";

    // File-level findings sit outside every article, so the script's filters never hide them.
    if (!summary.fileFindings.empty()) {
        out += "<section class=\"file-findings\">\n<h2>Findings outside any entry</h2>\n";
        appendFindings(summary.fileFindings, out);
        out += "</section>\n";
    }

    for (const PageEntry& entry : entries) {
        std::set<std::string> entryRules, severities;
        // Starts at the lowest severity and rises with each finding. This relies on Severity
        // comparing Note below Warning below Error. The result is used only when there is at least
        // one finding.
        Severity worst = Severity::Note;
        for (const Diagnostic& d : entry.findings) {
            entryRules.insert(d.rule);
            severities.insert(severityName(d.severity));
            if (d.severity > worst) worst = d.severity;
        }
        std::string searchText;
        // The search covers each segment's text, one per line; an entry without segments searches
        // its raw text instead.
        for (const PageSegment& segment : entry.segments) searchText += segment.text + "\n";
        if (entry.segments.empty()) searchText = entry.rawText;
        out += "<article class=\"entry";
        // The worst severity becomes a class, which gives the article its coloured left border.
        if (!entry.findings.empty()) out += std::string(" ") + severityName(worst);
        // data-severities holds only severityName values joined by wordList, in the space-padded
        // form the script searches.
        out += "\" data-key=\"" + escapeHtml(entry.key) + "\" data-rules=\"" +
               escapeHtml(wordList(entryRules)) + "\" data-severities=\"" + wordList(severities) +
               "\" data-text=\"" + escapeHtml(searchText) + "\">\n";
        out += "<h2>" + escapeHtml(entry.key) + "</h2>\n";
        out += "<p class=\"raw\" dir=\"auto\">" + escapeHtml(entry.rawText) + "</p>\n";
        appendFindings(entry.findings, out);
        if (!entry.note.empty()) out += "<p class=\"note\">" + escapeHtml(entry.note) + "</p>\n";
        for (std::size_t i = 0; i < entry.segments.size(); ++i) {
            const PageSegment& segment = entry.segments[i];
            out += "<figure>\n";
            // A segment with no picture still gets a figure with its caption, so the segment
            // numbers run on without gaps.
            if (!segment.picture.empty())
                out += "<img loading=\"lazy\" src=\"" + escapeHtml(segment.picture) + "\" width=\"" +
                       std::to_string(segment.width) + "\" height=\"" + std::to_string(segment.height) +
                       "\" alt=\"" + escapeHtml(segment.text) + "\">\n";
            // Segments are numbered from 1 on the page.
            out += "<figcaption>Segment " + std::to_string(i + 1) + ": " + escapeHtml(segment.timeOnScreen) +
                   "</figcaption>\n</figure>\n";
        }
        out += "</article>\n";
    }
    // The script goes last so that the controls and articles it looks up already exist when it
    // runs.
    out += "</main>\n<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
    return out;
}
