// The replaced procedure of the game window, in both hooks: every message is
// offered to the overlay first, and what the overlay does not handle reaches
// the game, except the input that the open settings window wants. The input
// itself goes from the window's thread to Dear ImGui on the render thread.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <thread>

#include "core/mod_runtime.h"
#include "hook_test_support.h"
#include "render/dx10_hook.h"
#include "render/dx9_hook.h"
#include "render/input_handover.h"
#include "render/window_subclass.h"

namespace {

constexpr UINT kMessage = WM_USER + 7;
int gameProcCalls = 0;
std::vector<UINT> gameMessages;
// Plays the game's own procedure behind the hooks: it records each call and returns 42 only for
// kMessage.
LRESULT CALLBACK gameProc(HWND, UINT msg, WPARAM, LPARAM) {
    ++gameProcCalls;
    gameMessages.push_back(msg);
    return msg == kMessage ? 42 : 0;
}

// One hook's global state reached through pointers, so the same table of cases runs unchanged
// against both the DX9 and the DX10 hook.
struct HookUnderTest {
    const char* name;
    IRendererBackend** backend;
    WNDPROC* original;
    WNDPROC replacement;
};

const HookUnderTest hooks[] = {
    {"DX9Hook", &DX9Hook::g_backend, &DX9Hook::oWndProc, DX9Hook::hkWndProc},
    {"DX10Hook", &DX10Hook::g_backend, &DX10Hook::oWndProc, DX10Hook::hkWndProc},
};

TEST(WindowProcTest, OverlayFirstThenTheGame) {
    struct Case {
        const char* name;
        bool withBackend;
        long handled;
        bool withGameProc;
        LRESULT result;
        int gameCalls;
    };
    // An overlay answer of 5 comes back as 1 and the game never runs. An answer of 0 lets the
    // game's 42 through. With no backend the game still gets the message. With no game procedure,
    // DefWindowProcA answers this private message with 0.
    const Case cases[] = {
        {"handled by the overlay", true, 5, true, 1, 0},
        {"not handled", true, 0, true, 42, 1},
        {"before the backend is set", false, 0, true, 42, 1},
        {"no previous procedure", true, 0, false, 0, 0},  // DefWindowProcA
    };
    // One window and one backend serve every hook and case, so each case first resets the counters
    // and both of the hook's globals.
    TestWindow window;
    RecordingBackend backend;
    // Each hook's globals go back to null after its cases, so the next hook and later tests start
    // without a backend or an original procedure.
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
            // The overlay is asked exactly once whenever a backend is set, whatever it answers.
            EXPECT_EQ(backend.calls.size(), c.withBackend ? 1u : 0u);
        }
        *hook.backend = nullptr;
        *hook.original = nullptr;
    }
}

TEST(WindowProcTest, OpenSettingsWindowKeepsTheInputItWantsFromTheGame) {
    struct Case {
        const char* name;
        InputCapture capture;
        std::vector<UINT> kept;
        std::vector<UINT> passed;
    };
    // Keyboard capture keeps key and character messages, system ones included. Mouse capture keeps
    // client-area mouse messages and both wheels. The other listed messages pass to the game.
    const Case cases[] = {
        {"nothing wanted (or the settings window closed)",
         {false, false},
         {},
         {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_MOUSEMOVE}},
        {"text box active",
         {true, false},
         {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYUP, WM_UNICHAR},
         {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_SIZE}},
        {"pointer over a window",
         {false, true},
         {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL, WM_MOUSEHWHEEL},
         {WM_KEYDOWN, WM_CHAR, WM_ACTIVATE}},
        // Raw input, focus, non-client and hover messages are no keyboard or client-area mouse messages.
        {"everything wanted",
         {true, true},
         {WM_KEYDOWN, WM_LBUTTONUP},
         {WM_INPUT, WM_SETFOCUS, WM_KILLFOCUS, WM_NCMOUSEMOVE, WM_MOUSEHOVER, kMessage}},
    };
    TestWindow window;
    RecordingBackend backend;
    for (const HookUnderTest& hook : hooks) {
        *hook.backend = &backend;
        *hook.original = gameProc;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(hook.name) + ": " + c.name);
            backend.capture = c.capture;
            backend.calls.clear();
            gameMessages.clear();
            // Kept messages are sent first and passed ones after, so if nothing is swallowed by
            // mistake the game's list equals the passed list in the same order.
            std::vector<UINT> all = c.kept;
            all.insert(all.end(), c.passed.begin(), c.passed.end());
            for (UINT msg : all) hook.replacement(window.hwnd, msg, 0, 0);
            EXPECT_EQ(gameMessages, c.passed);
            EXPECT_EQ(backend.calls.size(), all.size()) << "the overlay is offered every message";
        }
        *hook.backend = nullptr;
        *hook.original = nullptr;
    }
}

// Two distinct procedures that only forward to DefWindowProcA, so the windows keep working while
// the addresses show which procedure is installed.
LRESULT CALLBACK overlayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK laterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The overlay moving between windows: each gets its own procedure back, a
// second replacement (a move tried again) does not take ours for the
// window's own, and a procedure put in after ours is not undone.
TEST(WindowSubclassTest, WindowsKeepTheirOwnProcedureAcrossMoves) {
    TestWindow first;
    TestWindow second;
    // GWL_WNDPROC is declared only for 32-bit builds, where a LONG can hold the procedure pointer.
    const auto procedureOf = [](HWND hwnd) {
        return reinterpret_cast<WNDPROC>(GetWindowLongA(hwnd, GWL_WNDPROC));
    };
    const WNDPROC own = procedureOf(first.hwnd);
    WindowSubclass windows;

    EXPECT_EQ(windows.replace(first.hwnd, overlayProc), own);
    // With overlayProc already in place, the second replace must still hand back the window's own
    // procedure, never overlayProc itself.
    EXPECT_EQ(windows.replace(first.hwnd, overlayProc), own) << "tried again";
    EXPECT_EQ(procedureOf(first.hwnd), overlayProc);
    windows.restore(first.hwnd, overlayProc);
    EXPECT_EQ(procedureOf(first.hwnd), own);
    EXPECT_EQ(windows.originalOf(first.hwnd), own) << "still known for a late message";

    windows.replace(second.hwnd, overlayProc);
    SetWindowLongA(second.hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(laterProc));
    // The window no longer carries overlayProc, so restore must leave laterProc installed.
    windows.restore(second.hwnd, overlayProc);
    EXPECT_EQ(procedureOf(second.hwnd), laterProc);
}

// A Dear ImGui context that writes no imgui.ini.
void createContext() {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
}

// Dear ImGui's input queue, as the render thread's frame will read it.
std::vector<ImGuiInputEvent> queuedInput() {
    // Reads the internal queue declared in imgui_internal.h. The events are copied, so clearing
    // the queue later does not change them.
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    return {context.InputEventsQueue.begin(), context.InputEventsQueue.end()};
}

TEST(InputHandoverTest, WindowThreadInputReachesDearImGuiOnlyWhenTheRenderThreadFeedsIt) {
    createContext();
    TestWindow window;
    TestWindow otherWindow;
    InputHandover input;
    // Only messages for the followed window are taken; the one for otherWindow below is dropped.
    input.follow(window.hwnd);

    // The offers run on a second thread, standing for the window's thread, and all of them have
    // finished once join returns.
    std::thread windowThread([&] {
        input.offer(window.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
        input.offer(window.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(17, 97));  // replaces the move before
        input.offer(window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(17, 97));
        input.offer(otherWindow.hwnd, WM_CHAR, 'x', 1);  // not the game window's
        input.offer(window.hwnd, WM_SIZE, 0, 0);         // no input
        input.offer(window.hwnd, WM_CHAR, 'a', 1);
        input.offer(window.hwnd, WM_KEYDOWN, VK_LEFT, 1);
    });
    windowThread.join();
    EXPECT_TRUE(queuedInput().empty()) << "Dear ImGui touched on the window's thread";

    // feed runs on the test thread, standing for the render thread, and moves the handed-over
    // input into Dear ImGui's queue.
    input.feed(ImGui::GetIO());
    // Among key events only the left arrow is kept, so the check does not depend on any other key
    // events that feed may add.
    std::vector<ImGuiInputEventType> types;
    for (const ImGuiInputEvent& event : queuedInput())
        if (event.Type != ImGuiInputEventType_Key || event.Key.Key == ImGuiKey_LeftArrow)
            types.push_back(event.Type);
    // One position stands for the two moves, followed by the button, the text 'a' and the arrow
    // key. The other window's 'x' and WM_SIZE add nothing.
    EXPECT_EQ(types,
              (std::vector<ImGuiInputEventType>{ImGuiInputEventType_MousePos, ImGuiInputEventType_MouseButton,
                                                ImGuiInputEventType_Text, ImGuiInputEventType_Key}));
    const std::vector<ImGuiInputEvent> events = queuedInput();
    EXPECT_EQ(events[0].MousePos.PosX, 17.0f);
    EXPECT_EQ(events[0].MousePos.PosY, 97.0f);
    EXPECT_EQ(events[2].Text.Char, 'a');

    // Fed once: the queue is empty afterwards.
    ImGui::GetCurrentContext()->InputEventsQueue.resize(0);
    // The queue was emptied by hand first, so an empty queue now shows that the first feed drained
    // the handover.
    input.feed(ImGui::GetIO());
    EXPECT_TRUE(queuedInput().empty());
    ImGui::DestroyContext();
}

TEST(InputHandoverTest, QueueKeepsTheNewestEventsUpToItsBound) {
    TestWindow window;
    InputHandover input;
    input.follow(window.hwnd);
    const int extra = 10;
    for (int i = 0; i < int(InputHandover::kCapacity) + extra; ++i)
        input.offer(window.hwnd, WM_CHAR, WPARAM('a' + i % 26), 1);
    EXPECT_EQ(input.dropped(), std::uint64_t(extra));

    // The context is made only after all the offers, so offering needs no Dear ImGui context.
    createContext();
    input.feed(ImGui::GetIO());
    const std::vector<ImGuiInputEvent> events = queuedInput();
    ASSERT_EQ(events.size(), InputHandover::kCapacity);
    // The characters cycle through 'a' to 'z' by i % 26, so the oldest survivor, offer number 10,
    // is 'a' + 10, the letter k.
    EXPECT_EQ(events.front().Text.Char, unsigned('a' + extra % 26)) << "the oldest are dropped";
    ImGui::DestroyContext();
}

TEST(InputHandoverTest, PublishedCaptureAppliesToTheFollowedWindowWhileTheSettingsWindowIsOpen) {
    createContext();
    TestWindow window;
    InputHandover input;
    input.follow(window.hwnd);
    ImGuiIO& io = ImGui::GetIO();
    io.WantCaptureKeyboard = true;
    io.WantCaptureMouse = true;

    // With the settings window closed nothing is captured, even though io wants both keyboard and
    // mouse.
    input.publish(false, io);
    EXPECT_FALSE(input.capture(window.hwnd).keyboard);
    input.publish(true, io);
    EXPECT_TRUE(input.capture(window.hwnd).keyboard);
    EXPECT_TRUE(input.capture(window.hwnd).mouse);
    EXPECT_FALSE(input.capture(nullptr).mouse) << "another window";
    input.follow(nullptr);
    // Now nullptr is the followed window, so false shows that follow reset the published capture
    // itself.
    EXPECT_FALSE(input.capture(nullptr).mouse) << "forgotten when the overlay moves";
    ImGui::DestroyContext();
}

}  // namespace
