#pragma once
// Opens a range of host code for writing and closes it again. The saved
// protection is one word for the whole process: never nest the brackets.
// Both return VirtualProtect's result (nonzero on success).

#include <windows.h>

BOOL Unprotect_internal(void* address, unsigned size);
BOOL Protect_internal(void* address, unsigned size);
