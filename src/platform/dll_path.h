#pragma once
// Where the plug-in file lives. dllPath is captured by the library entry point
// in the ANSI code page, which loses any character outside that page; the
// files beside the plug-in are therefore found through the wide module path.

#include <string>

// The plug-in file's full path, ANSI code page, set once at library attach.
extern char dllPath[260];

// The plug-in's full path in UTF-16: the wide name of the module holding this
// code when dllPath is that module's ANSI name, dllPath itself otherwise.
std::wstring pluginPathWide();

// UTF-16 to UTF-8, the encoding Dear ImGui and the file loaders take.
std::string wideToUtf8(const std::wstring& text);
