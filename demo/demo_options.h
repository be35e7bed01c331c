#pragma once
// The stand-in game's command line: build, options and the script of events.
// demo/README.md documents the syntax.

#include <cstdint>
#include <string>
#include <vector>

#include "host_image.h"

enum class EventKind { voice, pause, resume, f1, key, reset, recreate, png, sleep, type, click, copy };

struct DemoEvent {
    int frame = 0;
    EventKind kind = EventKind::f1;
    // voice: identifier; pause/resume: dword at ESI+0x6C; sleep: milliseconds; key: virtual-key code
    std::uint32_t value = 0;
    int x = 0, y = 0;    // click: client position; reset: new size (0 keeps the size)
    bool held = false;   // reset: made while the game holds a resource that blocks it
    int source = 0;      // png: 0 the frame, 1 to N a pass's texture, -1 the second window
    std::string text;    // png: file name without extension; type: UTF-8 text; copy: source file
    std::string target;  // copy: target file
};

struct DemoOptions {
    Build build = Build::dx9;
    std::string plugin = "Orvanta.asi";
    bool loadPlugin = true;
    int width = 1920;
    int height = 1080;
    std::uint32_t clearColor = 0x3C78B4;  // RRGGBB
    int frames = 0;                       // 0: up to the last event's frame
    std::string outDir = ".";
    int statsFrom = 2;
    int hookTimeoutSeconds = 60;
    bool noForeground = false;      // no window in front until the plug-in's hook is in place
    int passes = 0;                 // render-target passes before the back buffer
    bool secondWindow = false;      // a second window presented every frame
    bool renderThread = false;      // frames on a thread of their own, input from the window's thread
    bool busySite = false;          // a thread passing the voice-line site in a loop
    std::vector<DemoEvent> events;  // in command-line order
};

// Fills options from the arguments after the program name; on a malformed
// argument returns false with a message naming it.
bool parseDemoOptions(const std::vector<std::string>& args, DemoOptions& options, std::string& error);

const char* usageText();
