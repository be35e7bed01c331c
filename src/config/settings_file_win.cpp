// Where the settings file lives: "Orvanta.ini" beside the plug-in file,
// whatever the host executable is called and whatever its folder is named.

#include <windows.h>

#include <filesystem>
#include <string>

#include "config/ini_config.h"
#include "platform/path_utf8.h"

// When the module lookup fails the handle stays null, and the file is then
// looked for beside the host executable.
std::string getIniPath() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&getIniPath),
                       &module);
    wchar_t name[MAX_PATH] = {};
    GetModuleFileNameW(module, name, MAX_PATH);
    const std::filesystem::path iniPath = std::filesystem::path(name).parent_path() / L"Orvanta.ini";
    return utf8FromPath(iniPath);
}

bool SubtitleConfig::load() { return loadFrom(getIniPath()); }

bool SubtitleConfig::save(std::string* why) const { return saveTo(getIniPath(), why); }
