#include "core/round_to_nearest.h"

#include <float.h>
#include <xmmintrin.h>

namespace {

constexpr unsigned int kMxcsrRoundingMask = 0x6000;
// Set in the runtime's control word when the x87 and SSE settings differ;
// the rounding field it reports is then not the x87 unit's alone.
constexpr unsigned int kControlWordAmbiguous = 0x80000000;

// The x87 unit's rounding field, in the runtime's _RC_* encoding.
unsigned int x87Rounding() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return (word & 0x0C00u) >> 2;
}

// The SSE intrinsics need the target attribute, which a constructor does not take.
__attribute__((target("sse"))) void enterRoundToNearest(unsigned int& mxcsr, unsigned int& controlWord) {
    mxcsr = _mm_getcsr();
    _controlfp_s(&controlWord, 0, 0);
    if (controlWord & kControlWordAmbiguous) controlWord = (controlWord & ~_MCW_RC) | x87Rounding();
    _mm_setcsr(mxcsr & ~kMxcsrRoundingMask);
    unsigned int unused = 0;
    _controlfp_s(&unused, _RC_NEAR, _MCW_RC);
}

// The runtime's setter rounds both units alike, so the SSE register, which
// may hold another mode than the x87 unit, is loaded last.
__attribute__((target("sse"))) void restoreRounding(unsigned int mxcsr, unsigned int controlWord) {
    unsigned int unused = 0;
    _controlfp_s(&unused, controlWord, _MCW_RC);
    _mm_setcsr(mxcsr);
}

}  // namespace

RoundToNearest::RoundToNearest() { enterRoundToNearest(mxcsr, controlWord); }

RoundToNearest::~RoundToNearest() { restoreRounding(mxcsr, controlWord); }
