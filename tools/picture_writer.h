#pragma once
// Encodes and writes PNG files on worker threads while the caller draws the
// next picture. At most a few pictures wait at a time, so memory stays small
// however many are written.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "png_writer.h"

// Writes `size` bytes to the file at `path` (UTF-8), replacing it; false when
// it cannot be written whole.
bool writeFileBytes(const std::string& path, const void* data, std::size_t size);

class PictureWriter {
public:
    PictureWriter();
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Queues `image` for `path` (UTF-8); waits while the queue is full.
    void write(std::string path, RgbImage image);
    // Waits for every queued picture; the path of the first one that could
    // not be written, or empty.
    std::string finish();

private:
    struct Job {
        std::string path;
        RgbImage image;
    };
    void work();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::size_t busy = 0;
    bool stopping = false;
    std::string failed;
    std::vector<std::thread> workers;
};
