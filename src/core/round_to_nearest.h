#pragma once
// The game may run either floating-point unit in a directed rounding mode.
// While a RoundToNearest lives, the x87 and SSE units round to nearest; its
// end puts the game's rounding modes back. No other field of either control
// register is changed.

class RoundToNearest {
public:
    RoundToNearest();
    ~RoundToNearest();
    RoundToNearest(const RoundToNearest&) = delete;
    RoundToNearest& operator=(const RoundToNearest&) = delete;

private:
    unsigned int mxcsr = 0;
    unsigned int controlWord = 0;  // the runtime's _controlfp_s encoding
};
