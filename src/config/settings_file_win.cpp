// Where the settings file lives: "Orvanta.ini" beside the plug-in file,
// whatever the host executable is called and whatever its folder is named.

#include <windows.h>

#include <filesystem>
#include <string>

#include "config/ini_config.h"

namespace {

std::string utf8FromWide(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace

// When the module lookup fails the handle stays null, and the file is then
// looked for beside the host executable.
std::string getIniPath() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&getIniPath),
                       &module);
    wchar_t name[MAX_PATH] = {};
    GetModuleFileNameW(module, name, MAX_PATH);
    const std::filesystem::path iniPath = std::filesystem::path(name).parent_path() / L"Orvanta.ini";
    return utf8FromWide(iniPath.wstring());
}

bool SubtitleConfig::load() { return loadFrom(getIniPath()); }

bool SubtitleConfig::save() const { return saveTo(getIniPath()); }
