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

private:
    bool keepUnreadableFile(const std::string& path, std::string& why) const;

    // A settings file that exists but did not load: the first save over it
    // keeps it as "<name>.bak" first, so a player's hand edits are not lost.
    mutable std::string unreadableFile_;
};

#ifdef _WIN32
// Orvanta.ini beside the plug-in file, UTF-8 encoded, at any path length.
std::string getIniPath();
#endif
