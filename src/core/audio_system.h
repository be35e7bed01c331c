#pragma once
// The voice-line queue that carries identifiers from the game's threads to the
// render thread, and the entry points the generated game patches call.
//
// The queue holds a bounded number of identifiers in storage of its own, so a
// push never allocates: when it is full, the oldest identifier makes room for
// the new one and is counted as dropped (a game thread passing the site in a
// tight loop, or a game that renders no frames for a long while).

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

inline constexpr std::size_t kVoiceLineQueueCapacity = 256;

class AudioQueue {
public:
    explicit AudioQueue(std::size_t capacity = kVoiceLineQueueCapacity);

    void push(unsigned int id);
    // Returns 0 when the queue is empty; a pushed 0 is popped as 0 too.
    unsigned int pop();
    std::size_t size() const;
    bool empty() const;
    void clear();
    // The identifiers dropped since the last call.
    std::size_t takeDropped();

private:
    mutable std::mutex mutex;
    std::vector<unsigned int> slots;  // a ring: `count` identifiers from `front`
    std::size_t front = 0;
    std::size_t count = 0;
    std::size_t dropped = 0;
};

extern AudioQueue g_AudioQueue;

// Written by the pause and resume stubs, possibly from different game threads.
extern std::atomic<bool> gamePaused;

// Called from generated machine code: keep them plain cdecl free functions.
void PushAudioEvent(unsigned int id);
void PausedTrue();
void PausedFalse();
