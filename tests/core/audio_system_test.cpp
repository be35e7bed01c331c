// The voice-line queue and the entry points the game patches call.
#include <gtest/gtest.h>

#include <vector>

#include "core/audio_system.h"

namespace {

// Pops exactly `pops` times even past the end, so each pop beyond the stored items records the 0
// an empty queue returns.
std::vector<unsigned int> drain(AudioQueue& queue, int pops) {
    std::vector<unsigned int> popped;
    for (int i = 0; i < pops; ++i) popped.push_back(queue.pop());
    return popped;
}

TEST(AudioQueue, PopsInArrivalOrderThenZero) {
    AudioQueue queue;
    EXPECT_EQ(queue.pop(), 0u);
    EXPECT_TRUE(queue.empty());
    // Repeats and 0xFFFFFFFF are ordinary identifiers: nothing is merged or treated as a marker.
    for (unsigned int id : {7u, 9u, 7u, 7u, 0xFFFFFFFFu}) queue.push(id);
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(drain(queue, 6), (std::vector<unsigned int>{7, 9, 7, 7, 0xFFFFFFFF, 0}));
    EXPECT_TRUE(queue.empty());
}

// A pushed 0 pops just like the 0 of an empty queue, so only empty() tells the two apart.
TEST(AudioQueue, PushedZeroIsConsumedLikeAnyOther) {
    AudioQueue queue;
    queue.push(0);
    queue.push(5);
    EXPECT_EQ(queue.pop(), 0u);
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(queue.pop(), 5u);
}

TEST(AudioQueue, ClearDropsEverything) {
    AudioQueue queue;
    for (unsigned int id = 1; id <= 1000; ++id) queue.push(id);
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.pop(), 0u);
    queue.push(3);
    EXPECT_EQ(queue.pop(), 3u);
}

TEST(AudioQueue, FullQueueDropsTheOldestAndCountsThem) {
    // With room for 3, pushing 1 to 5 drops 1 and 2, the oldest, and keeps 3, 4 and 5.
    AudioQueue queue(3);
    for (unsigned int id = 1; id <= 5; ++id) queue.push(id);
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.takeDropped(), 2u);
    EXPECT_EQ(queue.takeDropped(), 0u) << "counted once";
    EXPECT_EQ(drain(queue, 4), (std::vector<unsigned int>{3, 4, 5, 0}));
    // Four more into a ring of 3 drops the oldest, 6, and keeps 7, 8 and 9.
    for (unsigned int id = 6; id <= 9; ++id) queue.push(id);  // round the ring again
    EXPECT_EQ(drain(queue, 4), (std::vector<unsigned int>{7, 8, 9, 0}));

    AudioQueue standard;
    for (unsigned int id = 1; id <= 300; ++id) standard.push(id);
    EXPECT_EQ(standard.size(), kVoiceLineQueueCapacity);
    EXPECT_EQ(standard.takeDropped(), 300 - kVoiceLineQueueCapacity);
    // The first identifier kept is the oldest surviving one: 300 minus the capacity, plus 1.
    EXPECT_EQ(standard.pop(), 300 - kVoiceLineQueueCapacity + 1);
}

TEST(AudioEntryPoints, PushAudioEventFeedsTheGlobalQueue) {
    // The global queue lives for the whole process, so it is cleared before counting on its
    // contents.
    g_AudioQueue.clear();
    PushAudioEvent(0x1A000123u);
    PushAudioEvent(0);
    EXPECT_EQ(drain(g_AudioQueue, 3), (std::vector<unsigned int>{0x1A000123u, 0, 0}));
    EXPECT_TRUE(g_AudioQueue.empty());
}

TEST(AudioEntryPoints, PauseAndResumeSetTheFlag) {
    // The flag is global, so the test first sets a known state; two pauses need only one resume.
    PausedFalse();
    EXPECT_FALSE(gamePaused);
    PausedTrue();
    PausedTrue();
    EXPECT_TRUE(gamePaused);
    PausedFalse();
    EXPECT_FALSE(gamePaused);
    PausedFalse();
    EXPECT_FALSE(gamePaused);
}

}  // namespace
