// Opens a range of host code for writing and closes it again.

#include "hooks/patcher.h"

namespace {

// [0]: the protection the last Unprotect_internal replaced;
// [1]: the protection the last Protect_internal replaced (unused).
DWORD protect[2] = {0, 0};

}  // namespace

BOOL Unprotect_internal(void* address, unsigned size) {
    return VirtualProtect(address, size, PAGE_EXECUTE_READWRITE, &protect[0]);
}

BOOL Protect_internal(void* address, unsigned size) {
    return VirtualProtect(address, size, protect[0], &protect[1]);
}
