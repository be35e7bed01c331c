// The replaced procedure of the game window, in both hooks: Dear ImGui sees
// each message first, and what it does not handle reaches the game.
#include <gtest/gtest.h>

#include "hook_test_support.h"
#include "render/dx10_hook.h"
#include "render/dx9_hook.h"

namespace {

constexpr UINT kMessage = WM_USER + 7;
int gameProcCalls = 0;
LRESULT CALLBACK gameProc(HWND, UINT msg, WPARAM, LPARAM) {
    ++gameProcCalls;
    return msg == kMessage ? 42 : 0;
}

struct HookUnderTest {
    const char* name;
    IRendererBackend** backend;
    WNDPROC* original;
    WNDPROC replacement;
};

TEST(WindowProcTest, ImGuiFirstThenTheGame) {
    const HookUnderTest hooks[] = {
        {"DX9Hook", &DX9Hook::g_backend, &DX9Hook::oWndProc, DX9Hook::hkWndProc},
        {"DX10Hook", &DX10Hook::g_backend, &DX10Hook::oWndProc, DX10Hook::hkWndProc},
    };
    struct Case {
        const char* name;
        bool withBackend;
        long handled;
        bool withGameProc;
        LRESULT result;
        int gameCalls;
    };
    const Case cases[] = {
        {"handled by Dear ImGui", true, 5, true, 1, 0},
        {"not handled", true, 0, true, 42, 1},
        {"before the backend is set", false, 0, true, 42, 1},
        {"no previous procedure", true, 0, false, 0, 0},  // DefWindowProcA
    };
    TestWindow window;
    RecordingBackend backend;
    for (const HookUnderTest& hook : hooks) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(hook.name) + ": " + c.name);
            backend.calls.clear();
            backend.handled = c.handled;
            gameProcCalls = 0;
            *hook.backend = c.withBackend ? &backend : nullptr;
            *hook.original = c.withGameProc ? gameProc : nullptr;
            EXPECT_EQ(hook.replacement(window.hwnd, kMessage, 3, 4), c.result);
            EXPECT_EQ(gameProcCalls, c.gameCalls);
            EXPECT_EQ(backend.calls.size(), c.withBackend ? 1u : 0u);
        }
        *hook.backend = nullptr;
        *hook.original = nullptr;
    }
}

}  // namespace
