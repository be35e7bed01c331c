// The settings record's persistence: the fourteen keys of section "Subtitle".
// A missing or unreadable key falls back to the record's default; a file that
// does not parse changes nothing. Saving rewrites the whole file from the
// record and never leaves a half-written one.

#include "config/ini_config.h"

#include <exception>
#include <stdexcept>

#include "config/atomic_file.h"
#include "config/ini_reader.h"
#include "config/subtitle_settings.h"

namespace {

const char* const kSection = "Subtitle";

template <typename T>
T readOr(const inih::INIReader& ini, const char* key, T fallback) {
    try {
        return ini.Get<T>(kSection, key);
    } catch (const std::runtime_error&) {
        return fallback;
    }
}

// Stores row by row in the file's key order, so a failure of another kind
// leaves the rows before it loaded.
void readSettings(const inih::INIReader& ini, SubtitleSettings& s) {
    const SubtitleSettings defaults;
    s.autoPosition = readOr(ini, "AutoPosition", defaults.autoPosition);
    s.position.x = readOr(ini, "SubtitlePosX", defaults.position.x);
    s.position.y = readOr(ini, "SubtitlePosY", defaults.position.y);
    s.padding.x = readOr(ini, "PaddingX", defaults.padding.x);
    s.padding.y = readOr(ini, "PaddingY", defaults.padding.y);
    s.fontScale = readOr(ini, "SubtitleFontScale", defaults.fontScale);
    s.textColor.x = readOr(ini, "SubtitleColorR", defaults.textColor.x);
    s.textColor.y = readOr(ini, "SubtitleColorG", defaults.textColor.y);
    s.textColor.z = readOr(ini, "SubtitleColorB", defaults.textColor.z);
    s.textColor.w = readOr(ini, "SubtitleColorA", defaults.textColor.w);
    s.backgroundColor.x = readOr(ini, "BackgroundColorR", defaults.backgroundColor.x);
    s.backgroundColor.y = readOr(ini, "BackgroundColorG", defaults.backgroundColor.y);
    s.backgroundColor.z = readOr(ini, "BackgroundColorB", defaults.backgroundColor.z);
    s.backgroundColor.w = readOr(ini, "BackgroundColorA", defaults.backgroundColor.w);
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
}

}  // namespace

SubtitleConfig& SubtitleConfig::instance() {
    static SubtitleConfig cfg;
    return cfg;
}

bool SubtitleConfig::loadFrom(const std::string& path) {
    try {
        const inih::INIReader ini(path);
        readSettings(ini, g_subtitleSettings);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SubtitleConfig::saveTo(const std::string& path, std::string*) const {
    try {
        inih::INIReader ini;
        insertSettings(ini, g_subtitleSettings);
        return writeFileAtomically(path, [&ini](std::ostream& out) { ini.Write(out); });
    } catch (const std::exception&) {
        return false;
    }
}
