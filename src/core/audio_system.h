#pragma once
// The voice-line queue that carries identifiers from the game's threads to the
// render thread, and the entry points the generated game patches call.

#include <atomic>
#include <deque>
#include <mutex>

class AudioQueue {
public:
    void push(unsigned int id);
    // Returns 0 when the queue is empty; a pushed 0 is popped as 0 too.
    unsigned int pop();
    bool empty() const;
    void clear();

private:
    std::deque<unsigned int> queue;
    mutable std::mutex mutex;
};

extern AudioQueue g_AudioQueue;

// Written by the pause and resume stubs, possibly from different game threads.
extern std::atomic<bool> gamePaused;

// Called from generated machine code: keep them plain cdecl free functions.
void PushAudioEvent(unsigned int id);
void PausedTrue();
void PausedFalse();
