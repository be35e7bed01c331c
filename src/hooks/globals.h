#pragma once
// The host game's two builds: which one we are in, and addresses by build.

// 0 Direct3D 9 build, 1 Direct3D 10 build, 2 unsupported.
extern int g_version;

// Reads the probe words of the loaded executable and sets g_version. A probe
// word that does not lie in committed, readable memory does not match, so the
// probe is safe in any process.
void DetectVersion();

// The Direct3D 9 address in that build, the Direct3D 10 address in that one,
// 0 otherwise.
unsigned ResolveAddr(unsigned dx9Address, unsigned dx10Address);
