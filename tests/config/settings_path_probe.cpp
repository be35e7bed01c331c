// Stands in for the plug-in: a library that takes its own path the way the
// plug-in's entry point does (ANSI, cut at 259 characters), then saves and
// loads the settings beside itself on request. The settings-file tests load a
// copy of it from folders whose paths are longer than MAX_PATH.
#include <windows.h>

#include <cstdio>
#include <string>

#include "config/ini_config.h"
#include "config/subtitle_settings.h"
#include "platform/dll_path.h"

char dllPath[260];

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) GetModuleFileNameA(module, dllPath, sizeof dllPath);
    return TRUE;
}

// Writes what happened into `report`, one line per step.
extern "C" __declspec(dllexport) void probeSettingsFile(char* report, int size) {
    SubtitleConfig config;
    g_subtitleSettings.fontScale = 1.5f;
    std::string why;
    const bool saved = config.save(&why);
    g_subtitleSettings = SubtitleSettings{};
    const bool loaded = config.load();
    std::snprintf(report, static_cast<size_t>(size), "ini: %s\nsaved: %s%s\nloaded: %s, font scale %g\n",
                  getIniPath().c_str(), saved ? "yes" : "no ", why.c_str(), loaded ? "yes" : "no",
                  g_subtitleSettings.fontScale);
}
