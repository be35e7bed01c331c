// Where the settings file lives: "Orvanta.ini" beside the plug-in file,
// whatever the host executable is called, whatever its folder is named and
// however long that folder's path is (no MAX_PATH buffer).

#include <filesystem>
#include <string>

#include "config/ini_config.h"
#include "platform/dll_path.h"
#include "platform/path_utf8.h"

// The same wide plug-in path that finds subtitles.json and subtitles.ttf.
std::string getIniPath() {
    return utf8FromPath(std::filesystem::path(pluginPathWide()).parent_path() / L"Orvanta.ini");
}

bool SubtitleConfig::load() { return loadFrom(getIniPath()); }

bool SubtitleConfig::save(std::string* why) const { return saveTo(getIniPath(), why); }
