// Runs in a program linked at 0x10000000, where nothing is committed at the
// probe addresses: reading them unguarded would crash the program.

#include <windows.h>

#include <gtest/gtest.h>

#include "hooks/globals.h"

namespace {

TEST(BuildProbe, UncommittedProbeAddressesDoNotMatch) {
    for (auto address : {0x401376u, 0x4013DFu}) {
        MEMORY_BASIC_INFORMATION info{};
        VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info);
        ASSERT_NE(info.State, static_cast<DWORD>(MEM_COMMIT))
            << std::hex << address << " is committed: the test needs a process where it is not";
    }
    DetectVersion();
    EXPECT_EQ(g_version, 2);
}

}  // namespace
