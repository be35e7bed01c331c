// Suspending the other threads follows what inline-hooking libraries do: list
// the threads first (which allocates), then suspend them, read each one's
// instruction pointer, write, and resume. Nothing between the first suspension
// and the last resumption allocates, locks or logs, since a suspended thread
// may hold the heap's or the runtime's lock.

#include "hooks/code_writer.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Each try takes a while where threads are suspended slowly (under emulation,
// a tenth of a second): the tries are bounded by time, not by count.
constexpr int kLeastTries = 3;
constexpr ULONGLONG kTryingMs = 500;
constexpr DWORD kPauseBetweenTriesMs = 2;

std::vector<DWORD> otherThreadsOfThisProcess() {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self)
            ids.push_back(entry.th32ThreadID);
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return ids;
}

// The threads suspended for one try; resumed when it ends.
class SuspendedThreads {
public:
    explicit SuspendedThreads(const std::vector<DWORD>& ids) {
        handles_.reserve(ids.size());
        for (DWORD id : ids) {
            HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, id);
            if (!thread) continue;  // ended since it was listed
            if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
                CloseHandle(thread);
                continue;
            }
            handles_.push_back(thread);
        }
    }
    ~SuspendedThreads() {
        for (HANDLE thread : handles_) {
            ResumeThread(thread);
            CloseHandle(thread);
        }
    }
    SuspendedThreads(const SuspendedThreads&) = delete;
    SuspendedThreads& operator=(const SuspendedThreads&) = delete;

    // Whether a thread's next instruction lies past the range's first byte
    // and before its end. Reading the context also waits until the
    // suspension has taken effect.
    bool anyInside(std::uintptr_t first, std::uintptr_t end) const {
        for (HANDLE thread : handles_) {
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            if (!GetThreadContext(thread, &context)) continue;
            const std::uintptr_t next = context.Eip;
            if (next > first && next < end) return true;
        }
        return false;
    }

private:
    std::vector<HANDLE> handles_;
};

}  // namespace

bool WriteCodeWithThreadsStopped(void* address, const void* bytes, unsigned size) {
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    const ULONGLONG start = GetTickCount64();
    for (int attempt = 0; attempt < kLeastTries || GetTickCount64() - start < kTryingMs; ++attempt) {
        const std::vector<DWORD> ids = otherThreadsOfThisProcess();
        {
            const SuspendedThreads threads(ids);
            if (!threads.anyInside(first, first + size)) {
                std::memcpy(address, bytes, size);
                FlushInstructionCache(GetCurrentProcess(), address, size);
                return true;
            }
        }
        Sleep(kPauseBetweenTriesMs);
    }
    return false;
}
