#pragma once
// A Dear ImGui context whose frames run without a GPU: the renderer side
// declares that it creates and updates textures, and every texture request is
// marked done at the end of a frame. The text drawn in a frame is recorded
// through Dear ImGui's own log, unless the context is made without it (as the
// frame benchmark does, which times frames as the game has them).

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <tuple>

class HeadlessImGui {
public:
    explicit HeadlessImGui(ImVec2 displaySize = ImVec2(1280.0f, 720.0f), bool recordText = true);
    ~HeadlessImGui();
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    void beginFrame();
    void endFrame();
    template <typename Body>
    void frame(Body&& body) {
        beginFrame();
        body();
        endFrame();
    }

    // Everything drawn as text in the last frame, all windows together.
    const std::string& drawnText() const { return drawn; }
    bool drew(const std::string& text) const { return drawn.find(text) != std::string::npos; }

    // The window of that name if it was submitted in the last frame.
    static ImGuiWindow* submitted(const char* name);

private:
    ImGuiContext* context;
    bool recordText;
    std::string drawn;
};

// Dear ImGui's vectors as tuples, which tests compare and print.
inline std::tuple<float, float> xy(const ImVec2& v) { return {v.x, v.y}; }
inline std::tuple<float, float, float, float> xyzw(const ImVec4& v) { return {v.x, v.y, v.z, v.w}; }
