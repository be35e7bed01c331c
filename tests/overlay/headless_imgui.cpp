/*
 * Runs Dear ImGui frames with no renderer behind them. Each frame opens with NewFrame and, when
 * text is recorded, starts logging to the log buffer. At the end of the frame the buffer is copied
 * out before Render. After Render, every texture request is completed the way a renderer would
 * serve it, so the font atlas can go on building textures.
 */
#include "headless_imgui.h"

#include <cstdint>

namespace {

void completeTextureRequests() {
    for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
        switch (texture->Status) {
            case ImTextureStatus_WantCreate:
                // The ID is UniqueID + 1, so no created texture gets the ID 0.
                texture->SetTexID(
                    static_cast<ImTextureID>(static_cast<std::intptr_t>(texture->UniqueID) + 1));
                texture->SetStatus(ImTextureStatus_OK);
                break;
            case ImTextureStatus_WantUpdates:
                texture->SetStatus(ImTextureStatus_OK);
                break;
            case ImTextureStatus_WantDestroy:
                texture->SetTexID(ImTextureID_Invalid);
                texture->SetStatus(ImTextureStatus_Destroyed);
                break;
            default:
                break;
        }
    }
}

}  // namespace

HeadlessImGui::HeadlessImGui(ImVec2 displaySize, bool recordText)
    : context(ImGui::CreateContext()), recordText(recordText) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = displaySize;
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
}

HeadlessImGui::~HeadlessImGui() { ImGui::DestroyContext(context); }

void HeadlessImGui::beginFrame() {
    ImGui::NewFrame();
    if (recordText) ImGui::LogToBuffer();
}

void HeadlessImGui::endFrame() {
    if (recordText) {
        ImGuiContext& g = *GImGui;
        // The text is copied before LogFinish, which ends the capture.
        drawn = g.LogBuffer.c_str();
        ImGui::LogFinish();
    }
    ImGui::Render();
    completeTextureRequests();
}

ImGuiWindow* HeadlessImGui::submitted(const char* name) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    // A window from an earlier frame can still be found but is no longer active, so Active tells
    // apart the windows submitted in this frame.
    return window != nullptr && window->Active ? window : nullptr;
}
