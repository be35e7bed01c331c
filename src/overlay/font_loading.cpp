/*
 * Chooses and loads the overlay's subtitle font into Dear ImGui's atlas. Dear ImGui's built-in
 * font is added first, as the fallback. After it come subtitles.ttf beside the plug-in, then each
 * listed system font in turn. The first file that can be read, passes fontFileProblem and is
 * accepted by addSubtitleFont becomes g_subtitleSettings.font. addFontFile also builds the
 * typesetting side of that same file and keeps it in g_typesettingFont, with a plain pointer to it
 * in g_subtitleSettings. The returned FontStatus records subtitles.ttf's path, why it failed, and
 * which font is finally in use.
 */
#include "overlay/font_loading.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "config/subtitle_settings.h"
#include "overlay/font_file_check.h"
#include "overlay/subtitle_font.h"
#include "platform/dll_path.h"
#include "platform/log.h"

namespace {


// subtitles.ttf in the plug-in's folder: everything before the last separator,
// or the whole path when it has none.
std::wstring subtitleFontPath() {
    std::wstring path = pluginPathWide();
    const size_t separator = path.find_last_of(L"\\/");
    // Drops the file name, so for a plug-in at C:\Game\x.dll the result is C:\Game\subtitles.ttf.
    if (separator != std::wstring::npos) path.resize(separator);
    return path + L"\\subtitles.ttf";
}

std::wstring systemFontsFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    // Zero means the call failed, and MAX_PATH or more means the buffer was too short to hold the
    // path. Either way the result is an empty folder, and loadSubtitleFonts then skips the system
    // fonts.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder, length) + L"\\Fonts";
}

std::string fileName(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    // Uses the same separators as subtitleFontPath, and a bare name comes back whole, as UTF-8 for
    // the log and the status.
    return wideToUtf8(separator == std::wstring::npos ? path : path.substr(separator + 1));
}

// The whole file, or why it cannot be had.
std::string readFontFile(const std::wstring& path, std::string& bytes) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The attributes are checked before opening, so a missing file and a folder each get their own
    // reason.
    if (attributes == INVALID_FILE_ATTRIBUTES) return "the file is missing";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(path.c_str(), L"rb"), &std::fclose);
    if (!file) return "the file could not be opened";
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return "the file could not be read";
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return "the file could not be read";
    // The size limit is checked before any memory is taken, so an oversized file is never
    // allocated.
    if (size > static_cast<long>(kMaxFontFileBytes)) return "the file is too large for a font";
    try {
        // A failed allocation becomes a reason instead of an exception leaving the loader.
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return "there is no memory to read the file";
    }
    // An empty file skips the read and reaches fontFileProblem as zero bytes, which cannot hold a
    // table directory.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return "the file could not be read";
    return {};
}

// The subtitle font's typesetting side for the Unicode mode, for as long as
// the atlas that holds its glyph-index font.
std::unique_ptr<TypesettingFont> g_typesettingFont;

// Reads, checks and adds one font file, for both text modes; the font, or
// null with `problem` set.
ImFont* addFontFile(ImFontAtlas& atlas, const std::wstring& path, std::string& problem) {
    std::string bytes;
    problem = readFontFile(path, bytes);
    // The check runs only when the read worked, so `problem` holds the first step that failed.
    if (problem.empty()) problem = fontFileProblem(bytes);
    if (!problem.empty()) return nullptr;
    ImFont* font = addSubtitleFont(atlas, bytes);
    if (font == nullptr) {
        problem = "Dear ImGui could not load it";
        return nullptr;
    }
    // The old typesetting font is freed on reassignment, and the settings pointer is updated on
    // the next line. A null result still leaves the glyphs usable, only without typesetting.
    g_typesettingFont = addTypesettingFont(atlas, bytes);
    g_subtitleSettings.typesettingFont = g_typesettingFont.get();
    if (!g_typesettingFont) logMessage("The Unicode text mode draws it without typesetting\n");
    return font;
}

}  // namespace

FontSources defaultFontSources() {
    return {subtitleFontPath(), systemFontsFolder(), {L"segoeui.ttf", L"tahoma.ttf", L"arial.ttf"}};
}

FontStatus loadSubtitleFonts(ImGuiIO& io, const FontSources& sources) {
    FontStatus status;
    // The built-in font is added on every call and before any file. It is the subtitle font until
    // a file replaces it.
    g_subtitleSettings.font = addBuiltInFont(*io.Fonts);
    g_subtitleSettings.typesettingFont = nullptr;

    status.path = wideToUtf8(sources.subtitleFont);
    logMessage("Font full path: %s\n", status.path.c_str());
    if (ImFont* font = addFontFile(*io.Fonts, sources.subtitleFont, status.problem)) {
        g_subtitleSettings.font = font;
        status.loaded = true;
        status.inUse = "subtitles.ttf";
        logMessage("Subtitle font: subtitles.ttf\n");
        return status;
    }
    logMessage("subtitles.ttf is not usable: %s\n", status.problem.c_str());
    logMessage("Font failed to load!\n");

    // An empty folder means the Windows folder could not be found, and no system font is tried.
    if (!sources.systemFolder.empty()) {
        for (const std::wstring& name : sources.systemFiles) {
            const std::wstring path = sources.systemFolder + L"\\" + name;
            // Each system font's reason is kept local, so status.problem keeps the reason
            // subtitles.ttf failed. status.loaded stays false for system fonts.
            std::string problem;
            if (ImFont* font = addFontFile(*io.Fonts, path, problem)) {
                g_subtitleSettings.font = font;
                status.inUse = fileName(path);
                logMessage("Subtitle font: %s (system font %s)\n", status.inUse.c_str(),
                           wideToUtf8(path).c_str());
                return status;
            }
            logMessage("System font %s is not usable: %s\n", wideToUtf8(path).c_str(), problem.c_str());
        }
    }
    status.inUse = "built-in";
    logMessage("Subtitle font: built-in\n");
    return status;
}

FontStatus loadSubtitleFonts(ImGuiIO& io) { return loadSubtitleFonts(io, defaultFontSources()); }
