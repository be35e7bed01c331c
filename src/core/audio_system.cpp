#include "core/audio_system.h"

AudioQueue g_AudioQueue;
std::atomic<bool> gamePaused{false};

void AudioQueue::push(unsigned int id) {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(id);
}

unsigned int AudioQueue::pop() {
    std::lock_guard<std::mutex> lock(mutex);
    if (queue.empty()) return 0;
    unsigned int id = queue.front();
    queue.pop_front();
    return id;
}

bool AudioQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex);
    return queue.empty();
}

void AudioQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    std::deque<unsigned int>().swap(queue);
}

void PushAudioEvent(unsigned int id) { g_AudioQueue.push(id); }

void PausedTrue() { gamePaused.store(true); }

void PausedFalse() { gamePaused.store(false); }
