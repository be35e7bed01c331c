#pragma once
// Loads and saves the subtitle settings in Orvanta.ini beside the plug-in.

#include <string>

class SubtitleConfig {
public:
    static SubtitleConfig& instance();

    // On Orvanta.ini beside the plug-in (Windows build only).
    bool load();
    // On failure, `why` (when given) says what went wrong, for the player.
    bool save(std::string* why = nullptr) const;

    // The file logic, on any UTF-8 path.
    bool loadFrom(const std::string& path);
    bool saveTo(const std::string& path, std::string* why = nullptr) const;
};

#ifdef _WIN32
// Orvanta.ini beside the module that holds this code, UTF-8 encoded.
std::string getIniPath();
#endif
