/*
 * Ring-buffer voice-line queue and the plain entry points the game patches call: game threads push
 * under the mutex, the render thread pops and collects the drop count, and the pause stubs store
 * the atomic flag.
 */
#include "core/audio_system.h"

AudioQueue g_AudioQueue;
std::atomic<bool> gamePaused{false};

// Capacity 0 becomes 1, which keeps the modulo in push and pop away from zero.
AudioQueue::AudioQueue(std::size_t capacity) : slots(capacity > 0 ? capacity : 1) {}

void AudioQueue::push(unsigned int id) {
    std::lock_guard<std::mutex> lock(mutex);
    // When full, the oldest identifier gives way: at capacity 256, a 257th push advances front and
    // counts one drop.
    if (count == slots.size()) {
        front = (front + 1) % slots.size();
        --count;
        ++dropped;
    }
    slots[(front + count) % slots.size()] = id;
    ++count;
}

unsigned int AudioQueue::pop() {
    std::lock_guard<std::mutex> lock(mutex);
    if (count == 0) return 0;
    const unsigned int id = slots[front];
    front = (front + 1) % slots.size();
    --count;
    return id;
}

std::size_t AudioQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex);
    return count;
}

bool AudioQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex);
    return count == 0;
}

void AudioQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    front = 0;
    count = 0;
    dropped = 0;
}

std::size_t AudioQueue::takeDropped() {
    std::lock_guard<std::mutex> lock(mutex);
    const std::size_t taken = dropped;
    dropped = 0;
    return taken;
}

void PushAudioEvent(unsigned int id) { g_AudioQueue.push(id); }

void PausedTrue() { gamePaused.store(true); }

void PausedFalse() { gamePaused.store(false); }
