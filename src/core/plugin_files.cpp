// Paths beside the plug-in, and the start of its log file.

#include "core/plugin_files.h"

#include <filesystem>

#include "platform/dll_path.h"
#include "platform/log.h"
#include "platform/version.h"

std::string besidePlugin(const char* name) {
    const std::filesystem::path folder = std::filesystem::path(pluginPathWide()).parent_path();
    // The folder comes from the wide module path, so any folder name converts to UTF-8; the name
    // is appended unchanged.
    return wideToUtf8(folder.native()) + "\\" + name;
}

bool startPluginLog() {
    const std::string path = besidePlugin("Orvanta.log");
    const bool started = startLogFile(path);
    // The version line is written even when the file failed to open.
    logMessage("Orvanta %s\n", ORVANTA_VERSION);
    if (!started) logMessage("Log file cannot be written: %s\n", path.c_str());
    return started;
}
