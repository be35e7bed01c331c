#pragma once
// The stand-in game's threads passing the code sites the plug-in patches, and
// what they print about the registers and flags the sites hand back.

#include <atomic>
#include <cstdint>
#include <thread>

#include "host_image.h"

// Registers loaded for a site pass; the stubs promise to keep all but EAX.
SiteRegisters siteRegisters(std::uint32_t esi, std::uint32_t edi);
bool registersKept(const SiteRegisters& before, const SiteRegisters& after);

// One pass of the voice-line site with ESI = id, printed as "frame N: voice ...".
void passVoiceSite(int frame, std::uint32_t site, std::uint32_t id);
// One pass of the pause or resume site, printed as "frame N: NAME ...".
void passPauseSite(int frame, const char* name, std::uint32_t site, std::uint32_t value);

// A game thread that passes the voice-line site in a loop: as fast as it can
// until the site is patched and a while after, then about once a
// millisecond, so that the plug-in is patching a site in use.
class BusySite {
public:
    static constexpr std::uint32_t kVoiceLine = 0x0B05E000;  // in no subtitle file

    void start(std::uint32_t site);
    // Stops the thread and prints "busy site: passes=N patched=M regs=kept|changed".
    void stop();

private:
    void run(std::uint32_t site);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::uint64_t passes_ = 0;
    std::uint64_t patchedPasses_ = 0;
    std::uint64_t changed_ = 0;
};
