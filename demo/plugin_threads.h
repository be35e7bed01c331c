#pragma once
// Watches the threads that loading the plug-in starts, so that the stand-in
// game can wait for the plug-in's start-up work without a window of its own.

#include <windows.h>

#include <vector>

// Identifiers of the threads of this process now.
std::vector<DWORD> threadsOfThisProcess();

// Waits until one of the threads of this process that are not in before has
// ended; false when there is none or none ended in time.
bool waitForANewThreadToEnd(const std::vector<DWORD>& before, DWORD milliseconds);
