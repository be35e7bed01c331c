// The settings record's persistence: the keys of section "Subtitle".
// A missing key falls back to the record's default; a value that is present
// but unusable (not a number, not finite, a font scale below 0.1, a bad key
// code) falls back too and the log names it, and an outline beyond 0 to 4 px
// is held at the nearer end with a log line; a file that does not parse
// changes nothing and is kept as "<name>.bak" by the next save. Saving
// rewrites the whole file from the record and never leaves a half-written one.

#include "config/ini_config.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "config/atomic_file.h"
#include "config/ini_reader.h"
#include "config/subtitle_settings.h"
#include "platform/log.h"
#include "platform/path_utf8.h"

namespace {

const char* const kSection = "Subtitle";
constexpr int kLowestKeyCode = 1;
constexpr float kLowestFontScale = 0.1f;
constexpr int kHighestKeyCode = 254;

// A value as the writer formats it, for log lines.
template <typename T>
std::string asText(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Text that starts like a number whose value a float cannot hold ("1e40",
// "inf", "nan"), as opposed to text that is no number at all.
bool isOutOfFloatRange(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && !(std::fabs(value) <= std::numeric_limits<float>::max());
}

class KeyReader {
public:
    explicit KeyReader(const inih::INIReader& ini) : ini_(ini) {}

    float number(const char* key, float fallback) const {
        const std::optional<std::string> text = stored(key);
        if (!text) return fallback;
        float value = 0.0f;
        try {
            value = ini_.Get<float>(kSection, key);
        } catch (const std::runtime_error&) {
            return rejected(key, *text,
                            isOutOfFloatRange(*text) ? "is not a finite number" : "is not a number",
                            fallback);
        }
        if (!std::isfinite(value)) return rejected(key, *text, "is not a finite number", fallback);
        return value;
    }

    // A scale below the lowest draws nothing or text a few pixels high.
    float scale(const char* key, float lowest, float fallback) const {
        const float value = number(key, fallback);
        if (value >= lowest) return value;
        return rejected(key, *stored(key), ("is below " + asText(lowest)).c_str(), fallback);
    }

    // A value beyond the range is held at its nearer end.
    float clampedNumber(const char* key, float lowest, float highest, float fallback) const {
        const float value = number(key, fallback);
        if (value >= lowest && value <= highest) return value;
        const float held = value < lowest ? lowest : highest;
        logMessage("[SubtitleConfig] %s=%s is beyond %s to %s: using %s\n", key, stored(key)->c_str(),
                   asText(lowest).c_str(), asText(highest).c_str(), asText(held).c_str());
        return held;
    }

    bool flag(const char* key, bool fallback) const {
        const std::optional<std::string> text = stored(key);
        if (!text) return fallback;
        try {
            return ini_.Get<bool>(kSection, key);
        } catch (const std::runtime_error&) {
            return rejected(key, *text, "is not 1 or 0", fallback);
        }
    }

    // A Windows virtual-key code, written as a whole decimal number.
    int keyCode(const char* key, int fallback) const {
        const std::optional<std::string> text = stored(key);
        if (!text) return fallback;
        int value = 0;
        const char* end = text->data() + text->size();
        const auto [stop, error] = std::from_chars(text->data(), end, value);
        if (error != std::errc() || stop != end || value < kLowestKeyCode || value > kHighestKeyCode) {
            return rejected(key, *text, "is not a key code from 1 to 254", fallback);
        }
        return value;
    }

    // One of `count` choices, written as a whole number from 0.
    int choice(const char* key, int count, int fallback) const {
        const std::optional<std::string> text = stored(key);
        if (!text) return fallback;
        int value = 0;
        const char* end = text->data() + text->size();
        const auto [stop, error] = std::from_chars(text->data(), end, value);
        if (error != std::errc() || stop != end || value < 0 || value >= count)
            return rejected(key, *text,
                            ("is not a whole number from 0 to " + std::to_string(count - 1)).c_str(),
                            fallback);
        return value;
    }

private:
    // The key's stored text, or nothing when the file lacks the key or its section.
    std::optional<std::string> stored(const char* key) const {
        try {
            return ini_.Get<std::string>(kSection, key);
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }

    template <typename T>
    static T rejected(const char* key, const std::string& text, const char* why, T fallback) {
        logMessage("[SubtitleConfig] %s=%s %s: using the default %s\n", key, text.c_str(), why,
                   asText(fallback).c_str());
        return fallback;
    }

    const inih::INIReader& ini_;
};

// Stores row by row in the file's key order, so a failure of another kind
// leaves the rows before it loaded.
void readSettings(const inih::INIReader& ini, SubtitleSettings& s) {
    const SubtitleSettings defaults;
    const KeyReader read(ini);
    s.autoPosition = read.flag("AutoPosition", defaults.autoPosition);
    s.position.x = read.number("SubtitlePosX", defaults.position.x);
    s.position.y = read.number("SubtitlePosY", defaults.position.y);
    s.padding.x = read.number("PaddingX", defaults.padding.x);
    s.padding.y = read.number("PaddingY", defaults.padding.y);
    s.fontScale = read.scale("SubtitleFontScale", kLowestFontScale, defaults.fontScale);
    s.textColor.x = read.number("SubtitleColorR", defaults.textColor.x);
    s.textColor.y = read.number("SubtitleColorG", defaults.textColor.y);
    s.textColor.z = read.number("SubtitleColorB", defaults.textColor.z);
    s.textColor.w = read.number("SubtitleColorA", defaults.textColor.w);
    s.backgroundColor.x = read.number("BackgroundColorR", defaults.backgroundColor.x);
    s.backgroundColor.y = read.number("BackgroundColorG", defaults.backgroundColor.y);
    s.backgroundColor.z = read.number("BackgroundColorB", defaults.backgroundColor.z);
    s.backgroundColor.w = read.number("BackgroundColorA", defaults.backgroundColor.w);
    s.outlineSize = read.clampedNumber("OutlineSize", 0.0f, kMaxOutlineSize, defaults.outlineSize);
    s.outlineColor.x = read.number("OutlineColorR", defaults.outlineColor.x);
    s.outlineColor.y = read.number("OutlineColorG", defaults.outlineColor.y);
    s.outlineColor.z = read.number("OutlineColorB", defaults.outlineColor.z);
    s.outlineColor.w = read.number("OutlineColorA", defaults.outlineColor.w);
    s.shadowEnabled = read.flag("ShadowEnabled", defaults.shadowEnabled);
    s.shadowColor.x = read.number("ShadowColorR", defaults.shadowColor.x);
    s.shadowColor.y = read.number("ShadowColorG", defaults.shadowColor.y);
    s.shadowColor.z = read.number("ShadowColorB", defaults.shadowColor.z);
    s.shadowColor.w = read.number("ShadowColorA", defaults.shadowColor.w);
    s.toggleKey = read.keyCode("ToggleKey", defaults.toggleKey);
    s.logVoiceLines = read.flag("LogVoiceLines", defaults.logVoiceLines);
    s.textAlign = static_cast<TextAlign>(read.choice("TextAlign", 4, static_cast<int>(defaults.textAlign)));
}

void insertSettings(inih::INIReader& ini, const SubtitleSettings& s) {
    ini.InsertEntry<bool>(kSection, "AutoPosition", s.autoPosition);
    ini.InsertEntry<float>(kSection, "SubtitlePosX", s.position.x);
    ini.InsertEntry<float>(kSection, "SubtitlePosY", s.position.y);
    ini.InsertEntry<float>(kSection, "PaddingX", s.padding.x);
    ini.InsertEntry<float>(kSection, "PaddingY", s.padding.y);
    ini.InsertEntry<float>(kSection, "SubtitleFontScale", s.fontScale);
    ini.InsertEntry<float>(kSection, "SubtitleColorR", s.textColor.x);
    ini.InsertEntry<float>(kSection, "SubtitleColorG", s.textColor.y);
    ini.InsertEntry<float>(kSection, "SubtitleColorB", s.textColor.z);
    ini.InsertEntry<float>(kSection, "SubtitleColorA", s.textColor.w);
    ini.InsertEntry<float>(kSection, "BackgroundColorR", s.backgroundColor.x);
    ini.InsertEntry<float>(kSection, "BackgroundColorG", s.backgroundColor.y);
    ini.InsertEntry<float>(kSection, "BackgroundColorB", s.backgroundColor.z);
    ini.InsertEntry<float>(kSection, "BackgroundColorA", s.backgroundColor.w);
    ini.InsertEntry<float>(kSection, "OutlineSize", s.outlineSize);
    ini.InsertEntry<float>(kSection, "OutlineColorR", s.outlineColor.x);
    ini.InsertEntry<float>(kSection, "OutlineColorG", s.outlineColor.y);
    ini.InsertEntry<float>(kSection, "OutlineColorB", s.outlineColor.z);
    ini.InsertEntry<float>(kSection, "OutlineColorA", s.outlineColor.w);
    ini.InsertEntry<bool>(kSection, "ShadowEnabled", s.shadowEnabled);
    ini.InsertEntry<float>(kSection, "ShadowColorR", s.shadowColor.x);
    ini.InsertEntry<float>(kSection, "ShadowColorG", s.shadowColor.y);
    ini.InsertEntry<float>(kSection, "ShadowColorB", s.shadowColor.z);
    ini.InsertEntry<float>(kSection, "ShadowColorA", s.shadowColor.w);
    ini.InsertEntry<int>(kSection, "ToggleKey", s.toggleKey);
    ini.InsertEntry<bool>(kSection, "LogVoiceLines", s.logVoiceLines);
    ini.InsertEntry<int>(kSection, "TextAlign", static_cast<int>(s.textAlign));
}

bool existsAsFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(pathFromUtf8(path), error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string fileNameOf(const std::string& path) { return utf8FromPath(pathFromUtf8(path).filename()); }

}  // namespace

SubtitleConfig& SubtitleConfig::instance() {
    static SubtitleConfig cfg;
    return cfg;
}

bool SubtitleConfig::loadFrom(const std::string& path) {
    unreadableFile_.clear();
    try {
        const inih::INIReader ini(path);
        readSettings(ini, g_subtitleSettings);
        return true;
    } catch (const std::exception& e) {
        if (existsAsFile(path)) {
            unreadableFile_ = path;
            logMessage("[SubtitleConfig] %s not loaded (%s); it will be kept as %s.bak at the next save\n",
                       path.c_str(), e.what(), fileNameOf(path).c_str());
        }
        return false;
    }
}

// Copies, rather than moves, so that the file stays in place until the new
// one takes it over in one step.
bool SubtitleConfig::keepUnreadableFile(const std::string& path, std::string& why) const {
    if (unreadableFile_.empty() || unreadableFile_ != path) return true;
    if (!existsAsFile(path)) {  // removed by the player since: nothing left to keep
        unreadableFile_.clear();
        return true;
    }
    const std::string backup = path + ".bak";
    std::string error;
    if (!copyFileReplacing(path, backup, &error)) {
        why = "cannot keep the old " + fileNameOf(path) + " as " + fileNameOf(backup) + ": " + error;
        return false;
    }
    logMessage("[SubtitleConfig] Kept the settings file that did not load as %s\n", backup.c_str());
    unreadableFile_.clear();
    return true;
}

bool SubtitleConfig::saveTo(const std::string& path, std::string* why) const {
    std::string reason;
    bool saved = false;
    try {
        if (keepUnreadableFile(path, reason)) {
            inih::INIReader ini;
            insertSettings(ini, g_subtitleSettings);
            saved = writeFileAtomically(
                path, [&ini](std::ostream& out) { ini.Write(out); }, &reason);
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!saved) logMessage("[SubtitleConfig] Settings not saved: %s\n", reason.c_str());
    if (why) *why = saved ? std::string() : reason;
    return saved;
}
