// Proves the portable library links and runs in both worlds.
#include <gtest/gtest.h>

#include "core/audio_system.h"

TEST(CoreSmoke, QueueRoundTrip) {
    AudioQueue queue;
    queue.push(7);
    queue.push(9);
    EXPECT_EQ(queue.pop(), 7u);
    EXPECT_EQ(queue.pop(), 9u);
    EXPECT_EQ(queue.pop(), 0u);
}
