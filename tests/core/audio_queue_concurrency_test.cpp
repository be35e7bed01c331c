// Game threads pushing voice lines while the render thread drains the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "core/audio_system.h"

namespace {

constexpr unsigned int kPushers = 4;
constexpr unsigned int kPerPusher = 250000;

// The pusher in the top byte, its running number (from 1, so never 0) below.
unsigned int identifier(unsigned int pusher, unsigned int n) { return (pusher << 24) | n; }

// The pushers outrun the popper, so the full queue drops identifiers: none
// may be lost uncounted, popped twice or popped out of order.
TEST(AudioQueueConcurrency, NothingLostUncountedDuplicatedOrReordered) {
    AudioQueue queue;
    std::atomic<unsigned int> pushersDone{0};
    std::vector<std::thread> pushers;
    for (unsigned int p = 0; p < kPushers; ++p)
        pushers.emplace_back([&queue, &pushersDone, p] {
            for (unsigned int n = 1; n <= kPerPusher; ++n) queue.push(identifier(p, n));
            ++pushersDone;
        });

    // Each pusher's identifiers must come out in increasing order: a duplicate
    // or a swap breaks the order at once.
    std::vector<unsigned int> last(kPushers, 0);
    std::size_t popped = 0;
    std::size_t dropped = 0;
    unsigned int faults = 0;
    for (;;) {
        const bool allPushed = pushersDone == kPushers;
        dropped += queue.takeDropped();
        const unsigned int id = queue.pop();
        if (id == 0) {
            if (allPushed) break;
            std::this_thread::yield();
            continue;
        }
        const unsigned int pusher = id >> 24;
        const unsigned int n = id & 0xFFFFFFu;
        if (pusher >= kPushers || n <= last[pusher]) {
            if (++faults <= 5) ADD_FAILURE() << "pusher " << pusher << " sent " << n << " out of turn";
            continue;
        }
        last[pusher] = n;
        ++popped;
    }
    for (std::thread& t : pushers) t.join();
    dropped += queue.takeDropped();

    EXPECT_EQ(faults, 0u);
    EXPECT_EQ(popped + dropped, std::size_t{kPushers} * kPerPusher);
    EXPECT_TRUE(queue.empty());
}

}  // namespace
