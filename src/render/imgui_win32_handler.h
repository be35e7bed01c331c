#pragma once
// Dear ImGui's Win32 message handler; its header leaves the declaration to us
// so that it does not drag <windows.h> in.

#include <windows.h>

extern LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
