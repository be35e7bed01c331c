#pragma once
// The checker's Dear ImGui contexts run without a renderer: at the end of a
// frame every texture request is marked done, as a renderer would after
// creating, updating or destroying the texture. The pixels stay in Dear
// ImGui's own copies (ImTextureData), where the picture renderer reads them.

#include <imgui.h>

#include <cstdint>

inline void completeTextureRequests() {
    for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
        if (texture->Status == ImTextureStatus_WantCreate) {
            texture->SetTexID(static_cast<ImTextureID>(static_cast<std::intptr_t>(texture->UniqueID) + 1));
            texture->SetStatus(ImTextureStatus_OK);
        } else if (texture->Status == ImTextureStatus_WantUpdates) {
            texture->SetStatus(ImTextureStatus_OK);
        } else if (texture->Status == ImTextureStatus_WantDestroy) {
            texture->SetTexID(ImTextureID_Invalid);
            texture->SetStatus(ImTextureStatus_Destroyed);
        }
    }
}
