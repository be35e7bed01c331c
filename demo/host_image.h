#pragma once
// The part of the stand-in game that imitates the game's executable image: the
// probe word that tells the plug-in which build it is in, and the three code
// sites it patches (pause, resume, voice line), each holding a short stand-in
// instruction sequence followed by a return to the helper that passes it.

#include <cstdint>
#include <string>

enum class Build { dx9, dx10, none };

struct SiteAddresses {
    std::uint32_t pause;
    std::uint32_t resume;
    std::uint32_t voice;
};

// Fixed addresses of the build; none has no sites.
SiteAddresses sitesOf(Build build);

// Checks that the image covers the probe word and the sites, writes the
// build's probe word and the stand-in code, and makes the code read-and-execute.
// On failure returns false with a one-line reason in error.
bool prepareHostImage(Build build, std::string& error);

// Register file around a pass of a site, in the helper's layout.
struct SiteRegisters {
    std::uint32_t eax, ebx, ecx, edx, esi, edi, ebp, eflags;
};

// Runs the code at a site as the game's own code would reach it, with the
// given registers and flags loaded; regs receives their values after it.
void passSite(std::uint32_t site, SiteRegisters& regs);

// True when the site's first byte is now a jump written over the stand-in code.
bool sitePatched(std::uint32_t site);
