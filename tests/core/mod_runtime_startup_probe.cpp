// Stands in for the plug-in at start-up: takes its own path the way the
// library entry point does, runs the mod runtime's start-up in a headless
// Dear ImGui context and reports what it found. The start-up tests copy it
// into folders whose names the ANSI code page cannot hold.
#include <windows.h>

#include <cstdio>

#include "../overlay/headless_imgui.h"
#include "core/mod_runtime.h"

char dllPath[260];

int main() {
    GetModuleFileNameA(nullptr, dllPath, sizeof dllPath);
    HeadlessImGui imgui;
    ModRuntime mod;
    mod.init();
    const ImGuiIO& io = ImGui::GetIO();
    const bool fontLoaded =
        g_subtitleSettings.font != nullptr && g_subtitleSettings.font != io.Fonts->Fonts[0];
    std::printf("subtitle: %s\n", mod.engine.getRaw(0x00000a01).c_str());
    std::printf("subtitle font: %s\n", fontLoaded ? "loaded" : "missing");
    std::fflush(stdout);
    g_subtitleSettings.font = nullptr;
    return 0;
}
