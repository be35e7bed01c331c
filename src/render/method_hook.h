#pragma once
// Hooks one method of a COM object's method table with MinHook.

#include <MinHook.h>

// The method in the given slot of the object's table, counted from 0 with
// IUnknown's three methods.
inline void* methodOf(void* comObject, int slot) { return (*static_cast<void***>(comObject))[slot]; }

// Diverts target to detour, leaving the original callable through *original
// (filled before the hook goes live); false on any MinHook failure.
template <class Fn>
bool hookMethod(void* target, Fn detour, Fn* original) {
    return MH_CreateHook(target, reinterpret_cast<void*>(detour), reinterpret_cast<void**>(original)) ==
               MH_OK &&
           MH_EnableHook(target) == MH_OK;
}
