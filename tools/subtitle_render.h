#pragma once
// orvanta-check --render=DIR: every segment of every entry drawn as the
// plug-in draws it (subtitle_preview.h), one PNG each, named KEY-N.png (N
// counting the entry's segments from 1), and DIR/index.html, the page that
// shows them all with the checker's findings (preview_page.h).
//
// A key becomes part of a file name as it stands when it holds only ASCII
// letters, digits, '.', '_' and '-' (every key the plug-in can look up does);
// any other byte becomes '_', and a name that two keys would share gets
// "~2", "~3"... so that no key can name a file outside DIR or another
// entry's picture.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check_options.h"
#include "check_report.h"
#include "file_checks.h"
#include "overlay/text_display.h"

// Told, from time to time, how far the rendering is ("rendering 10/200
// entries"), for a progress line.
using RenderProgress = std::function<void(const std::string& line)>;

struct RenderInput {
    std::string_view bytes;  // the subtitle file
    const std::vector<CheckedPair>* pairs = nullptr;
    TextOrder order = TextOrder::Basic;
    std::vector<Finding> findings;           // in the subtitle file, by byte offset
    const std::string* fontBytes = nullptr;  // the --font file's bytes, when it is usable
    std::string language;                    // the Unicode mode typesets in it (text_language.h)
};

// The file name a key's pictures start with.
std::string pictureStem(std::string_view key);

// Writes the pictures and the page. False with the reason when DIR, a
// picture or the page cannot be written, or --ini or --background cannot be
// read; `summary` says how many pictures were written.
bool renderSubtitlePages(const CheckOptions& options, const RenderInput& input,
                         const RenderProgress& progress, std::string& summary, std::string& problem);
