// Library entry point of Orvanta.asi. DllMain does as little as it can under
// the loader's lock: it recognises the game build, records the plug-in's path
// and starts MainThread, which installs the renderer hook that fits the build
// or tells the player why it cannot, and ends. Nothing is undone at detach.
// The log file is started by MainThread, out of the loader's lock, before
// the plug-in's first log line.
#include <windows.h>

#include <cstdio>

#include "core/mod_runtime.h"
#include "core/plugin_files.h"
#include "hooks/globals.h"
#include "platform/dll_path.h"
#include "platform/log.h"
#include "render/dx10_hook.h"
#include "render/dx9_hook.h"
#include "render/renderer_backend.h"

char dllPath[260] = {};
ModRuntime g_mod;

namespace {

DX9Backend g_dx9Backend;
DX10Backend g_dx10Backend;

const char* failureText() {
    switch (g_version) {
        case 0:
            return "DX9 hook failed";
        case 1:
            return "DX10 hook failed";
        default:
            return "Unsupported executable version";
    }
}

}  // namespace

DWORD WINAPI MainThread(LPVOID) {
    startPluginLog();
    logMessage("Current Exe Version: %s\n", g_version == 0 ? "DX9" : "DX10");
    if (g_version == 0 && DX9Hook::install(&g_dx9Backend, &g_mod)) return 1;
    if (g_version == 1 && DX10Hook::install(&g_dx10Backend, &g_mod)) return 1;
    MessageBoxA(nullptr, failureText(), "Error", MB_ICONERROR);
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    DetectVersion();
    GetModuleFileNameA(module, dllPath, sizeof dllPath);
    DisableThreadLibraryCalls(module);
    CreateThread(nullptr, 0, MainThread, nullptr, 0, nullptr);
    return TRUE;
}
