// The replaced procedure of the game window, in both hooks: Dear ImGui sees
// each message first, and what it does not handle reaches the game, except
// the input that the open settings window wants.
#include <gtest/gtest.h>

#include "core/mod_runtime.h"
#include "hook_test_support.h"
#include "render/dx10_hook.h"
#include "render/dx9_hook.h"

namespace {

constexpr UINT kMessage = WM_USER + 7;
int gameProcCalls = 0;
std::vector<UINT> gameMessages;
LRESULT CALLBACK gameProc(HWND, UINT msg, WPARAM, LPARAM) {
    ++gameProcCalls;
    gameMessages.push_back(msg);
    return msg == kMessage ? 42 : 0;
}

struct HookUnderTest {
    const char* name;
    IRendererBackend** backend;
    ModRuntime** mod;
    WNDPROC* original;
    WNDPROC replacement;
};

const HookUnderTest hooks[] = {
    {"DX9Hook", &DX9Hook::g_backend, &DX9Hook::g_mod, &DX9Hook::oWndProc, DX9Hook::hkWndProc},
    {"DX10Hook", &DX10Hook::g_backend, &DX10Hook::g_mod, &DX10Hook::oWndProc, DX10Hook::hkWndProc},
};

TEST(WindowProcTest, ImGuiFirstThenTheGame) {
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

TEST(WindowProcTest, OpenSettingsWindowKeepsTheInputItWantsFromTheGame) {
    struct Case {
        const char* name;
        bool settingsOpen;
        InputCapture capture;
        std::vector<UINT> kept;
        std::vector<UINT> passed;
    };
    const Case cases[] = {
        {"settings closed", false, {true, true}, {}, {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_MOUSEMOVE}},
        {"text box active",
         true,
         {true, false},
         {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYUP, WM_UNICHAR},
         {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_SIZE}},
        {"pointer over a window",
         true,
         {false, true},
         {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL, WM_MOUSEHWHEEL},
         {WM_KEYDOWN, WM_CHAR, WM_ACTIVATE}},
        {"nothing wanted", true, {false, false}, {}, {WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE}},
        // Raw input, focus, non-client and hover messages are no keyboard or client-area mouse messages.
        {"everything wanted",
         true,
         {true, true},
         {WM_KEYDOWN, WM_LBUTTONUP},
         {WM_INPUT, WM_SETFOCUS, WM_KILLFOCUS, WM_NCMOUSEMOVE, WM_MOUSEHOVER, kMessage}},
    };
    TestWindow window;
    RecordingBackend backend;
    ModRuntime runtime;
    for (const HookUnderTest& hook : hooks) {
        *hook.backend = &backend;
        *hook.mod = &runtime;
        *hook.original = gameProc;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(hook.name) + ": " + c.name);
            runtime.overlay.debugWindowOpen = c.settingsOpen;
            backend.capture = c.capture;
            backend.calls.clear();
            gameMessages.clear();
            std::vector<UINT> all = c.kept;
            all.insert(all.end(), c.passed.begin(), c.passed.end());
            for (UINT msg : all) hook.replacement(window.hwnd, msg, 0, 0);
            EXPECT_EQ(gameMessages, c.passed);
            EXPECT_EQ(backend.calls.size(), all.size()) << "Dear ImGui sees every message";
        }
        *hook.backend = nullptr;
        *hook.mod = nullptr;
        *hook.original = nullptr;
    }
}

}  // namespace
