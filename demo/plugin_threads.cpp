/*
 * Finds the threads that appear in this process after a snapshot and waits for one of them to end.
 * A caller records threadsOfThisProcess() before loading something, then hands that list to
 * waitForANewThreadToEnd, which treats every thread not in it as new.
 */
#include "plugin_threads.h"

#include <tlhelp32.h>

#include <algorithm>

std::vector<DWORD> threadsOfThisProcess() {
    std::vector<DWORD> ids;
    // A thread snapshot lists the threads of every process whatever the process argument, hence
    // the owner filter below.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return ids;
}

bool waitForANewThreadToEnd(const std::vector<DWORD>& before, DWORD milliseconds) {
    // The plug-in's start-up thread may already have started others (its
    // Direct3D runtime's): whichever ends first, the start-up work that
    // matters here is behind it.
    std::vector<HANDLE> threads;
    for (DWORD id : threadsOfThisProcess()) {
        if (std::find(before.begin(), before.end(), id) != before.end()) continue;
        if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id)) threads.push_back(thread);
    }
    // An empty list, or one larger than MAXIMUM_WAIT_OBJECTS, returns false without waiting; with
    // bWaitAll FALSE, any result below WAIT_OBJECT_0 plus the count names a thread that ended,
    // while a timeout or a failure lies above it.
    const bool ended = !threads.empty() && threads.size() <= MAXIMUM_WAIT_OBJECTS &&
                       WaitForMultipleObjects(DWORD(threads.size()), threads.data(), FALSE, milliseconds) <
                           WAIT_OBJECT_0 + threads.size();
    for (HANDLE thread : threads) CloseHandle(thread);
    return ended;
}
