/*
 * A small pool of worker threads shares one deque of jobs under one mutex, with one condition
 * variable signalled on every change. write blocks while kMaxWaiting jobs wait; each worker pops a
 * job, encodes and writes it outside the lock, and finish waits until the queue is empty and no
 * worker is busy. Only the first failed path is kept.
 */
#include "picture_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/path_utf8.h"

namespace {

constexpr std::size_t kMaxWaiting = 8;
constexpr unsigned kMaxWorkers = 4;

}  // namespace

bool writeFileBytes(const std::string& path, const void* data, std::size_t size) {
    // The file is closed explicitly below so a failure while flushing buffered data at close also
    // counts as not written.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openUtf8(path, "wb"), &std::fclose);
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file.get()) == size;
    return std::fclose(file.release()) == 0 && written;
}

PictureWriter::PictureWriter() {
    // hardware_concurrency may report 0; the clamp gives between 1 and 4 workers.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    for (unsigned i = 0; i < count; ++i) workers.emplace_back(&PictureWriter::work, this);
}

PictureWriter::~PictureWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
}

void PictureWriter::write(std::string path, RgbImage image) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return jobs.size() < kMaxWaiting; });
    jobs.push_back(Job{std::move(path), std::move(image)});
    lock.unlock();
    changed.notify_all();
}

std::string PictureWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return jobs.empty() && busy == 0; });
    return failed;
}

void PictureWriter::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !jobs.empty(); });
        // A worker returns only once stopping is set and the queue is empty, so the destructor
        // lets queued pictures be written first.
        if (jobs.empty()) return;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        ++busy;
        lock.unlock();
        // Popping frees a place in the queue, which wakes a write waiting for room.
        changed.notify_all();
        const std::vector<std::uint8_t> png = encodePng(job.image);
        const bool written = writeFileBytes(job.path, png.data(), png.size());
        lock.lock();
        --busy;
        if (!written && failed.empty()) failed = job.path;
        changed.notify_all();
    }
}
