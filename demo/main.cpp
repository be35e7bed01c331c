// The stand-in game: a small program that the plug-in takes for either build
// of the game, so that Orvanta.asi can be run, driven and photographed here.
// See demo/README.md for the command line and what it prints.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "demo_options.h"
#include "frame_renderer.h"
#include "host_image.h"
#include "input_relay.h"
#include "message_box_watcher.h"
#include "plugin_threads.h"
#include "png_writer.h"
#include "site_passes.h"

namespace {

// The first call's size counts the terminating null, so the string is one shorter and the second
// call's null lands on the string's own terminator: L"ab" gives size 3 and a two-byte string, and
// a failed conversion (size 0) gives an empty one.
std::string toUtf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring toWide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring text(std::size_t(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), size);
    return text;
}

// Starts at 1 to skip the program's own path; the array from CommandLineToArgvW is freed with
// LocalFree once copied.
std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(toUtf8(argv[i]));
    LocalFree(argv);
    return args;
}

// Characters (WM_CHAR) that reached the game's own window procedure since
// the last frame: what a plug-in's window procedure passed on.
std::atomic<int> charactersReceived{0};

// Shared by every window of the class, so characters posted to the second window count too.
// Returning 0 for WM_CLOSE keeps DefWindowProcW from destroying the window. The counter is atomic
// because under --render-thread this procedure runs on the window's thread while play() reads it
// on the frames' thread.
LRESULT CALLBACK gameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;  // the script decides when the game ends
    if (message == WM_CHAR) ++charactersReceived;
    return DefWindowProcW(window, message, wParam, lParam);
}

void bringToFront(HWND window) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
}

constexpr const wchar_t* kWindowClass = L"OrvantaStandInGame";

void registerWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = gameWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
}

HWND createWindow(const wchar_t* title, int width, int height) {
    // A borderless popup at the screen's top-left corner, so the window and its client area have
    // the given size.
    HWND window = CreateWindowExW(0, kWindowClass, title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) bringToFront(window);
    return window;
}

// Shows a small window in front and closes it, as a game's splash screen
// does: afterwards no window at all is in front, where Wine would otherwise
// count its desktop window as the one in front.
HWND leaveNothingInFront() {
    if (HWND splash = createWindow(L"Orvanta stand-in splash", 64, 64)) DestroyWindow(splash);
    // Returns whatever is in front now, or null when nothing is; main() checks which process owns
    // it.
    return GetForegroundWindow();
}

// Drains without waiting. PeekMessageW with no window handle takes only the calling thread's
// messages, so under --render-thread, where the window belongs to the main thread, this handles
// only the frames' thread's own queue.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Counter ticks scaled to milliseconds: with a frequency of 10,000,000 per second, a
    // difference of 50,000 ticks gives 5 ms.
    return double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Processor time of the whole process (all its threads), in milliseconds.
double processCpuMilliseconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // FILETIME counts 100-nanosecond units, hence the division by 10,000: 250,000 units of kernel
    // plus user time are 25 ms.
    return double(ticks(kernel) + ticks(user)) / 10000.0;
}

// Wall-clock time of each timed frame, and the processor time they took
// together: on a loaded machine the latter varies far less.
struct FrameTimes {
    std::vector<double> ms;
    double cpuMs = 0;

    void print() const {
        if (ms.empty()) {
            std::printf("stats: frames=0\n");
            return;
        }
        // Percentiles are read from a sorted copy by index, without interpolation: with 25 frames
        // p10 is sorted[2], the median sorted[12] and p90 sorted[22]. cpu_mean_ms spreads the
        // summed processor time over the same count.
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double value : sorted) sum += value;
        const double count = double(sorted.size());
        std::printf(
            "stats: frames=%zu mean_ms=%.2f p10_ms=%.2f median_ms=%.2f p90_ms=%.2f max_ms=%.2f "
            "cpu_mean_ms=%.2f\n",
            sorted.size(), sum / count, sorted[sorted.size() / 10], sorted[sorted.size() / 2],
            sorted[sorted.size() * 9 / 10], sorted.back(), cpuMs / count);
    }
};

class Game {
public:
    Game(const DemoOptions& options, HWND window, FrameRenderer& renderer, InputRelay& input)
        : options_(options),
          window_(window),
          renderer_(renderer),
          input_(input),
          width_(options.width),
          height_(options.height) {}

    // Renders until the plug-in's hook is on the end-of-frame method.
    void waitForHook() {
        // GetTickCount differences are unsigned, so the timeout still holds across the counter's
        // wrap. These frames carry no captures, and messages are pumped before each one.
        const DWORD start = GetTickCount();
        int frames = 0;
        std::vector<FrameCapture> none;
        while (!renderer_.endOfFrameHooked()) {
            if (GetTickCount() - start > DWORD(options_.hookTimeoutSeconds) * 1000) {
                std::printf("demo: no hook after %d frames\n", frames);
                return;
            }
            pumpMessages();
            renderer_.frame(options_.clearColor, none);
            ++frames;
        }
        std::printf("demo: hook in place after %d frames\n", frames);
    }

    void play() {
        FrameTimes times;
        // Frames count from 1. A frame's events run in script order before it is drawn, and all
        // its png events share one capture per source, so two pngs of the same source read it back
        // only once.
        for (int frame = 1; frame <= options_.frames; ++frame) {
            bool timed = frame >= options_.statsFrom;
            std::vector<FrameCapture> captures;
            std::vector<const DemoEvent*> pngs;
            for (const DemoEvent& event : options_.events) {
                if (event.frame != frame) continue;
                if (event.kind == EventKind::png) {
                    pngs.push_back(&event);
                    if (!wanted(captures, event.source)) captures.push_back({event.source, {}});
                    // A frame with a read-back is left out of the timings.
                    timed = false;
                } else {
                    // Frames with a sleep, reset or recreate are not timed either, nor any frame
                    // before statsFrom.
                    timed = timed && event.kind != EventKind::sleep && event.kind != EventKind::reset &&
                            event.kind != EventKind::recreate;
                    run(frame, event);
                }
            }
            pumpMessages();
            // Read after pumpMessages, so characters posted by this frame's events and dispatched
            // by then count for this frame; exchange clears the count in the same step.
            if (const int characters = charactersReceived.exchange(0); characters > 0)
                std::printf("frame %d: game window got %d characters\n", frame, characters);
            LARGE_INTEGER start;
            // Only the renderer's frame call is timed, not the events or the message pump before
            // it.
            QueryPerformanceCounter(&start);
            const double cpuStart = processCpuMilliseconds();
            const bool ok = renderer_.frame(options_.clearColor, captures);
            if (timed) {
                times.ms.push_back(millisecondsSince(start));
                times.cpuMs += processCpuMilliseconds() - cpuStart;
            }
            if (!ok) std::printf("frame %d: frame failed\n", frame);
            // releaseOldDevice() returns -1 unless recreate() kept a reference, so this line
            // appears only after a recreate.
            if (const long left = renderer_.releaseOldDevice(); left >= 0)
                std::printf("frame %d: old device released, %ld references left\n", frame, left);
            // Saved after the frame so the captures are filled; wanted() cannot return null here
            // because every png's source was added above.
            for (const DemoEvent* event : pngs) save(frame, *event, *wanted(captures, event->source));
            std::fflush(stdout);
        }
        times.print();
    }

private:
    void run(int frame, const DemoEvent& event) {
        // For Build::none every site is 0, but play() never runs for that build.
        const SiteAddresses sites = sitesOf(options_.build);
        switch (event.kind) {
            case EventKind::voice:
                passVoiceSite(frame, sites.voice, event.value);
                break;
            case EventKind::pause:
                passPauseSite(frame, "pause", sites.pause, event.value);
                break;
            case EventKind::resume:
                passPauseSite(frame, "resume", sites.resume, event.value);
                break;
            case EventKind::f1:
                input_.give(event);
                std::printf("frame %d: key F1\n", frame);
                break;
            case EventKind::key:
                input_.give(event);
                std::printf("frame %d: key %u\n", frame, event.value);
                break;
            case EventKind::copy: {
                // FALSE lets the copy overwrite an existing target.
                const bool ok = CopyFileA(event.text.c_str(), event.target.c_str(), FALSE) != 0;
                std::printf("frame %d: copy %s %s %s\n", frame, event.text.c_str(), event.target.c_str(),
                            ok ? "ok" : "failed");
                break;
            }
            case EventKind::reset: {
                // A held reset keeps the current size and only reports whether the call went
                // through anyway.
                if (event.held) {
                    const bool ok = renderer_.resetWhileHolding();
                    std::printf("frame %d: reset held %s\n", frame, ok ? "ok" : "failed");
                    break;
                }
                // x > 0 means the event gives a new size: the window is resized first and the size
                // is kept in width_ and height_ for later resets; otherwise the device is reset at
                // the last size.
                if (event.x > 0) {
                    width_ = event.x;
                    height_ = event.y;
                    SetWindowPos(window_, nullptr, 0, 0, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
                }
                const bool ok = renderer_.reset(width_, height_);
                std::printf("frame %d: reset %dx%d %s\n", frame, width_, height_, ok ? "ok" : "failed");
                break;
            }
            case EventKind::recreate: {
                std::string error;
                const bool ok = renderer_.recreate(error);
                std::printf("frame %d: recreate %s%s\n", frame, ok ? "ok" : "failed: ", error.c_str());
                break;
            }
            case EventKind::sleep:
                // Blocks the thread that draws, before the frame's timing starts.
                Sleep(event.value);
                std::printf("frame %d: sleep %u ms\n", frame, event.value);
                break;
            case EventKind::type:
                input_.give(event);
                std::printf("frame %d: type \"%s\"\n", frame, event.text.c_str());
                break;
            case EventKind::click:
                input_.give(event);
                std::printf("frame %d: click %d,%d\n", frame, event.x, event.y);
                break;
            case EventKind::png:
                break;
        }
    }

    void save(int frame, const DemoEvent& event, const RgbImage& image) {
        // The png's name is the event's text, placed under outDir.
        const std::string path = options_.outDir + "\\" + event.text + ".png";
        // An image the renderer could not read stays empty and is reported as failed without
        // writing a file.
        const bool ok = !image.pixels.empty() && writePng(path, image);
        std::printf("frame %d: png %s%s\n", frame, path.c_str(), ok ? "" : " failed");
    }

    const DemoOptions& options_;
    HWND window_;
    FrameRenderer& renderer_;
    InputRelay& input_;
    int width_;
    int height_;
};

// The second window: a quarter of the game window's size, in the screen's
// bottom-right corner, shown without taking the front from the game window.
HWND createSecondWindow(int width, int height) {
    // Clamped at 0 so a window larger than the screen starts at its edge; a 640x360 window on a
    // 1920x1080 screen sits at 1280,720.
    const int x = std::max(0, GetSystemMetrics(SM_CXSCREEN) - width);
    const int y = std::max(0, GetSystemMetrics(SM_CYSCREEN) - height);
    HWND window = CreateWindowExW(0, kWindowClass, L"Orvanta stand-in second view", WS_POPUP, x, y, width,
                                  height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// Creates the device and plays the script; false when the device cannot be made.
bool playScript(const DemoOptions& options, HWND window, HWND secondWindow, InputRelay& input) {
    // Any build other than dx9 gets the Direct3D 10 renderer; main() calls this only for dx9 and
    // dx10.
    auto renderer = options.build == Build::dx9 ? makeD3D9Renderer() : makeD3D10Renderer();
    // The second swap chain is half the game window's width and height, at least 1 each, matching
    // the size main() gave that window; a width of 1 gives 0 and is raised to 1.
    RendererSetup setup{window,
                        options.width,
                        options.height,
                        options.passes,
                        secondWindow,
                        std::max(1, options.width / 2),
                        std::max(1, options.height / 2)};
    std::string error;
    if (!renderer->create(setup, error)) {
        std::printf("demo: %s\n", error.c_str());
        return false;
    }
    Game game(options, window, *renderer, input);
    // Without the plug-in there is no hook to wait for, so the script starts at once.
    if (options.loadPlugin) game.waitForHook();
    game.play();
    return true;
}

}  // namespace

int main() {
    // The plug-in prints through the same C runtime: unbuffered output keeps
    // its lines in order with ours.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    DemoOptions options;
    std::string error;
    if (!parseDemoOptions(commandLineArguments(), options, error)) {
        std::fprintf(stderr, "orvanta_demo: %s\n%s", error.c_str(), usageText());
        // Exit codes: 2 for a bad command line, 3 when the image, window or plug-in cannot be set
        // up, 4 when the device cannot be made.
        return 2;
    }
    // Indexed in the enum's order: dx9, dx10, none.
    static const char* const kBuildNames[] = {"dx9", "dx10", "none"};
    std::printf("demo: build %s, window %dx%d, plug-in %s\n", kBuildNames[int(options.build)], options.width,
                options.height, options.loadPlugin ? options.plugin.c_str() : "(not loaded)");

    // Done before any window or the plug-in exists, so the probe word and site code are in place
    // when the plug-in first looks.
    if (!prepareHostImage(options.build, error)) {
        std::printf("demo: host image: %s\n", error.c_str());
        return 3;
    }
    registerWindowClass();
    HWND window = nullptr;
    // With noForeground the game window is made only after the plug-in's start-up; the report says
    // what stands in front meanwhile.
    if (options.noForeground) {
        const HWND front = leaveNothingInFront();
        DWORD owner = 0;
        if (front) GetWindowThreadProcessId(front, &owner);
        if (!front)
            std::printf("demo: no window in front\n");
        else if (owner != GetCurrentProcessId())
            std::printf("demo: a window of another program in front\n");
        else
            std::printf("demo: window 0x%p of this program still in front\n", static_cast<void*>(front));
    } else {
        window = createWindow(L"Orvanta stand-in game", options.width, options.height);
        if (!window) {
            std::printf("demo: CreateWindow failed, error %lu\n", GetLastError());
            return 3;
        }
    }

    // Started before the plug-in loads so no box it shows is missed. Every exit below stops it and
    // busySite, since destroying the watcher's std::thread while still joinable would end the
    // program.
    MessageBoxWatcher boxes;
    boxes.start();
    BusySite busySite;
    if (options.busySite) busySite.start(sitesOf(options.build).voice);
    // Taken before LoadLibraryW, so any thread not in this list afterwards was started once the
    // plug-in began loading.
    const std::vector<DWORD> threadsBefore = threadsOfThisProcess();
    if (options.loadPlugin) {
        if (!LoadLibraryW(toWide(options.plugin).c_str())) {
            std::printf("demo: LoadLibrary failed, error %lu\n", GetLastError());
            busySite.stop();
            boxes.stop();
            return 3;
        }
        std::printf("demo: plug-in loaded\n");
    }
    if (options.noForeground) {
        // The plug-in's start-up runs with no window of this program, then the game window appears.
        const bool ended = waitForANewThreadToEnd(threadsBefore, DWORD(options.hookTimeoutSeconds) * 1000);
        std::printf("demo: %s\n", ended ? "a thread of the plug-in ended" : "no thread of the plug-in ended");
        window = createWindow(L"Orvanta stand-in game", options.width, options.height);
        if (!window) {
            std::printf("demo: CreateWindow failed, error %lu\n", GetLastError());
            busySite.stop();
            boxes.stop();
            return 3;
        }
    }

    if (options.build == Build::none) {
        // No frames: wait for the plug-in's verdict, and a while longer for any second box.
        if (options.loadPlugin) boxes.waitForFirst(10000);
        Sleep(2000);
    } else {
        const HWND secondWindow = options.secondWindow ? createSecondWindow(std::max(1, options.width / 2),
                                                                            std::max(1, options.height / 2))
                                                       : nullptr;
        InputRelay input(window);
        bool played = true;
        if (options.renderThread) {
            // This thread keeps the window's messages and the player's input; the frames run on another.
            input.useWindowThread();
            // Must follow useWindowThread() so give() posts to this thread from the first event;
            // played is read only after join(), which orders the write before it.
            std::thread frames([&] {
                played = playScript(options, window, secondWindow, input);
                // Posting WM_QUIT ends runWindowThread() below, so the join can return once the
                // script is done or the device could not be made.
                input.stop();
            });
            input.runWindowThread();
            frames.join();
        } else {
            played = playScript(options, window, secondWindow, input);
        }
        if (!played) {
            busySite.stop();
            boxes.stop();
            return 4;
        }
    }
    // The watcher keeps running until here, so boxes shown while the script played are counted
    // too.
    busySite.stop();

    boxes.stop();
    std::printf("message boxes: %d\n", boxes.count());
    std::printf("demo: end\n");
    return 0;
}
