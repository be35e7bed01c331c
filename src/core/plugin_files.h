#pragma once
// The files that live beside the plug-in: subtitles.json, Orvanta.log and
// Orvanta-voicelines.log. Paths are UTF-8, found through the wide module path
// so that any folder name works.

#include <string>

// `name` in the plug-in's folder: the folder, one backslash and the name
// ("\name" alone when the plug-in's path has no folder).
std::string besidePlugin(const char* name);

// Starts Orvanta.log beside the plug-in afresh and writes its first line,
// "Orvanta <version>". False when the folder cannot be written: the plug-in
// then logs to standard output alone.
bool startPluginLog();
