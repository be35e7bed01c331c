#pragma once
// The page of a rendered subtitle file: index.html, one self-contained file
// (its style and script inline, nothing fetched) that lists every entry in
// file order with its segments' pictures, each segment's time on screen and
// the checker's findings for it, with a filter by rule and severity and a
// search by key or text.

#include <string>
#include <vector>

#include "check_report.h"

struct PageSegment {
    std::string picture;  // file name beside index.html; empty when none was drawn
    int width = 0;
    int height = 0;
    std::string text;          // as written in the file (UTF-8)
    std::string timeOnScreen;  // "1.5 s", "never shows", ...
};

struct PageEntry {
    std::string key;
    std::string rawText;  // the value as written, markup included
    std::string note;     // why the entry has no pictures, when it has none
    std::vector<PageSegment> segments;
    std::vector<Diagnostic> findings;
};

struct PageSummary {
    std::string file;      // the subtitle file's name, as given
    std::string textMode;  // "basic" or "unicode"
    std::string look;      // what the pictures were drawn with (font, scale, display, settings)
    std::vector<Diagnostic> fileFindings;  // findings outside any entry
};

std::string previewPageHtml(const PageSummary& summary, const std::vector<PageEntry>& entries);
