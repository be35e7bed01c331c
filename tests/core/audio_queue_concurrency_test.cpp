// Game threads pushing voice lines while the render thread drains the queue.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/audio_system.h"

namespace {

constexpr unsigned int kPushers = 4;
constexpr unsigned int kPerPusher = 250000;

// The pusher in the top byte, its running number (from 1, so never 0) below.
unsigned int identifier(unsigned int pusher, unsigned int n) { return (pusher << 24) | n; }

TEST(AudioQueueConcurrency, NothingLostDuplicatedOrReordered) {
    AudioQueue queue;
    std::vector<std::thread> pushers;
    for (unsigned int p = 0; p < kPushers; ++p)
        pushers.emplace_back([&queue, p] {
            for (unsigned int n = 1; n <= kPerPusher; ++n) queue.push(identifier(p, n));
        });

    // Each pusher's identifiers must come out as 1, 2, 3, ... in turn: a loss,
    // a duplicate or a swap breaks the sequence at once.
    std::vector<unsigned int> next(kPushers, 1);
    unsigned int seen = 0;
    unsigned int faults = 0;
    while (seen < kPushers * kPerPusher) {
        const unsigned int id = queue.pop();
        if (id == 0) {
            std::this_thread::yield();
            continue;
        }
        const unsigned int pusher = id >> 24;
        const unsigned int n = id & 0xFFFFFFu;
        if (pusher >= kPushers || n != next[pusher]) {
            if (++faults <= 5) ADD_FAILURE() << "pusher " << pusher << " sent " << n << " out of turn";
            if (pusher >= kPushers) continue;
        }
        next[pusher] = n + 1;
        ++seen;
    }
    for (std::thread& t : pushers) t.join();

    EXPECT_EQ(faults, 0u);
    for (unsigned int p = 0; p < kPushers; ++p) EXPECT_EQ(next[p], kPerPusher + 1) << "pusher " << p;
    EXPECT_EQ(queue.pop(), 0u);
    EXPECT_TRUE(queue.empty());
}

}  // namespace
